// The framed pop-up's opening and closing: the panel unfolds sideways over
// 0.25 s before its content comes, once; the close button closes on the
// touch's beginning; a touch ending outside the panel closes, one inside does
// not; a second close while the first is pending queues nothing more. And
// the int a row hangs on its widgets.
#include <gtest/gtest.h>

#include "WidgetsTestBase.h"
#include "engine/base/Create.h"
#include "engine/base/Ref.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "widgets/PanelFrame.h"
#include "widgets/UserInt.h"

namespace {

using engine::Vec2;

// A pop-up of one 400 x 300 panel in the middle of the screen, scaled by 2
// once open, with a close button inside the panel.
class FramedPopup : public engine::Layer {
 public:
  static FramedPopup* open(engine::Node* scene) {
    auto* popup = engine::createNode<FramedPopup>();
    scene->addChild(popup);
    return popup;
  }
  bool init() override {
    if (!engine::Layer::init()) return false;
    const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
    panel = engine::ui::Layout::create();
    panel->setContentSize(engine::Size(200, 150));
    panel->setAnchorPoint(Vec2(0.5f, 0.5f));
    panel->setPosition(Vec2(visible.width / 2, visible.height / 2));
    addChild(panel);
    close = engine::ui::Button::create("close.png", "close.png", "close.png",
                                       engine::ui::Widget::TextureResType::PLIST);
    close->setPosition(Vec2(180, 130));
    panel->addChild(close);
    PanelFrame::closeOnAnyTouch(close, this);
    setTouchMode(engine::Layer::TouchMode::ONE_BY_ONE);
    setSwallowsTouches(true);
    setTouchEnabled(true);
    PanelFrame::runOpenAction(panel, 2, [this] { ++opened; });
    return true;
  }
  bool onTouchBegan(engine::Touch*, engine::Event*) override { return true; }
  void onTouchEnded(engine::Touch* touch, engine::Event*) override {
    PanelFrame::closeOnTouchOutside(this, panel, touch);
  }

  engine::ui::Layout* panel = nullptr;
  engine::ui::Button* close = nullptr;
  int opened = 0;
};

class PanelFrameTest : public widgetstest::WidgetsTest {};

TEST_F(PanelFrameTest, ThePanelUnfoldsSidewaysOverAQuarterSecondThenItsContentComesOnce) {
  FramedPopup* popup = FramedPopup::open(scene);
  EXPECT_EQ(popup->panel->getScaleX(), 0.0f);
  frames.stepFrames(14);  // 0.233 s
  EXPECT_EQ(popup->opened, 0);
  EXPECT_GT(popup->panel->getScaleX(), 0.0f);
  EXPECT_LT(popup->panel->getScaleX(), 2.0f);
  frames.stepFrames(2);  // 0.267 s
  EXPECT_EQ(popup->opened, 1);
  EXPECT_EQ(popup->panel->getScaleX(), 2.0f);
  EXPECT_EQ(popup->panel->getScaleY(), 2.0f);
  EXPECT_EQ(popup->panel->getOpacity(), 255);
  frames.advance(0.5);
  EXPECT_EQ(popup->opened, 1);
  popup->removeFromParent();
}

TEST_F(PanelFrameTest, TheCloseButtonClosesOnTheTouchsBeginning) {
  FramedPopup* popup = FramedPopup::open(scene);
  frames.advance(0.3);
  auto hold = engine::hold(popup);
  const Vec2 on = testsupport::TouchInjector::worldCenterOf(popup->close);
  touch.began(0, on);
  frames.step();
  EXPECT_EQ(popup->getParent(), nullptr) << "closed before the finger lifts";
  touch.ended(0, on + Vec2(300, 0));
}

TEST_F(PanelFrameTest, ATouchEndingOutsideThePanelClosesOneInsideDoesNot) {
  FramedPopup* popup = FramedPopup::open(scene);
  frames.advance(0.3);
  auto hold = engine::hold(popup);
  const Vec2 middle = testsupport::TouchInjector::worldCenterOf(popup->panel);
  touch.tap(middle + Vec2(150, -100));  // inside the panel, scaled to 400 x 300
  frames.step();
  ASSERT_EQ(popup->getParent(), scene);
  // Begun inside, ended outside: the end decides.
  touch.began(0, middle);
  touch.ended(0, middle + Vec2(250, 0));
  frames.step();
  EXPECT_EQ(popup->getParent(), nullptr);
}

TEST_F(PanelFrameTest, ASecondCloseWhileTheFirstIsPendingQueuesNothing) {
  FramedPopup* popup = FramedPopup::open(scene);
  frames.advance(0.3);
  auto hold = engine::hold(popup);
  const size_t before = popup->getNumberOfRunningActions();
  EXPECT_FALSE(PanelFrame::closing(popup));
  PanelFrame::closeSelf(popup);
  EXPECT_TRUE(PanelFrame::closing(popup)) << "still on the scene, going";
  PanelFrame::closeSelf(popup);
  EXPECT_EQ(popup->getNumberOfRunningActions(), before + 1);
  frames.step();
  EXPECT_EQ(popup->getParent(), nullptr);
  EXPECT_FALSE(PanelFrame::closing(popup));
  PanelFrame::closeSelf(popup);  // gone already: nothing
  EXPECT_EQ(popup->getNumberOfRunningActions(), 0u);
  EXPECT_FALSE(PanelFrame::closing(nullptr));
}

TEST_F(PanelFrameTest, AnIntOnAMissingNodeReadsZeroAndIsKeptNowhere) {
  auto* node = engine::Node::create();
  setUserInt(node, -7);
  EXPECT_EQ(userInt(node), -7);
  setUserInt(nullptr, 3);
  EXPECT_EQ(userInt(nullptr), 0);
}

}  // namespace
