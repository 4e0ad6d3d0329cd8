#include "battlescreens/CBattleLayer.h"

#include "base/BaseRequests.h"
#include "battlescreens/BattleType.h"
#include "battlesim/CEntity.h"
#include "data/IPublicData.h"
#include "engine/base/Create.h"
#include "engine/core/Log.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/Saturate.h"

namespace {
constexpr int kCostLabelTag = 7;
}

CBattleLayer* CBattleLayer::create() { return engine::createNode<CBattleLayer>(); }

bool CBattleLayer::init() {
  engine::log("before CBattleLayer::init");
  if (!CBattleBaseLayer::init()) return false;
  engine::log("after CBattleLayer::init");
  CEntity::m_pCallBack = this;
  setTag(kTag);
  setLocalZOrder(kTag);
  return true;
}

void CBattleLayer::update(float dt) { CBattleBaseLayer::update(dt); }
void CBattleLayer::initData(bool scripted) { CBattleBaseLayer::initData(scripted); }
void CBattleLayer::updateInitBuildings(float dt) { CBattleBaseLayer::updateInitBuildings(dt); }

void CBattleLayer::SendStartCmd() {
  if (IPublicData::m_nBattleType == BATTLE_GENERAL_SEARCH) {
    auto request = baserequests::WithIdentity<msg::gb_start_attack_enemy_send>();
    request.set_result_id(GeneralSearchLayer::m_nLastAttackResultID);
    baserequests::Send(173, request);
    return;
  }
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
  if (IPublicData::m_nBattleType == BATTLE_GENERAL_SEARCH) {
    auto request = baserequests::WithIdentity<msg::gb_end_attack_enemy_send>();
    request.set_result_id(GeneralSearchLayer::m_nLastAttackResultID);
    request.mutable_info()->CopyFrom(getEndRecord());
    baserequests::Send(174, request);
  } else {
    auto request = baserequests::WithIdentity<msg::end_attack_enemy_send>();
    request.mutable_info()->CopyFrom(getEndRecord());
    baserequests::Send(42, request);
  }
  m_bEndSent = true;
}

void CBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 40 && cmd != 43 && cmd != 49) return;
  if (!standing(this, cmd, "CBattleLayer")) return;
  switch (cmd) {
    case 40:
      onPickReply(data, len);
      break;
    case 43:
      onBuyHitReply(data, len);
      break;
    case 49:
      onClearSkillCdReply(data, len);
      break;
    default:
      break;
  }
}

void CBattleLayer::onPickReply(const void* data, int len) {
  // Another target replaces this battle only as the answer to the search
  // that asked for it; a stray or repeated one would swap the battle under
  // the player (and charge again).
  if (!m_bPickSent) {
    engine::log("CBattleLayer: reply 40 that no search asked for, refused");
    return;
  }
  m_bPickSent = false;
  // Answered, whatever the answer: a held countdown may start again (an
  // error or a bad body leaves the current battle).
  m_bSearching = false;
  msg::pick_enemy_random_reply reply;
  if (!accepted(40, reply, data, len)) return;
  const int cost = IPublicData::getPvpGold();
  IPublicData::m_nGold = saturate::add(IPublicData::m_nGold, -static_cast<long long>(cost));
  if (IPublicData::m_nGold < cost && m_pNextButton != nullptr) {
    if (engine::Node* normal = m_pNextButton->getNodeNormal()) {
      if (engine::Node* label = normal->getChildByTag(kCostLabelTag)) {
        label->setColor(engine::Color3B(255, 0, 0));
      }
    }
  }
  IPublicData::m_battle_info.Clear();
  IPublicData::m_battle_info.CopyFrom(reply.battle_info());
  // Shows queued against the old defender would play in the new battle and
  // go into its report; the new defender's show of the same skill would be
  // taken for a duplicate.
  m_atkShows.clear();
  m_defShows.clear();
  updateInitBuildings(0.1f);
  DrawResource();
}

void CBattleLayer::hpDelCallback(CEntity* entity, int kind, int amount) {
  robLoot(entity, kind, amount);
}
void CBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void CBattleLayer::fireCallback(CEntity*, CEntity*) {}
void CBattleLayer::deadCallback(CEntity* entity) { recordDeath(entity); }
