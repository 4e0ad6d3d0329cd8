// Armatures on a running scene, stepped frame by frame at 1/60 s: creation
// from the store, START / frame / COMPLETE events at the right frame with
// the movement name, pause and time scale, and callbacks that remove or free
// the armature.

#include <gtest/gtest.h>

#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

class ArmatureTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    ArmatureDataManager::getInstance()->addArmatureFileInfo("maps/units.ExportJson");
    scene_ = env.runScene();
    baseline_ = Ref::liveCount();
  }
  // Frames are counted from 1 after the scene is running.
  void step(int n = 1) {
    for (int i = 0; i < n; ++i) {
      ++frame_;
      frames.step();
    }
  }
  // Records "<frame>:<event>:<movement>" for every event of `a`.
  void record(Armature* a) {
    a->getAnimation()->setMovementEventCallFunc(
        [this](Armature*, MovementEventType type, const std::string& id) {
          static const char* names[] = {"START", "COMPLETE", "LOOP_COMPLETE"};
          events_.push_back(std::to_string(frame_) + ":" + names[type] + ":" + id);
        });
    a->getAnimation()->setFrameEventCallFunc([this](Armature*, const std::string& name, int) {
      events_.push_back(std::to_string(frame_) + ":frame:" + name);
    });
  }
  Scene* scene_ = nullptr;
  int frame_ = 0;
  long baseline_ = 0;
  std::vector<std::string> events_;
};

}  // namespace

TEST_F(ArmatureTest, CreationTakesSizeAndAnchorFromTheData) {
  testsupport::LogCapture logs;
  EXPECT_EQ(Armature::create("tank"), nullptr);  // only "tank@2" is in the file
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"Armature tank: no armature data"});
  Armature* tank = Armature::create("tank@2");
  ASSERT_TRUE(tank);
  EXPECT_EQ(tank->getContentSize(), Size(96, 64));
  EXPECT_EQ(tank->getAnchorPoint(), Vec2(0.5f, 0.25f));
  EXPECT_EQ(tank->getAnimation()->getMovementCount(), 3);
  EXPECT_EQ(tank->getBlendFunc(), BlendFunc::DEFAULT);
  tank->setBlendFunc(BlendFunc::ADDITIVE);
  EXPECT_EQ(tank->getBlendFunc(), BlendFunc::ADDITIVE);
  Armature* flag = Armature::create("flag");
  ASSERT_TRUE(flag);
  EXPECT_EQ(flag->getAnchorPoint(), Vec2(0.5f, 0.5f));
}

TEST_F(ArmatureTest, EventsArriveAtTheirFrameWithTheMovementName) {
  Armature* tank = Armature::create("tank@2");
  record(tank);
  tank->getAnimation()->play("fire");  // 12 frames at 60 per second, event at frame 4
  scene_->addChild(tank);
  step(20);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"1:START:fire", "4:frame:shot", "12:COMPLETE:fire"}));
  EXPECT_TRUE(tank->getAnimation()->isComplete());
  EXPECT_EQ(tank->getAnimation()->getCurrentFrameIndex(), 11);
  EXPECT_EQ(tank->getDumpText(), "fire");

  events_.clear();
  tank->getAnimation()->playWithIndex(0);  // "normal": 30 frames, loops per the file
  step(61);
  EXPECT_EQ(events_, (std::vector<std::string>{"21:START:normal", "50:LOOP_COMPLETE:normal",
                                               "80:LOOP_COMPLETE:normal"}));
}

TEST_F(ArmatureTest, WaitsOffTheTreeAndPausesWithItsNodeAndFollowsTimeScale) {
  Armature* tank = Armature::create("tank@2");
  tank->retain();
  record(tank);
  tank->getAnimation()->play("build");  // 6 frames
  step(30);
  EXPECT_TRUE(events_.empty());  // not running yet
  scene_->addChild(tank);
  step(3);
  tank->pause();
  step(30);
  tank->resume();
  step(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"31:START:build", "66:COMPLETE:build"}));

  events_.clear();
  Director::getInstance()->setTimeScale(2);
  tank->getAnimation()->play("build");
  step(3);
  EXPECT_EQ(events_, (std::vector<std::string>{"67:START:build", "69:COMPLETE:build"}));
  Director::getInstance()->setTimeScale(1);
  tank->release();
}

TEST_F(ArmatureTest, CallbackMayRemoveAndFreeTheArmature) {
  Armature* tank = Armature::create("tank@2");
  scene_->addChild(tank);
  record(tank);
  std::vector<std::string>* events = &events_;
  tank->getAnimation()->setMovementEventCallFunc(
      [events](Armature* a, MovementEventType type, const std::string& id) {
        events->push_back(std::string(type == START ? "START:" : "END:") + id);
        // The last reference goes here: the scene held the armature.
        a->removeFromParent();
      });
  // "fire" lasts 12 frames; step far enough that a frame event would be due.
  tank->getAnimation()->play("fire");
  step(1);
  EXPECT_EQ(events_, std::vector<std::string>{"START:fire"});
  step(30);
  EXPECT_EQ(events_, std::vector<std::string>{"START:fire"});
  EXPECT_EQ(scene_->getChildrenCount(), 0u);
  EXPECT_EQ(Ref::liveCount(), baseline_);
}

TEST_F(ArmatureTest, PlayingAnotherMovementInACallbackDropsTheOldOnesRest) {
  Armature* tank = Armature::create("tank@2");
  scene_->addChild(tank);
  record(tank);
  auto recordAll = tank->getAnimation()->getMovementEventCallFunc();
  tank->getAnimation()->setMovementEventCallFunc(
      [recordAll](Armature* a, MovementEventType type, const std::string& id) {
        recordAll(a, type, id);
        if (id == "build" && type == COMPLETE) a->getAnimation()->play("normal");
      });
  tank->getAnimation()->play("build");
  step(8);
  EXPECT_EQ(events_,
            (std::vector<std::string>{"1:START:build", "6:COMPLETE:build", "7:START:normal"}));
}

TEST_F(ArmatureTest, APlayDuringAFrameCountsTimeFromTheNextFrame) {
  Armature* tank = Armature::create("tank@2");
  scene_->addChild(tank);
  record(tank);
  step(2);
  // An update that runs before the armature's own in the scheduler phase
  // plays "build" (6 frames) in frame 5.
  Director::getInstance()->getScheduler()->scheduleUpdate(
      [this, tank](float) {
        if (frame_ == 5) tank->getAnimation()->play("build");
      },
      scene_, -10, false);
  step(12);
  EXPECT_EQ(events_, (std::vector<std::string>{"5:START:build", "11:COMPLETE:build"}));
}
