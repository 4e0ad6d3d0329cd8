#include "arena/JJCMainViewLayer.h"

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kName = "JJCMainViewLayer";
const char* const kCdTick = "challengeCd";
}  // namespace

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

void JJCMainViewLayer::initJJCData() {
  // The arena fields are redrawn by the screen's widgets once it has them.
  if (!isScheduled(kCdTick)) {
    schedule([this](float dt) { tickChallengeCd(dt); }, 1.0f, kCdTick);
  }
}

void JJCMainViewLayer::updateMatchData() {
  // The opponents are drawn by the screen's widgets once it has them.
}

void JJCMainViewLayer::setHaveBuyNum(int bought) { m_nHaveBuyNum = bought; }

void JJCMainViewLayer::updateRedTips() {
  if (m_pRecordRedTip != nullptr) m_pRecordRedTip->setVisible(IPublicData::m_haveNewArenaReport);
}

void JJCMainViewLayer::tickChallengeCd(float) {
  if (IPublicData::m_nChallenge_cd > 0) --IPublicData::m_nChallenge_cd;
}

engine::Node* JJCMainViewLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}

JJCMainViewLayer* JJCMainViewLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<JJCMainViewLayer>(), LAYER_TAG_JJC_MAIN,
                                         LAYER_TAG_JJC_MAIN, "JJCMainViewLayer");
}
