#include "campaign/BattleSelectLayer.h"

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "BattleSelectLayer";
}

BattleSelectLayer* BattleSelectLayer::getBattleSelectLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<BattleSelectLayer*>(scene->getChildByName(kName));
}

BattleSelectLayer* BattleSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<BattleSelectLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_BATTLE_SELECT, kName);
}

bool BattleSelectLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  return true;
}

void BattleSelectLayer::updateRedTips() {
  m_bShowArenaRedTip = IPublicData::m_haveNewArenaReport;
  if (m_pArenaRedTip != nullptr) m_pArenaRedTip->setVisible(m_bShowArenaRedTip);
}
