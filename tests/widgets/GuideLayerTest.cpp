// The tutorial guide overlay through the touch injector: the hand on a
// widget or a tile, which touches reach the target or the screen below, the
// event as the touch begins, the box around a target without size, and a
// target whose screen goes during its step.
#include <gtest/gtest.h>

#include <string>

#include "ScriptKit.h"
#include "battlescreens/CBattleLayer.h"
#include "battlesim/CTileMap.h"
#include "data/CAnimationConfig.h"
#include "data/Resolution.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "widgets/CNodeButton.h"
#include "widgets/GuideLayer.h"

namespace {

using engine::Vec2;

// Checks which touches the guide overlay lets through and which of them it reports to the script.
// Each test starts a step on a widget, a map tile or nothing, taps at chosen points and compares
// three counters: the Lua variable touches for reported steps, presses for the target button and
// belowTouches for a layer underneath. A touch can raise the step, go on to the screens, do both
// or do neither, so the counters are read together. The overlay is a singleton reached through
// getGuideLayer, and RESOLUTION and FSCALE are globals, which TearDown puts back to 0.
class GuideLayerTest : public scriptkit::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    CAnimationConfig* table = CAnimationConfig::create();
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
    // The script keeps the number of events and the last step it was given; the tests read both
    // back as Lua globals.
    load("guide.lua", "touches = 0 function callGuideTouch(s) touches = touches + 1; step = s end");
    // A screen below everything that counts the touches it receives.
    below = engine::Layer::create();
    scene->addChild(below, 0);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    // Returning true claims the touch. The layer has order 0, so it hears only what the overlay
    // and the button above it let pass.
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++belowTouches;
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, below);
  }
  void TearDown() override {
    RESOLUTION = 0;
    FSCALE = 0;
    ScriptTest::TearDown();
  }
  // The button counts in its press callback, which runs at touch down, so presses shows that the
  // touch itself arrived.
  CNodeButton* button() {
    engine::Node* look = engine::Node::create();
    look->setContentSize(engine::Size(100, 40));
    CNodeButton* b = CNodeButton::create(look, nullptr, nullptr);
    b->setPosition(300, 300);
    b->setPressCallback([this](engine::Ref*) { ++presses; });
    scene->addChild(b, 10);
    return b;
  }
  int touches() { return static_cast<int>(number("touches")); }
  GuideLayer* guide() { return GuideLayer::getGuideLayer(); }

  engine::Layer* below = nullptr;
  int belowTouches = 0;
  int presses = 0;
};

// The overlay is made on first use and shared afterwards. Stopping must not create one, and
// removing it must clear the static pointer, or the next call would return a destroyed layer.
TEST_F(GuideLayerTest, TheOverlayIsMadeOnceAboveTheScreens) {
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr);
  GuideLayer::stopGuide();
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr) << "stopGuide makes no overlay";
  GuideLayer* g = guide();
  ASSERT_NE(g, nullptr);
  EXPECT_EQ(g->getParent(), scene);
  EXPECT_EQ(g->getLocalZOrder(), 1027);
  EXPECT_EQ(guide(), g);
  g->removeFromParent();
  frames.step();
  EXPECT_EQ(GuideLayer::m_pGuide, nullptr) << "its destructor forgets it";
}

TEST_F(GuideLayerTest, ATouchOnTheTargetRaisesTheStepAndPressesIt) {
  CNodeButton* target = button();
  guide()->setGuide(5, target);
  // The hand is a child of the target, found by tag 999, so it moves along with the widget. It
  // sits at the middle of the 100 x 40 button.
  engine::Node* hand = target->getChildByTag(999);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getPosition(), Vec2(50, 20));
  EXPECT_EQ(hand->getLocalZOrder(), 1000);

  touch.tap(testsupport::TouchInjector::worldCenterOf(target));
  EXPECT_EQ(touches(), 1);
  EXPECT_EQ(number("step"), 5);
  EXPECT_EQ(presses, 1) << "the target still receives the touch";
  // The button takes the touch for itself, so the layer below stays at 0 although the overlay let
  // the touch through.
  EXPECT_EQ(belowTouches, 0);

  touch.tap(Vec2(20, 700));
  EXPECT_EQ(touches(), 1) << "outside: no event";
  EXPECT_EQ(belowTouches, 0) << "and nothing below hears it";

  guide()->stop();
  // Stopping has to take the hand off the target again, as the widget lives on after the step.
  EXPECT_EQ(target->getChildByTag(999), nullptr);
  touch.tap(testsupport::TouchInjector::worldCenterOf(target));
  touch.tap(Vec2(20, 700));
  EXPECT_EQ(touches(), 1) << "after stop no event";
  EXPECT_EQ(presses, 2);
  EXPECT_EQ(belowTouches, 1) << "and every touch passes";
}

