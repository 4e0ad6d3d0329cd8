// The transition screen and the permission prompt.

#include <gtest/gtest.h>

#include "StartupFixture.h"
#include "data/CMsgTxt.h"
#include "engine/core/Application.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "session/CTransitionLayer.h"
#include "session/PermissionLayer.h"

namespace startuptest {
namespace {

// Shows the two screens on a bare scene, with no application launched. SetUp has to run the scene
// first, because both screens attach themselves to it when created; the tests find them again by
// tag, 1028 for the transition and 1026 for the prompt. Time moves through the frame stepper and
// presses come from the touch injector, so each check sits at a known point of the animation.
class ScreensTest : public StartupTest {
 protected:
  engine::Scene* scene = nullptr;
  void SetUp() override { scene = env.runScene(); }
  engine::Node* transition() const { return scene->getChildByTag(1028); }
};

TEST_F(ScreensTest, TransitionRunsItsCallbackOnceWhenTheDarkeningEnds) {
  int calls = 0;
  CTransitionLayer* t = CTransitionLayer::createWithCallback([&] { ++calls; });
  ASSERT_EQ(transition(), t);
  EXPECT_EQ(t->getLocalZOrder(), 1045);
  // The callback is due between 0.25 s and 0.35 s, so the two checks close in on the end of the
  // darkening from both sides.
  frames.advance(0.25);
  EXPECT_EQ(calls, 0);
  frames.advance(0.1);
  EXPECT_EQ(calls, 1);
  // Without stopTrans the bar fills in 5 s, and the transition goes then.
  frames.advance(4.5);
  EXPECT_EQ(calls, 1);
  // 0.25 + 0.1 + 4.5 makes 4.85 s, just short of the full bar; the next second takes it to 5.85 s,
  // past the removal.
  ASSERT_NE(transition(), nullptr);
  frames.advance(1.0);
  EXPECT_EQ(transition(), nullptr);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(log.contains("CTransitionLayer::exit"));
}

TEST_F(ScreensTest, TransitionStepsByTenOnceStoppedAndNeverPastFull) {
  // A null callback is accepted: the bar still fills and the transition still goes.
  CTransitionLayer* t = CTransitionLayer::createWithCallback(nullptr);
  t->stopTrans();
  // Ten steps of 10 fill the bar; the step after removes it.
  for (int i = 1; i <= 10; ++i) {
    frames.advance(0.1);
    ASSERT_FLOAT_EQ(t->getPercent(), 10.0f * i) << "step " << i;
  }
  frames.advance(0.1);
  frames.step();
  EXPECT_EQ(transition(), nullptr);

  // From 94 a stopped bar adds 6, not 10.
  CTransitionLayer* u = CTransitionLayer::createWithCallback(nullptr);
  frames.advance(4.7);  // 47 steps of 2
  ASSERT_FLOAT_EQ(u->getPercent(), 94.0f);
  u->stopTrans();
  frames.advance(0.1);
  EXPECT_FLOAT_EQ(u->getPercent(), 100.0f);
}

TEST_F(ScreensTest, TransitionSwallowsTouchesMeantForTheScreensBelow) {
  auto* below = engine::ui::Button::create("ui/btn_server_ok.png");
  below->setPosition(engine::Vec2(640, 360));
  int presses = 0;
  below->addClickEventListener([&](engine::Ref*) { ++presses; });
  scene->addChild(below, 0);
  // The first tap proves that the button can be reached, so the unchanged count after the second
  // one is due to the transition.
  touch.tap(engine::Vec2(640, 360));
  ASSERT_EQ(presses, 1);
  CTransitionLayer::createWithCallback(nullptr);
  touch.tap(engine::Vec2(640, 360));
  EXPECT_EQ(presses, 1);
}

TEST_F(ScreensTest, PermissionAcceptStoresTheKeyBeforeTheCallbackAndCloses) {
  PermissionLayer* prompt = PermissionLayer::create();
  ASSERT_NE(prompt, nullptr);
  EXPECT_EQ(scene->getChildByTag(1026), prompt);
  bool storedWhenCalled = false;
  int calls = 0;
  prompt->setCallFunc([&] {
    ++calls;
    // The key is read inside the callback, because a read after the tap could not tell which of
    // the two came first.
    storedWhenCalled = engine::UserDefault::getInstance()->getBoolForKey("showPermission");
  });
  auto* accept = engine::ui::Helper::seekWidgetByName(prompt, "acceptBtn");
  ASSERT_NE(accept, nullptr);
  // The button is fully transparent and must still take the tap.
  EXPECT_EQ(accept->getOpacity(), 0);
  touch.tapNode(accept);
  EXPECT_EQ(calls, 1);
  EXPECT_TRUE(storedWhenCalled);
  frames.step();
  EXPECT_EQ(scene->getChildByTag(1026), nullptr);
}

TEST_F(ScreensTest, PermissionLinksOpenTheBrowserAndRefuseQuitsWithoutStoring) {
  scene->addChild(CMsgTxt::create());  // the addresses are texts 1050 and 1051
  PermissionLayer* prompt = PermissionLayer::create();
  ASSERT_NE(prompt, nullptr);
  engine::Application app;
  touch.tapNode(engine::ui::Helper::seekWidgetByName(prompt, "userBtn"));
  touch.tapNode(engine::ui::Helper::seekWidgetByName(prompt, "secretBtn"));
  const std::vector<std::string> urls = engine::Application::openedURLs();
  ASSERT_EQ(urls.size(), 2u);
  EXPECT_EQ(urls[0], "http://127.0.0.1:18601/agreement.html");
  EXPECT_EQ(urls[1], "http://127.0.0.1:18601/privacy.html");
  frames.step();
  EXPECT_EQ(scene->getChildByTag(1026), prompt);

  touch.tapNode(engine::ui::Helper::seekWidgetByName(prompt, "refuseBtn"));
  // A step returns false once the main loop has been told to end.
  EXPECT_FALSE(frames.step());
  EXPECT_FALSE(engine::UserDefault::getInstance()->getBoolForKey("showPermission"));
}

}  // namespace
}  // namespace startuptest
