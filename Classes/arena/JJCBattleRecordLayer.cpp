#include "arena/JJCBattleRecordLayer.h"

#include "arena/JJCMainViewLayer.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CArenaBattleReplayLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"

namespace {
const char* const kName = "JJCBattleRecordLayer";

void removeLater(engine::Node* node) {
  if (node != nullptr) node->runAction(engine::RemoveSelf::create());
}
}  // namespace

JJCBattleRecordLayer* JJCBattleRecordLayer::create() {
  return engine::createNode<JJCBattleRecordLayer>();
}

JJCBattleRecordLayer* JJCBattleRecordLayer::getJJCBattleRecordLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<JJCBattleRecordLayer*>(scene->getChildByName(kName));
}

bool JJCBattleRecordLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  return true;
}

void JJCBattleRecordLayer::refershUI() {
  // The rows are drawn by the list's widgets once it has them.
}

void JJCBattleRecordLayer::updateGoBattle(float) {
  const auto& reports = IPublicData::m_arena_report_list;
  if (m_nSelectedIndex < 0 || static_cast<size_t>(m_nSelectedIndex) >= reports.size()) {
    engine::log("JJCBattleRecordLayer: no arena report %d of %d", m_nSelectedIndex,
                static_cast<int>(reports.size()));
    return;
  }
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  // A copy: a report pushed meanwhile reorders the list.
  const msg::arena_report report = reports[static_cast<size_t>(m_nSelectedIndex)];
  // The replay is made before anything goes: a report it cannot take leaves
  // the player on the list.
  CArenaBattleReplayLayer* replay = CArenaBattleReplayLayer::createWithTroop(report);
  if (replay == nullptr) {
    engine::log("JJCBattleRecordLayer: arena report %d does not open", m_nSelectedIndex);
    return;
  }
  removeLater(this);
  removeLater(JJCMainViewLayer::getJJCMainViewLayer());
  removeLater(BattleSelectLayer::getBattleSelectLayer());
  removeLater(CBaseLayer::getBaseLayer());
  scene->addChild(replay, replay->getLocalZOrder(), replay->getTag());
}
