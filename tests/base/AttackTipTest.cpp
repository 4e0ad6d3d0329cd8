// The under-attack tip: its picture and countdown, a long frame, touches
// kept from what lies below, the re-login at zero, and restart without a
// home base.
#include <gtest/gtest.h>

#include <string>

#include "BaseMenuKit.h"
#include "base/AttackTipLayer.h"
#include "base/CBaseLayer.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Scene.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetsTestBase.h"

namespace {

class AttackTip : public widgetstest::WidgetsTest {};

TEST_F(AttackTip, CountsDownOncePerSecondAndSkipsAValueOnALongFrame) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), tip);
  EXPECT_EQ(tip->getParent(), scene);
  EXPECT_EQ(tip->getLocalZOrder(), 1046);
  EXPECT_EQ(tip->getName(), "AttackTipLayer");
  tip->setCD(125, 0);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(125));
  frames.advance(1.0);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(124));
  // A 2.5 s frame: the count drops by 2 at once, not by one per frame.
  tip->updateCD(2.5f);
  EXPECT_EQ(tip->getCountdownText(), ShareFunction::formatTime(121));
}

TEST_F(AttackTip, AtZeroWithoutAHomeBaseTheTipGoesWithOneLine) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  tip->setCD(5, 2);
  testsupport::LogCapture log;
  frames.advance(6.0);
  EXPECT_EQ(log.count("AttackTipLayer::restart without a home base"), 1u);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
  EXPECT_EQ(scene->getChildByName("AttackTipLayer"), nullptr);
}

TEST_F(AttackTip, NoTouchReachesWhatLiesBelow) {
  auto* below = engine::LayerColor::create(engine::Color4B(0, 0, 0, 255));
  ASSERT_NE(below, nullptr);
  scene->addChild(below, 10);
  int reached = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++reached;
    return true;
  };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, below);
  touch.tap({100, 100});
  ASSERT_EQ(reached, 1) << "the layer below takes touches while no tip is shown";
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  tip->setCD(125, 0);
  touch.tap({100, 100});
  touch.tap({640, 360});
  EXPECT_EQ(reached, 1);
}

// With the home base, zero logs in again (10 at the game server) and the tip goes.
class AttackTipOnBase : public basemenu::BaseMenuTest {};

TEST_F(AttackTipOnBase, AtZeroTheLoginReachesTheServerAndTheTipGoes) {
  AttackTipLayer* tip = AttackTipLayer::create();
  ASSERT_NE(tip, nullptr);
  tip->setCD(2, 0);
  frames.advance(1.0);
  EXPECT_TRUE(sent(10).empty());
  EXPECT_NE(AttackTipLayer::getAttackTipLayer(), nullptr);
  frames.advance(1.2);
  EXPECT_EQ(sent(10).size(), 1u);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
  EXPECT_EQ(scene->getChildByName("AttackTipLayer"), nullptr);
}

// A refusal under attack while the lock is up restarts that lock's
// countdown: one lock, one picture, one login at the end.
class AttackTipRefusals : public basemenu::BaseMenuTest {
 protected:
  void refuse(int seconds, int kind) {
    msg::login_reply r;
    r.mutable_reply()->set_err_no(7);
    r.set_pvp_cd(seconds);
    r.set_pvp_type(kind);
    const std::string body = r.SerializeAsString();
    base->msgRecvCallbacks(10, const_cast<char*>(body.data()), static_cast<int>(body.size()));
  }
  size_t locks() const {
    size_t n = 0;
    for (engine::Node* child : scene->getChildren())
      n += dynamic_cast<AttackTipLayer*>(child) != nullptr;
    return n;
  }
  static size_t named(engine::Node* root, const std::string& name) {
    size_t n = root->getName() == name;
    for (engine::Node* child : root->getChildren()) n += named(child, name);
    return n;
  }
};

TEST_F(AttackTipRefusals, ASecondRefusalRestartsTheOpenLock) {
  refuse(5, 0);
  AttackTipLayer* lock = AttackTipLayer::getAttackTipLayer();
  ASSERT_NE(lock, nullptr);
  // Half a second after a step of the countdown.
  frames.advance(3.5);
  refuse(4, 2);
  EXPECT_EQ(locks(), 1u);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), lock);
  EXPECT_FLOAT_EQ(lock->getRemaining(), 4.0f);
  EXPECT_EQ(lock->getCountdownText(), ShareFunction::formatTime(4));
  EXPECT_EQ(lock->getPicture(), "gdts.png");
  EXPECT_EQ(named(lock, "gdts.png") + named(lock, "zcts.png"), 1u) << "one picture";
  // A fresh count: its first second is a whole one.
  frames.advance(0.6);
  EXPECT_FLOAT_EQ(lock->getRemaining(), 4.0f);
  // The first lock's time is up here; the restarted one runs its 4 s in full
  // (reading the server's requests steps a few frames more).
  frames.advance(2.7);
  EXPECT_TRUE(sent(10).empty());
  frames.advance(1.0);
  EXPECT_EQ(sent(10).size(), 1u);
  EXPECT_EQ(locks(), 0u);
  frames.advance(6.0);
  EXPECT_EQ(sent(10).size(), 1u) << "one login";
}

TEST_F(AttackTipRefusals, ALockThatHasEndedIsNotRestartedANewOneIsOpened) {
  refuse(5, 0);
  AttackTipLayer* ended = AttackTipLayer::getAttackTipLayer();
  ASSERT_NE(ended, nullptr);
  // The refusal of its login comes before the ended lock has left the scene.
  ended->restart();
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr) << "it is going";
  refuse(3, 0);
  AttackTipLayer* fresh = AttackTipLayer::getAttackTipLayer();
  ASSERT_NE(fresh, nullptr);
  EXPECT_NE(fresh, ended);
  ASSERT_EQ(sent(10).size(), 1u);
  frames.step();  // the ended one leaves the scene
  EXPECT_EQ(locks(), 1u);
  EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), fresh);
  frames.advance(3.5);
  EXPECT_EQ(sent(10).size(), 2u);
  EXPECT_EQ(locks(), 0u);
}

}  // namespace
