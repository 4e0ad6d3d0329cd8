// Leaving the home base for a battle or a visit: the pick reply keeps the
// opponent's start record, and 0.1 s later the base and the screens over it
// make way, behind a transition, for the battle screen or the view of the
// other player's base.

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "base/CPlayerBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "messages/msg.pb.h"
#include "session/CTransitionLayer.h"
#include "social/CChatLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kDelayRemove = "CBaseLayer::delayRemove";
// The start record's type of a visit to the opponent's base.
constexpr int kVisitRecord = 1;

void openBattle(bool revenge) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  CBattleLayer* battle = CBattleLayer::create();
  if (battle == nullptr) {
    engine::log("CBaseLayer: the battle screen was not made");
    return;
  }
  if (revenge) battle->setIsReven(true);
  scene->addChild(battle, CBattleLayer::kTag, CBattleLayer::kTag);
}
}  // namespace

void CBaseLayer::onPickReply(int cmd, const void* data, int len) {
  msg::pick_enemy_random_reply reply;
  if (!baserequests::parsed(cmd, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    // A revenge that found no one avenges no one: a later attack reply must
    // not mark the remembered record's attacker.
    if (IPublicData::m_nBattleType == BATTLE_REVENGE) {
      if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->revengeFailed();
      IPublicData::m_nBattleType = BATTLE_NONE;
    }
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  const msg::battle_start_info& record = reply.battle_info();
  // A visit, whatever battle the asking screen had in mind.
  if (record.type() == kVisitRecord) IPublicData::m_nBattleType = BATTLE_VISIT;
  const int type = IPublicData::m_nBattleType;
  if (type != BATTLE_VISIT && type != BATTLE_PVP && type != BATTLE_REVENGE) {
    engine::log("CBaseLayer: pick reply in battle type %d ignored", type);
    return;
  }
  IPublicData::m_battle_info = record;
  scheduleDelayRemove();
}

void CBaseLayer::scheduleDelayRemove() {
  // One departure, however many replies come before it.
  if (isScheduled(kDelayRemove)) return;
  scheduleOnce([this](float dt) { delayRemove(dt); }, 0.1f, kDelayRemove);
}

void CBaseLayer::delayRemove(float) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  // A copy: the scene's list changes while the screens go. Each screen goes
  // through a remove-self action, so this base outlives its own timer call.
  const engine::Vector<engine::Node*> children = scene->getChildren();
  for (engine::Node* child : children) {
    if (dynamic_cast<engine::Layer*>(child) == nullptr) continue;
    if (dynamic_cast<CChatLayer*>(child) != nullptr) continue;
    if (child->getTag() == LAYER_TAG_TRANSITION) continue;
    child->runAction(engine::RemoveSelf::create());
  }
  if (IPublicData::m_nBattleType == BATTLE_VISIT) {
    CTransitionLayer::createWithCallback([] { CPlayerBaseLayer::create(); });
    return;
  }
  bool revenge = false;
  if (IPublicData::m_nBattleType == BATTLE_REVENGE) {
    IPublicData::m_nBattleType = BATTLE_PVP;
    // Only a panel that exists: none is made for the news.
    if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->revenReply();
    revenge = true;
  }
  CTransitionLayer::createWithCallback([revenge] { openBattle(revenge); });
}
