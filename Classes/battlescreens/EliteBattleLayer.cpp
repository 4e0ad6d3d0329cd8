/*
 * Runs the attack on an elite base as a thin layer over CBattleBaseLayer, which does the display
 * and the battle itself. Setup registers the layer as the entities' callback, and initData then
 * adjusts the targets the base has prepared. The start and end commands carry the stored elite id,
 * and damage reported by entities goes on to the loot code.
 */
#include "battlescreens/EliteBattleLayer.h"

#include "base/BaseRequests.h"
#include "battlesim/CEntity.h"
#include "engine/core/Log.h"

EliteBattleLayer* EliteBattleLayer::createWithData(const msg::battle_start_info& info,
                                                   int eliteId) {
  return engine::createWith<EliteBattleLayer>(
      [&](EliteBattleLayer* layer) { return layer->initWithData(info, eliteId); });
}

bool EliteBattleLayer::initWithData(const msg::battle_start_info&, int eliteId) {
  engine::log("before EliteBattleLayer::init");
  if (!CBattleBaseLayer::init()) return false;
  // Set only after the base init succeeds, so a failed init leaves the shared callback as it was.
  CEntity::m_pCallBack = this;
  setTag(kTag);
  setLocalZOrder(kZOrder);
  m_nEliteId = eliteId;
  engine::log("after EliteBattleLayer::init");
  return true;
}

void EliteBattleLayer::initData(bool scripted) {
  CBattleBaseLayer::initData(scripted);
  for (CEntity* building : m_vecTargets) {
    // Null entries are passed over. The bound itself is excluded: name id 30000 keeps its values,
    // 30001 is strengthened.
    if (building == nullptr || building->getNameID() <= kStrongNameId) continue;
    building->addATK(kStrongAttack);
    building->addTotalHp(kStrongHp);
    building->addFireRadius(kStrongRadius);
  }
}

void EliteBattleLayer::updateInitBuildings(float dt) { CBattleBaseLayer::updateInitBuildings(dt); }

void EliteBattleLayer::SendStartCmd() {
  auto request = baserequests::WithIdentity<msg::elite_start_attack_enemy_send>();
  request.set_elite_id(m_nEliteId);
  baserequests::Send(282, request);
}

void EliteBattleLayer::SendEndCmd() {
  auto request = baserequests::WithIdentity<msg::elite_end_attack_enemy_send>();
  request.set_elite_id(m_nEliteId);
  request.mutable_info()->CopyFrom(getEndRecord());
  baserequests::Send(283, request);
  // Marks the command as sent without waiting for a reply.
  m_bEndSent = true;
}

void EliteBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 43 && cmd != 49) return;
  // Checked before either handler reads the data.
  if (!standing(this, cmd, "EliteBattleLayer")) return;
  if (cmd == 43) onBuyHitReply(data, len);
  if (cmd == 49) onClearSkillCdReply(data, len);
}

void EliteBattleLayer::hpDelCallback(CEntity* entity, int kind, int amount) {
  robLoot(entity, kind, amount);
}
void EliteBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void EliteBattleLayer::fireCallback(CEntity*, CEntity*) {}
void EliteBattleLayer::deadCallback(CEntity*) {}
