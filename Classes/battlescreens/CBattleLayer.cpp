#include "battlescreens/CBattleLayer.h"

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlesim/CEntity.h"
#include "data/IPublicData.h"
#include "engine/base/Create.h"

CBattleLayer* CBattleLayer::create() { return engine::createNode<CBattleLayer>(); }

bool CBattleLayer::init() {
  if (!CBattleBaseLayer::init()) return false;
  CEntity::m_pCallBack = this;
  setTag(kTag);
  setLocalZOrder(kTag);
  return true;
}

void CBattleLayer::SendStartCmd() {
  auto request = baserequests::WithIdentity<msg::start_attack_enemy_send>();
  if (IPublicData::m_nBattleType == BATTLE_PVE) {
    request.set_mission(IPublicData::m_nMission);
  } else {
    request.set_enemy_id(defenderUid());
  }
  request.set_type(m_bReven ? 1 : 0);
  baserequests::Send(41, request);
}

void CBattleLayer::SendEndCmd() {
  auto request = baserequests::WithIdentity<msg::end_attack_enemy_send>();
  request.mutable_info()->CopyFrom(getEndRecord());
  baserequests::Send(42, request);
}

// The loot, the replay steps and the deaths of this screen come with its
// own commands and replies.
void CBattleLayer::hpDelCallback(CEntity*, int, int) {}
void CBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void CBattleLayer::fireCallback(CEntity*, CEntity*) {}
void CBattleLayer::deadCallback(CEntity*) {}
