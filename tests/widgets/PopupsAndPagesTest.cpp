// The information bubble, the shield dialog, the page view and the
// collection particle.

#include <gtest/gtest.h>

#include <string>

#include "WidgetsTestBase.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "widgets/CCollectionParticle.h"
#include "widgets/PageViewLayer.h"
#include "widgets/PopupLayer.h"
#include "widgets/SheildTipLayer.h"

namespace {

// Drives four independent widgets with injected touches and hand-stepped frames and reads the
// result from the scene. Each widget has its own fixture. A touch only starts the closing of a
// pop-up, so tests step at least one frame before they look for its removal, and retain a node
// they still want to ask afterwards. The page view tests go through swipe(), which lets half a
// second of frames pass after the drag so that the row has come to rest before its position is
// read.
class PopupTest : public widgetstest::WidgetsTest {};

TEST_F(PopupTest, StandsOnTheNodesTopCentreAndClosesAtAnyTouch) {
  // A node inside a scrolled and scaled panel.
  engine::Node* panel = engine::Node::create();
  panel->setPosition(100, 50);
  // The offset and the scale make the icon's own coordinates differ from the screen's, so a bubble
  // placed without converting them would stand in the wrong spot.
  panel->setScale(2);
  scene->addChild(panel);
  engine::Node* icon = engine::Node::create();
  icon->setContentSize(engine::Size(40, 30));
  icon->setPosition(20, 10);
  panel->addChild(icon);

  // This layer lies under the bubble and counts the touches that get past it.
  auto* below = engine::Layer::create();
  scene->addChild(below, 0);
  int reached = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++reached;
    return true;
  };
  below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  // The bubble puts itself on the scene; the test adds nothing.
  PopupLayer* popup = PopupLayer::createWithBtn(icon);
  ASSERT_NE(popup, nullptr);
  popup->setTitle("Barracks");
  popup->setDesc("Trains troops");
  EXPECT_EQ(popup->getParent(), scene);
  EXPECT_EQ(popup->getTag(), LAYER_TAG_TIPS);
  EXPECT_EQ(popup->getLocalZOrder(), LAYER_TAG_TIPS);
  // (20, 10 + 15) in the panel: (100 + 40, 50 + 50) on screen.
  EXPECT_EQ(popup->getFrame()->getPosition(), engine::Vec2(140, 100));
  EXPECT_EQ(popup->getFrame()->getAnchorPoint(), engine::Vec2(0.5f, 0));

  popup->retain();
  touch.tapNode(popup->getFrame());  // even on the bubble itself
  // One tap both closes the bubble and reaches the layer below, so the bubble does not swallow it.
  EXPECT_EQ(reached, 1);
  frames.step();
  EXPECT_EQ(popup->getParent(), nullptr);
  popup->release();
}

class ShieldTipTest : public widgetstest::WidgetsTest {
 protected:
  // Counts by path because opening and closing sounds land in the same list of playEffect calls.
  size_t played(const std::string& path) {
    size_t n = 0;
    // The comparison adds 1 for a match and 0 otherwise.
    for (const auto& c : audio()->callsOf("playEffect")) n += c.path == path;
    return n;
  }
};

TEST_F(ShieldTipTest, ConfirmRunsTheActionOnceAndCloses) {
  int ran = 0;
  SheildTipLayer* tip = SheildTipLayer::createLayer([&] { ++ran; });
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(scene->getChildByName("SheildTipLayer"), tip);
  EXPECT_EQ(tip->getLocalZOrder(), LAYER_TAG_PROMPT_Z);
  EXPECT_EQ(played("sound/popup_open.mp3"), 1u);
  engine::Node* commit = engine::ui::Helper::seekWidgetByName(tip, "commit_btn");
  ASSERT_NE(commit, nullptr);
  touch.tapNode(commit);
  touch.tapNode(commit);  // again before the removal: nothing more
  // The first tap already marks the dialog as done, although it is still on the scene when the
  // second arrives.
  EXPECT_EQ(ran, 1);
  frames.step();
  frames.step();
  EXPECT_EQ(scene->getChildByName("SheildTipLayer"), nullptr);
  EXPECT_EQ(played("sound/popup_close.mp3"), 1u);
}

TEST_F(ShieldTipTest, CancelClosesWithoutTheActionAndEmptyActionsAreFine) {
  int ran = 0;
  SheildTipLayer* tip = SheildTipLayer::createLayer([&] { ++ran; });
  touch.tapNode(engine::ui::Helper::seekWidgetByName(tip, "cancel_btn"));
  frames.step();
  EXPECT_EQ(ran, 0);
  EXPECT_EQ(scene->getChildByName("SheildTipLayer"), nullptr);

  // Calling an empty std::function throws, so this tap passes only if the dialog checks the action
  // before running it.
  SheildTipLayer* empty = SheildTipLayer::createLayer(nullptr);
  touch.tapNode(engine::ui::Helper::seekWidgetByName(empty, "commit_btn"));
  frames.step();
  EXPECT_EQ(scene->getChildByName("SheildTipLayer"), nullptr);
}

// ---- page view --------------------------------------------------------------------

class PageViewTest : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    pages = PageViewLayer::createWithSize(engine::Size(1000, 500));
    ASSERT_NE(pages, nullptr);
    scene->addChild(pages);
  }
  // At rest this is -(page - 1) * 1000 for pages 1000 points wide: 0 on page 1, -1000 on page 2,
  // -2000 on page 3.
  float innerX() { return pages->getScrollView()->getInnerContainerPosition().x; }
  // A negative dx moves the finger left and so asks for the next page.
  void swipe(float dx) {
    touch.drag({640, 360}, {640 + dx, 360}, 4);
    frames.advance(0.5);
  }
  PageViewLayer* pages = nullptr;
};

