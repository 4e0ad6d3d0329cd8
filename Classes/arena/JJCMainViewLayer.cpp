#include "arena/JJCMainViewLayer.h"

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

namespace {
const char* const kName = "JJCMainViewLayer";
}

JJCMainViewLayer* JJCMainViewLayer::getJJCMainViewLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<JJCMainViewLayer*>(scene->getChildByName(kName));
}

bool JJCMainViewLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  return true;
}

void JJCMainViewLayer::updateRedTips() {
  if (m_pRecordRedTip != nullptr) m_pRecordRedTip->setVisible(IPublicData::m_haveNewArenaReport);
}
