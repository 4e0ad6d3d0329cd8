#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/ActionEase.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/actions/ActionManager.h"
#include "engine/core/Director.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"

namespace {

using namespace engine;

class ActionTest : public testsupport::EngineTest {
 protected:
  void SetUp() override {
    scene = env.runScene();
    node = Node::create();
    scene->addChild(node);
  }
  Scene* scene = nullptr;
  Node* node = nullptr;
};

TEST_F(ActionTest, IntervalActionsReachTheirExactEndState) {
  struct Case {
    const char* name;
    std::function<Action*()> make;
    std::function<void(Node*)> prepare;
    std::function<bool(Node*)> check;
  } cases[] = {
      {"MoveTo", [] { return MoveTo::create(0.3f, Vec2(30, 40)); },
       [](Node* n) { n->setPosition(1, 2); },
       [](Node* n) { return n->getPosition() == Vec2(30, 40); }},
      {"MoveBy", [] { return MoveBy::create(0.3f, Vec2(30, -40)); },
       [](Node* n) { n->setPosition(1, 2); },
       [](Node* n) { return n->getPosition() == Vec2(31, -38); }},
      {"ScaleTo", [] { return ScaleTo::create(0.3f, 2, 3); }, [](Node*) {},
       [](Node* n) { return n->getScaleX() == 2 && n->getScaleY() == 3; }},
      {"ScaleBy0", [] { return ScaleBy::create(0.3f, 0); }, [](Node* n) { n->setScale(2); },
       [](Node* n) { return n->getScale() == 0; }},
      {"ScaleBy", [] { return ScaleBy::create(0.3f, 1.5f); }, [](Node* n) { n->setScale(2); },
       [](Node* n) { return n->getScale() == 3; }},
      {"RotateTo720", [] { return RotateTo::create(0.3f, 720); }, [](Node*) {},
       [](Node* n) { return n->getRotation() == 720; }},
      {"RotateBy", [] { return RotateBy::create(0.3f, -90); }, [](Node* n) { n->setRotation(10); },
       [](Node* n) { return n->getRotation() == -80; }},
      {"RotateBy3D", [] { return RotateBy::create(0.3f, Vec3(0, 180, 0)); }, [](Node*) {},
       [](Node* n) { return n->getRotation3D() == Vec3(0, 180, 0) && n->getRotation() == 0; }},
      {"FadeOut", [] { return FadeOut::create(0.3f); }, [](Node*) {},
       [](Node* n) { return n->getOpacity() == 0; }},
      {"FadeIn", [] { return FadeIn::create(0.3f); }, [](Node* n) { n->setOpacity(10); },
       [](Node* n) { return n->getOpacity() == 255; }},
      {"FadeTo", [] { return FadeTo::create(0.3f, 100); }, [](Node*) {},
       [](Node* n) { return n->getOpacity() == 100; }},
      {"TintByClamps", [] { return TintBy::create(0.3f, 100, -300, 0); },
       [](Node* n) { n->setColor(Color3B(200, 100, 7)); },
       [](Node* n) { return n->getColor() == Color3B(255, 0, 7); }},
      {"TintByReverse", [] { return TintBy::create(0.3f, 10, 20, 30)->reverse(); },
       [](Node* n) { n->setColor(Color3B(100, 100, 100)); },
       [](Node* n) { return n->getColor() == Color3B(90, 80, 70); }},
      {"JumpBy", [] { return JumpBy::create(0.3f, Vec2(100, 0), 50, 3); }, [](Node*) {},
       [](Node* n) { return n->getPosition() == Vec2(100, 0); }},
      {"BezierTo",
       [] {
         return BezierTo::create(0.3f, BezierConfig{Vec2(50, 60), Vec2(0, 100), Vec2(50, 100)});
       },
       [](Node* n) { n->setPosition(5, 5); },
       [](Node* n) { return n->getPosition() == Vec2(50, 60); }},
      {"BlinkRestores", [] { return Blink::create(0.3f, 4); }, [](Node*) {},
       [](Node* n) { return n->isVisible(); }},
      {"EaseOutMove", [] { return EaseOut::create(MoveBy::create(0.3f, Vec2(9, 0)), 3); },
       [](Node*) {}, [](Node* n) { return n->getPosition() == Vec2(9, 0); }},
      {"ZeroDuration", [] { return MoveTo::create(0, Vec2(7, 7)); }, [](Node*) {},
       [](Node* n) { return n->getPosition() == Vec2(7, 7); }},
  };
  for (const Case& c : cases) {
    Node* n = Node::create();
    scene->addChild(n);
    c.prepare(n);
    n->runAction(c.make());
    frames.stepFrames(c.name == std::string("ZeroDuration") ? 1 : 18);  // 18 float steps = 0.3 s
    EXPECT_TRUE(c.check(n)) << c.name;
    EXPECT_EQ(0u, n->getNumberOfRunningActions()) << c.name;
  }
}

TEST_F(ActionTest, HalfSecondIsThirtyFramesAndEndCallbackRunsOnce) {
  int calls = 0;
  int frame = 0, firedAt = -1;
  node->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
                                     ++calls;
                                     firedAt = frame;
                                   })));
  for (frame = 1; frame <= 60; ++frame) frames.step();
  EXPECT_EQ(1, calls);
  EXPECT_EQ(30, firedAt);
}