TEST_F(PageViewTest, ReleaseThresholdsTurnOrSnapBack) {
  for (int i = 0; i < 3; ++i) pages->addPageItem();
  EXPECT_EQ(pages->getCurPage(), 1);
  // The limit is 80 points and has to be passed, not just met: -81 turns the page, -80 does not.
  swipe(-81);  // 81 points left: the next page
  EXPECT_EQ(pages->getCurPage(), 2);
  EXPECT_FLOAT_EQ(innerX(), -1000);
  swipe(-80);  // 80 points: back to the current page
  EXPECT_EQ(pages->getCurPage(), 2);
  EXPECT_FLOAT_EQ(innerX(), -1000);
  swipe(81);
  EXPECT_EQ(pages->getCurPage(), 1);
  EXPECT_FLOAT_EQ(innerX(), 0);
  swipe(300);  // the first page: a rightward swipe snaps back
  EXPECT_EQ(pages->getCurPage(), 1);
  EXPECT_FLOAT_EQ(innerX(), 0);
  // From page 1 the first two swipes reach pages 2 and 3, and the third finds no page 4.
  swipe(-300);
  swipe(-300);
  swipe(-300);  // the last page: a leftward swipe snaps back
  EXPECT_EQ(pages->getCurPage(), 3);
  EXPECT_FLOAT_EQ(innerX(), -2000);
}

TEST_F(PageViewTest, ATapLeavesTheRowWhereTheFingerLeftIt) {
  for (int i = 0; i < 2; ++i) pages->addPageItem();
  touch.began(0, {640, 360});
  // The finger strays 40 points and comes back, so its whole way is long but start and end are
  // only half a point apart.
  touch.moved(0, {600, 360});
  touch.moved(0, {640.5f, 360});
  touch.ended(0, {640.5f, 360});
  frames.advance(0.5);
  // No snap follows a tap: the row stays half a point right of its resting place instead of
  // returning to 0.
  EXPECT_FLOAT_EQ(innerX(), 0.5f);
  EXPECT_EQ(pages->getCurPage(), 1);
}

TEST_F(PageViewTest, OnePageAndCancelledDrags) {
  pages->addPageItem();
  // A single page is first and last at once, so even 400 points cannot turn it.
  swipe(-400);
  EXPECT_FLOAT_EQ(innerX(), 0);
  pages->addPageItem();
  touch.began(0, {640, 360});
  touch.moved(0, {500, 360});
  // 500 - 640 = -140, past the limit of 80, so the cancelled drag turns the page as a normal
  // release would.
  touch.cancelled(0, {500, 360});  // a release at the cancel location
  frames.advance(0.5);
  EXPECT_EQ(pages->getCurPage(), 2);
  EXPECT_EQ(pages->getPageMove(), PageViewLayer::MOVE_NEXT);
}

TEST_F(PageViewTest, ResetAndPageNames) {
  pages->addPageItem();
  pages->addPageItem();
  swipe(-200);
  EXPECT_EQ(pages->getCurPage(), 2);
  pages->resetData();
  EXPECT_EQ(pages->getCurPage(), 0);
  EXPECT_EQ(pages->getPageCount(), 0);
  for (int i = 0; i < 3; ++i) pages->addPageItem();
  // The first page added after a reset becomes the current one, taking the number from 0 to 1.
  EXPECT_EQ(pages->getCurPage(), 1);
  for (int i = 1; i <= 3; ++i) {
    auto* page = dynamic_cast<engine::ui::Layout*>(
        pages->getScrollView()->getChildByName("page" + std::to_string(i)));
    ASSERT_NE(page, nullptr) << i;
    // Names count from 1 and positions from 0: "page3" stands at 2000.
    EXPECT_FLOAT_EQ(page->getPositionX(), 1000.f * (i - 1));
    EXPECT_TRUE(page->isClippingEnabled());
  }
  // Five would mean that the two pages from before the reset were still in the row.
  EXPECT_EQ(pages->getScrollView()->getChildrenCount(), 3u);
}

// ---- collection particle ---------------------------------------------------------------

class ParticleTest : public widgetstest::WidgetsTest {};

TEST_F(ParticleTest, FixedSettingsAndSelfRemoval) {
  CCollectionParticle* burst = CCollectionParticle::create(50);
  ASSERT_NE(burst, nullptr);
  EXPECT_FLOAT_EQ(burst->getEmissionRate(), 50);
  EXPECT_FLOAT_EQ(burst->getDuration(), 1.5f);
  EXPECT_FLOAT_EQ(burst->getLifeVar(), 0.5f);
  EXPECT_FLOAT_EQ(burst->getEndSize(), engine::ParticleSystem::START_SIZE_EQUAL_TO_END_SIZE);
  EXPECT_EQ(burst->getPositionType(), engine::ParticleSystem::PositionType::GROUPED);
  // Both factories take the emission rate from their count.
  EXPECT_EQ(CCollectionParticle::createWithTotalParticles(10)->getEmissionRate(), 10);
  // Keeps the burst alive past its self-removal, so that its parent can still be asked.
  burst->retain();
  scene->addChild(burst);
  frames.advance(1.0);
  EXPECT_EQ(burst->getParent(), scene);
  // 1.0 + 2.5 = 3.5 s in all, half a second beyond the last particle.
  frames.advance(2.5);  // emission over at 1.5 s, the last particle dead by 3 s
  EXPECT_EQ(burst->getParent(), nullptr);
  burst->release();
}

}  // namespace
