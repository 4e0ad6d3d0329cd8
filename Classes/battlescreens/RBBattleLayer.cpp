/*
 * Runs an attack in a legion battle over CBattleBaseLayer, putting itself on the running scene
 * during init. The start and end commands take the battle and legion ids from IPublicData, and the
 * end command adds the base's end record. Of the entity callbacks only deaths have an effect here;
 * they go to recordDeath.
 */
#include "battlescreens/RBBattleLayer.h"

#include "base/BaseRequests.h"
#include "battlesim/CEntity.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

RBBattleLayer* RBBattleLayer::createWithData(const msg::battle_start_info& info) {
  return engine::createWith<RBBattleLayer>(
      [&](RBBattleLayer* layer) { return layer->initWithData(info); });
}

bool RBBattleLayer::initWithData(const msg::battle_start_info&) {
  engine::log("before RBBattleLayer::init");
  if (!CBattleBaseLayer::init()) return false;
  CEntity::m_pCallBack = this;
  setTag(kTag);
  setLocalZOrder(kTag);
  // The layer attaches itself, so its creator need not add it. Without a running scene init still
  // succeeds, and the layer is returned with no parent.
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene()) {
    scene->addChild(this, kTag, kTag);
  } else {
    engine::log("RBBattleLayer: no running scene to show the battle on");
  }
  engine::log("after RBBattleLayer::init");
  return true;
}

void RBBattleLayer::initData(bool scripted) { CBattleBaseLayer::initData(scripted); }
void RBBattleLayer::updateInitBuildings(float dt) { CBattleBaseLayer::updateInitBuildings(dt); }

void RBBattleLayer::SendStartCmd() {
  auto request = baserequests::WithIdentity<msg::rb_start_attack_enemy_send>();
  // The ids are read at the moment of sending and not kept in the layer, so IPublicData must still
  // describe this battle when SendEndCmd reads them again.
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_target_uid(defenderUid());
  baserequests::Send(148, request);
}

void RBBattleLayer::SendEndCmd() {
  auto request = baserequests::WithIdentity<msg::rb_end_attack_enemy_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  request.set_battle_id(IPublicData::m_rb_info_data.battle_id());
  request.mutable_info()->CopyFrom(getEndRecord());
  baserequests::Send(149, request);
  m_bEndSent = true;
}

void RBBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  // Other commands leave before standing is asked, so it is called for 43 and 49 only.
  if (cmd != 43 && cmd != 49) return;
  if (!standing(this, cmd, "RBBattleLayer")) return;
  if (cmd == 43) onBuyHitReply(data, len);
  if (cmd == 49) onClearSkillCdReply(data, len);
}

// A legion battle robs nothing.
void RBBattleLayer::hpDelCallback(CEntity*, int, int) {}
void RBBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void RBBattleLayer::fireCallback(CEntity*, CEntity*) {}
void RBBattleLayer::deadCallback(CEntity* entity) { recordDeath(entity); }