TEST_F(ActionTest, StoppedActionNeverRunsItsEndCallback) {
  int calls = 0;
  Action* a = node->runAction(
      Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++calls; })));
  a->setTag(7);
  node->runAction(Sequence::create(DelayTime::create(0.2f), CallFunc::create([&] { ++calls; })))
      ->setTag(7);
  EXPECT_NE(nullptr, node->getActionByTag(7));
  frames.stepFrames(5);
  node->stopActionByTag(7);  // every action with the tag
  EXPECT_EQ(nullptr, node->getActionByTag(7));
  frames.advance(1);
  EXPECT_EQ(0, calls);
}

TEST_F(ActionTest, RemoveSelfStartedInTheSchedulerPassTakesEffectThatFrame) {
  int after = 0;
  Node* child = Node::create();
  scene->addChild(child);
  frames.step();
  scene->scheduleOnce(
      [&](float) {
        child->runAction(
            Sequence::create(RemoveSelf::create(), CallFunc::create([&] { ++after; })));
        EXPECT_EQ(scene, child->getParent());  // never inside the handler that started it
      },
      0, "dispatch");
  frames.step();
  EXPECT_EQ(0u, scene->getChildrenCount() - 1);  // only `node` is left
  EXPECT_EQ(0, after);                           // nothing after a RemoveSelf runs
  frames.step();
  EXPECT_EQ(0, after);
}

TEST_F(ActionTest, SequenceRunsEveryPartWhoseStartHasComeInOneStep) {
  std::vector<std::string> j;
  node->runAction(
      Sequence::create(CallFunc::create([&] { j.push_back("a"); }), DelayTime::create(0.1f),
                       CallFunc::create([&] { j.push_back("b"); }), DelayTime::create(0.1f),
                       CallFunc::create([&] { j.push_back("c"); })));
  frames.step(1.0f);  // one long frame reaches every part
  EXPECT_EQ((std::vector<std::string>{"a", "b", "c"}), j);
}

TEST_F(ActionTest, ByActionsKeepConcurrentChanges) {
  node->setPosition(0, 0);
  node->runAction(MoveBy::create(1, Vec2(60, 0)));
  frames.stepFrames(30);
  node->setPosition(node->getPositionX(), 100);  // a drag meanwhile
  node->runAction(MoveBy::create(0.5f, Vec2(0, 30)));
  frames.stepFrames(30);
  EXPECT_NEAR(60, node->getPositionX(), 1e-3);
  EXPECT_NEAR(130, node->getPositionY(), 1e-3);
}

TEST_F(ActionTest, RepeatCarriesExcessAndZeroDurationInnerRunsOncePerStep) {
  int ticks = 0;
  node->runAction(Repeat::create(
      Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ticks; })), 3));
  frames.step(0.25f);  // one cycle per step at most
  EXPECT_EQ(1, ticks);
  frames.step(0.1f);  // 0.15 s carried: the second cycle ends
  EXPECT_EQ(2, ticks);
  frames.advance(1);
  EXPECT_EQ(3, ticks);
  int instant = 0;
  node->runAction(RepeatForever::create(
      Sequence::create(CallFunc::create([&] { ++instant; }), DelayTime::create(0))));
  frames.stepFrames(4);
  EXPECT_EQ(4, instant);
}