// The box is centred on the node, so the limits are 50 across and 25 up or down. In class 2 they
// grow by FSCALE: 50 * 1.5 = 75 lies between 74 and 76, and 25 * 1.5 = 37.5 between 37 and 38.5.
TEST_F(GuideLayerTest, ATargetWithoutSizeIsHitInAHundredByFiftyBox) {
  struct Case {
    int resolution;
    float fscale;
    Vec2 offset;
    bool hit;
  };
  const Case cases[] = {
      {0, 0, Vec2(49, 0), true},     {0, 0, Vec2(-49, 0), true},
      {0, 0, Vec2(51, 0), false},    {0, 0, Vec2(0, 24), true},
      {0, 0, Vec2(0, -24), true},    {0, 0, Vec2(0, 26), false},
      {2, 1.5f, Vec2(74, 0), true},  {2, 1.5f, Vec2(76, 0), false},
      {2, 1.5f, Vec2(0, -37), true}, {2, 1.5f, Vec2(0, -38.5f), false},
  };
  engine::Node* empty = engine::Node::create();
  empty->setPosition(400, 300);
  scene->addChild(empty, 10);
  int expected = 0;
  for (const Case& c : cases) {
    // The class is set before the step and the tap of the same row. In class 0 FSCALE is 0 and
    // must not be applied, or the box would shrink to nothing.
    RESOLUTION = c.resolution;
    FSCALE = c.fscale;
    guide()->setGuide(2, empty);
    touch.tap(Vec2(400, 300) + c.offset);
    if (c.hit) ++expected;
    EXPECT_EQ(touches(), expected) << c.offset.x << "," << c.offset.y << " at " << c.resolution;
  }
  EXPECT_EQ(belowTouches, expected) << "a hit goes on (the empty target takes none); a miss not";
}

// A step without a target raises no event and holds back all touches until it is stopped, so
// whoever starts one must also end it.
TEST_F(GuideLayerTest, AStepWithoutTargetBlocksEveryTouch) {
  guide()->setGuide(4, nullptr);
  touch.tap(Vec2(600, 400));
  EXPECT_EQ(touches(), 0);
  EXPECT_EQ(belowTouches, 0);
  guide()->stop();
  touch.tap(Vec2(600, 400));
  EXPECT_EQ(belowTouches, 1);
}

TEST_F(GuideLayerTest, MapStepsFilterOnlyWhenAsked) {
  RESOLUTION = 1;
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  scene->addChild(map, 1);
  const Vec2 tile(10, 10);
  const Vec2 onTile = map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile));
  // Proves that the chosen screen point leads back to the tile. Without this a wrong conversion
  // would make the filter checks below test some other place.
  ASSERT_EQ(map->convertScreenToMapCoord(onTile), map->convertTileToMapCoord(tile));
  const Vec2 away = onTile + Vec2(200, 0);

  // The script call gives no filter, so this step reports touches anywhere and lets them pass.
  ASSERT_EQ(run("LuaFunc:showGuideInMap(LuaFunc:Vec2Maker(10, 10), 7)"), 0);
  engine::Node* hand = map->getMapNode()->getChildByTag(999);
  ASSERT_NE(hand, nullptr);
  EXPECT_EQ(hand->getLocalZOrder(), 3000);
  EXPECT_EQ(hand->getPosition(), map->convertTileToMapCoord(tile));
  touch.tap(away);
  EXPECT_EQ(touches(), 1) << "unfiltered: every touch raises the step";
  EXPECT_EQ(belowTouches, 1) << "and passes";

  // The base car carries the hand's tag and was there first: stop takes
  // only the hand.
  engine::Node* car = engine::Node::create();
  car->setTag(999);
  map->addUnit(car, 2000);
  // The last argument turns the filter on: from here only touches on the tile are reported and
  // passed on.
  guide()->setGuideByMap(8, tile, true);
  touch.tap(away);
  EXPECT_EQ(touches(), 1) << "filtered: off the tile nothing";
  EXPECT_EQ(belowTouches, 1);
  touch.tap(onTile);
  EXPECT_EQ(touches(), 2);
  EXPECT_EQ(number("step"), 8);
  EXPECT_EQ(belowTouches, 2);

  guide()->stop();
  EXPECT_EQ(map->getMapNode()->getChildByTag(999), car);
  int tagged = 0;
  for (engine::Node* child : map->getMapNode()->getChildren())
    if (child->getTag() == 999) ++tagged;
  // Exactly one tagged node may remain, the car. That also rules out a hand left over from step 7,
  // which was replaced without a stop.
  EXPECT_EQ(tagged, 1) << "the hand went";
}

// The guide keeps its own reference to the target, so a screen may close during a step. The step
// then raises no event but still blocks touches until it is replaced or stopped.
TEST_F(GuideLayerTest, ATargetWhoseScreenCloseDuringItsStepIsNeverTouchedFreed) {
  CNodeButton* target = button();
  guide()->setGuide(6, target);
  target->removeFromParent();
  frames.step();  // the autorelease pool drains: only the guide holds it now
  touch.tap(Vec2(300, 300));
  EXPECT_EQ(touches(), 0);
  EXPECT_EQ(belowTouches, 0);
  guide()->setGuide(7, nullptr);  // stops the old step on the detached target
  guide()->stop();
  touch.tap(Vec2(300, 300));
  EXPECT_EQ(belowTouches, 1);
}

TEST_F(GuideLayerTest, TheEndOfABattleStopsTheGuide) {
  CBattleLayer* battle = CBattleLayer::create();
  ASSERT_NE(battle, nullptr);
  guide()->setGuide(2, nullptr);
  battle->BattleEnd(true, false);
  // A step of -1 means that none is running.
  EXPECT_EQ(guide()->getStep(), -1);
}

TEST_F(GuideLayerTest, AMapStepAtMapPointZeroBlocksLikeAStepWithoutTarget) {
  // Without a tile map the step's map point stays (0, 0). (The script call
  // ends the guide instead of asking the overlay for such a step.)
  guide()->setGuideByMap(3, Vec2(5, 5), false);
  // The step counts as running although it has no usable place. It therefore blocks touches until
  // the script stops it.
  EXPECT_EQ(guide()->getStep(), 3);
  EXPECT_EQ(guide()->getMapPoint(), Vec2(0, 0));
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(touches(), 0);
  EXPECT_EQ(belowTouches, 0);
  ASSERT_EQ(run("LuaFunc:stopGuide(3)"), 0);
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(belowTouches, 1);
}

}  // namespace
