// The wait overlay's timing table, driven frame by frame through the real
// send operation and dispatch pass: touches are swallowed while a reply is
// awaited, the spinner shows once after 0.5 s, 30 s without the reply restart
// the session once, a second request replaces the first, and neither the
// heartbeat nor a request from another thread arms it.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "data/CAnimationConfig.h"
#include "data/ConfigTable.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "session/CArmorRealmScene.h"
#include "session/ComService.h"
#include "session/NetLoadingLayer.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

namespace {

class NetLoadingLayerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    IPublicData::setSessionIdentity(3, "wait");
    engine::Director::getInstance()->runWithScene(CArmorRealmScene::create());
    frames.step();
    // The spinner is animation 60 of the animation table: a looping armature
    // of the map fixtures.
    auto* animations = new CAnimationConfig();
    ASSERT_TRUE(animations->loadText(
        "<AnimationConfig><Animation id=\"60\" name=\"flag\" path=\"maps/units\"/>"
        "</AnimationConfig>", "animation.xml"));
    animations->setTag(ConfigTable::TAG_ANIMATION_CONFIG);
    engine::Director::getInstance()->getRunningScene()->addChild(animations);
    animations->release();
    // A screen under the overlay that counts the touches reaching it.
    engine::Layer* screen = engine::Layer::create();
    engine::Director::getInstance()->getRunningScene()->addChild(screen, 1000, 1000);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      ++touchesBelow;
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, screen);
  }
  void TearDown() override { ComService::StopComm(); }

  void Send(int cmd) { ComService::ShareComService()->SendCmd(cmd, "body"); }
  void Arrive(int cmd) {
    char* data = static_cast<char*>(std::calloc(1, 1));
    ComService::ShareComService()->AddMsg(cmd, data, 0);
    ComService::ShareComService()->ProcessMsg(0);
  }
  bool Spinner() {
    NetLoadingLayer* overlay = NetLoadingLayer::existingNetLoadingLayer();
    return overlay != nullptr && overlay->getChildByTag(NetLoadingLayer::SPINNER_TAG) != nullptr;
  }

  int touchesBelow = 0;
  testsupport::LogCapture log;
};

TEST_F(NetLoadingLayerTest, AReplyWithinHalfASecondShowsNoSpinnerButTouchesWereSwallowed) {
  Send(13);
  EXPECT_TRUE(log.contains("NetLoadingLayer::setWaitCmd cmd = 13"));
  touch.tap({100, 100});
  EXPECT_EQ(touchesBelow, 0);
  frames.advance(0.3);
  Arrive(13);
  EXPECT_TRUE(log.contains("NetLoadingLayer::setCmdRecv cmd = 13"));
  frames.advance(1.0);
  EXPECT_FALSE(Spinner());
  EXPECT_EQ(log.count("NetLoadingLayer::playAni cmd="), 0u);
  touch.tap({100, 100});
  EXPECT_EQ(touchesBelow, 1);
}

TEST_F(NetLoadingLayerTest, AfterHalfASecondTheSpinnerShowsOnceUntilTheReply) {
  Send(13);
  frames.advance(0.6);
  EXPECT_TRUE(Spinner());
  frames.advance(3.0);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni cmd=13"), 1u);
  Arrive(65);  // another message leaves the wait as it is
  EXPECT_TRUE(Spinner());
  Arrive(13);  // a reply or a push of the awaited command ends it
  EXPECT_FALSE(Spinner());
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer()->waitCmd(), 0);
}

TEST_F(NetLoadingLayerTest, ThirtySecondsWithoutTheReplyRestartTheSessionOnce) {
  Send(13);
  frames.advance(29.9);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni restart for cmd=13"), 0u);
  frames.advance(0.3);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni restart for cmd=13"), 1u);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  frames.step();
  // The restart removed the overlay with the other layers.
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer(), nullptr);
  // The restart's new home base logs in again 0.3 s later and so arms a new
  // wait of its own; within that wait's 30 s nothing restarts again.
  frames.advance(29);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  // The next request makes a fresh overlay.
  Send(14);
  ASSERT_NE(NetLoadingLayer::existingNetLoadingLayer(), nullptr);
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer()->waitCmd(), 14);
}

TEST_F(NetLoadingLayerTest, ASpinnerThatCannotBeMadeIsLoggedOncePerWait) {
  // Without the animation table the spinner never appears; the overlay keeps
  // waiting but says so once per armed wait, not on every tick.
  engine::Director::getInstance()->getRunningScene()->removeChildByTag(
      ConfigTable::TAG_ANIMATION_CONFIG, true);
  Send(17);
  frames.advance(3.0);
  EXPECT_FALSE(Spinner());
  EXPECT_EQ(log.count("NetLoadingLayer::playAni cmd=17"), 1u);
  Arrive(17);
  Send(17);
  frames.advance(3.0);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni cmd=17"), 2u);
  Send(18);  // a new request is a new wait
  frames.advance(1.0);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni cmd=18"), 1u);
}

TEST_F(NetLoadingLayerTest, ASecondRequestReplacesTheFirstAndRestartsTheClock) {
  Send(13);
  frames.advance(0.3);
  Send(14);
  frames.advance(0.3);  // 0.6 s since the first, 0.3 s since the second
  EXPECT_FALSE(Spinner());
  Arrive(13);  // no longer awaited
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer()->waitCmd(), 14);
  frames.advance(0.3);
  EXPECT_TRUE(Spinner());
  Arrive(14);
  EXPECT_FALSE(Spinner());
}

TEST_F(NetLoadingLayerTest, TheHeartbeatAndOtherThreadsNeverArmIt) {
  Send(16);
  EXPECT_EQ(log.count("NetLoadingLayer::setWaitCmd"), 0u);
  std::thread socketThread([] { ComService::ShareComService()->SendCmd(13, "from a thread"); });
  socketThread.join();
  EXPECT_EQ(log.count("NetLoadingLayer::setWaitCmd"), 0u);
  frames.advance(1.0);
  EXPECT_FALSE(Spinner());
  touch.tap({100, 100});
  EXPECT_EQ(touchesBelow, 1);
}

}  // namespace
