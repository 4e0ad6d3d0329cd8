// Leaving the home base for a battle: the pick reply keeps the opponent's
// start record, and 0.1 s later the base and the screens over it make way
// for the battle screen, behind a transition.

#include <vector>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/BattleType.h"
#include "battlescreens/CBattleLayer.h"
#include "data/IPublicData.h"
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

void CBaseLayer::onPickReply(const void* data, int len) {
  msg::pick_enemy_random_reply reply;
  if (!baserequests::parsed(40, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  const int type = IPublicData::m_nBattleType;
  if (type != BATTLE_PVP && type != BATTLE_REVENGE) {
    engine::log("CBaseLayer: pick reply in battle type %d ignored", type);
    return;
  }
  IPublicData::m_battle_info = reply.battle_info();
  // One departure, however many replies come before it.
  if (!isScheduled(kDelayRemove)) {
    scheduleOnce([this](float dt) { delayRemove(dt); }, 0.1f, kDelayRemove);
  }
}

void CBaseLayer::delayRemove(float) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  // Removing children while walking the list would skip some: collect first.
  std::vector<engine::Node*> leaving;
  for (engine::Node* child : scene->getChildren()) {
    if (dynamic_cast<engine::Layer*>(child) == nullptr) continue;
    if (dynamic_cast<CChatLayer*>(child) != nullptr) continue;
    if (child->getTag() == LAYER_TAG_TRANSITION) continue;
    leaving.push_back(child);
  }
  // This screen is among them: it must outlive its own call.
  retain();
  for (engine::Node* node : leaving) node->removeFromParent();
  bool revenge = false;
  if (IPublicData::m_nBattleType == BATTLE_REVENGE) {
    IPublicData::m_nBattleType = BATTLE_PVP;
    if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->revenReply();
    revenge = true;
  }
  CTransitionLayer::createWithCallback([revenge] { openBattle(revenge); });
  autorelease();
}