TEST_F(ActionTest, JumpFollowsTheParabolaAndSpawnRunsPartsTogether) {
  node->runAction(Spawn::create(JumpBy::create(1, Vec2(100, 0), 40, 1), FadeTo::create(0.5f, 0)));
  frames.advance(0.5);
  EXPECT_NEAR(50, node->getPositionX(), 1e-2);
  EXPECT_NEAR(40, node->getPositionY(), 1e-2);  // 40·4·0.5·0.5
  EXPECT_EQ(0, node->getOpacity());
  EXPECT_EQ(1u, node->getNumberOfRunningActions());
  frames.advance(0.5);
  EXPECT_EQ(Vec2(100, 0), node->getPosition());
  EXPECT_EQ(0u, node->getNumberOfRunningActions());
}

TEST_F(ActionTest, BlinkRestoresVisibilityWhenStopped) {
  node->setVisible(false);
  Action* blink = node->runAction(RepeatForever::create(Blink::create(1, 2)));
  frames.advance(0.4);
  EXPECT_TRUE(node->isVisible());  // fmod(0.4, 0.5) > 0.25
  node->stopAction(blink);
  EXPECT_FALSE(node->isVisible());
}

TEST_F(ActionTest, PhaseOrderFollowsFirstActionPerNodeThenStartOrder) {
  std::vector<std::string> j;
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  auto log = [&](const char* s) { return CallFunc::create([&j, s] { j.push_back(s); }); };
  b->runAction(log("b1"));
  a->runAction(log("a1"));
  b->runAction(log("b2"));
  frames.step();
  EXPECT_EQ((std::vector<std::string>{"b1", "b2", "a1"}), j);
}

TEST_F(ActionTest, ActionsOnANodeThatIsNotRunningWaitUntilItEnters) {
  Node* n = Node::create();
  n->retain();
  n->runAction(MoveBy::create(0.5f, Vec2(10, 0)));
  frames.advance(1);
  EXPECT_EQ(Vec2::ZERO, n->getPosition());
  scene->addChild(n);
  n->release();
  frames.advance(0.5);
  EXPECT_EQ(Vec2(10, 0), n->getPosition());
}

TEST_F(ActionTest, CallbackThatFreesItsNodeIsSafe) {
  Node* n = Node::create();
  scene->addChild(n);
  frames.step();
  n->runAction(Sequence::create(CallFuncN::create([](Node* self) { self->removeFromParent(); }),
                                MoveBy::create(1, Vec2(5, 5))));
  long live = Ref::liveCount();
  frames.step();
  EXPECT_LT(Ref::liveCount(), live);
  frames.step();
}

// The manager keeps the record of a node whose actions have all gone and
// gives it to the next node that gets one: that node starts with none of the
// old node's actions and not paused, round after round.
TEST_F(ActionTest, ANodeGivenActionsAfterAnotherLostAllOfItsOwnStartsClean) {
  ActionManager* manager = Director::getInstance()->getActionManager();
  Node* a = Node::create();
  Node* b = Node::create();
  scene->addChild(a);
  scene->addChild(b);
  int endsOfStopped = 0;
  int ends = 0;
  for (int round = 0; round < 3; ++round) {
    Node* gone = round % 2 == 0 ? a : b;
    Node* next = round % 2 == 0 ? b : a;
    gone->runAction(
        Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++endsOfStopped; })));
    gone->runAction(MoveBy::create(0.1f, Vec2(1, 0)));
    manager->pauseTarget(gone);
    gone->stopAllActions();
    next->runAction(Sequence::create(DelayTime::create(0.1f), CallFunc::create([&] { ++ends; })));
    EXPECT_EQ(1u, manager->getNumberOfRunningActionsInTarget(next));
    EXPECT_FALSE(manager->isTargetPaused(next));
    frames.advance(0.2);
    EXPECT_EQ(round + 1, ends);
    EXPECT_EQ(0u, manager->getNumberOfRunningActions());
  }
  EXPECT_EQ(0, endsOfStopped);
}

}  // namespace
