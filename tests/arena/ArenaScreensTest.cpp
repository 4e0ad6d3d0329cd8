// The arena screens as the player model and the global receiver reach them:
// lookup by name in the running scene, the cool-down tick and the ranking
// list's place on the scene.

#include <gtest/gtest.h>

#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "arena/JJCRankLayer.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"

namespace {

template <typename Screen>
class Peer : public Screen {
 public:
  static Peer* create() {
    auto* screen = new Peer();
    EXPECT_TRUE(screen->init());
    screen->autorelease();
    return screen;
  }
};

// The screens read their layouts from the sample set.
testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  options.permissiveFrames = true;
  return options;
}

class ArenaScreens : public ::testing::Test {
 protected:
  ArenaScreens() : env(resources()) {}
  void TearDown() override { IPublicData::m_nChallenge_cd = -1; }
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
};

TEST_F(ArenaScreens, FoundByNameInTheRunningScene) {
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);  // no scene yet
  engine::Scene* scene = env.runScene();
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), nullptr);
  auto* view = Peer<JJCMainViewLayer>::create();
  auto* records = Peer<JJCBattleRecordLayer>::create();
  scene->addChild(view);
  scene->addChild(records);
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), view);
  EXPECT_EQ(JJCBattleRecordLayer::getJJCBattleRecordLayer(), records);
  records->refershUI();
  view->updateMatchData();
  view->setHaveBuyNum(3);
  view->removeFromParent();
  EXPECT_EQ(JJCMainViewLayer::getJJCMainViewLayer(), nullptr);
}

TEST_F(ArenaScreens, CoolDownTicksOncePerSecondDownToZero) {
  engine::Scene* scene = env.runScene();
  auto* view = Peer<JJCMainViewLayer>::create();
  scene->addChild(view);
  IPublicData::m_nChallenge_cd = 3;
  view->initJJCData();
  view->initJJCData();  // a second call does not make the tick run twice as fast
  frames.advance(1.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 2);
  frames.advance(5.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 0);
  view->removeFromParent();
  IPublicData::m_nChallenge_cd = 4;
  frames.advance(2.0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, 4);  // a closed screen no longer ticks
}

TEST_F(ArenaScreens, RankingListPutsItselfOnTheScene) {
  EXPECT_EQ(JJCRankLayer::create(), nullptr);  // nowhere to go without a scene
  engine::Scene* scene = env.runScene();
  JJCRankLayer* rank = JJCRankLayer::create();
  ASSERT_NE(rank, nullptr);
  EXPECT_EQ(rank->getParent(), scene);
  EXPECT_EQ(rank->getLocalZOrder(), JJCRankLayer::kZOrder);
  frames.step();
  EXPECT_EQ(rank->getReferenceCount(), 1u);  // owned by the scene alone
}

}  // namespace
