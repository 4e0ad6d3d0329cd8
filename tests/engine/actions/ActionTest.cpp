#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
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

// A delay the sequence cannot tell from any other part: every step of a
// sequence waiting in it takes the general path (Sequence::step through the
// part's own step and isDone, the node held). The plain twin of DelayTime.
class GeneralDelay : public DelayTime {
 public:
  static GeneralDelay* make(float duration) {
    auto* d = new GeneralDelay();
    d->initWithDuration(duration);
    d->autorelease();
    return d;
  }
};

// What a composition did, step by step: every callback with the step it ran
// in, and after each step the node's position (as bits), its number of
// running actions and the elapsed time of every delay and top-level action.
struct Trace {
  std::vector<std::string> events;
  std::vector<uint32_t> positions;
  std::vector<size_t> running;
  std::vector<double> elapsed;
  bool operator==(const Trace& o) const {
    return events == o.events && positions == o.positions && running == o.running &&
           elapsed == o.elapsed;
  }
};

std::string exactly(double v) {
  char text[40];
  std::snprintf(text, sizeof text, "%a", v);
  return text;
}

uint32_t bitsOf(float v) {
  uint32_t b;
  std::memcpy(&b, &v, sizeof b);
  return b;
}

// Builds the compositions of one case: `delay` makes each delay, `note`
// makes a callback that logs its name with the current step, and every
// delay and started action is kept in `watched` to read its elapsed time.
struct Kit {
  std::function<FiniteTimeAction*(float)> delay;
  std::function<void(const std::string&)> log;  // the name with the current step
  std::vector<ActionInterval*>* watched;
  CallFunc* note(const std::string& name) {
    return CallFunc::create([this, name] { log(name); });
  }
  FiniteTimeAction* watch(FiniteTimeAction* a) {
    if (auto* i = dynamic_cast<ActionInterval*>(a)) {
      i->retain();
      watched->push_back(i);
    }
    return a;
  }
  FiniteTimeAction* wait(float d) { return watch(delay(d)); }
};

// A unit's fire loop: each end of the wait starts the next wait (three times).
void fireAgain(Node* n, Kit& k, const std::shared_ptr<int>& shots) {
  if (++*shots > 3) return;
  n->runAction(k.watch(Sequence::create(
      k.wait(0.2f), CallFunc::create([n, &k, shots] { fireAgain(n, k, shots); }), k.note("shot"))));
}

// The fast step of a sequence waiting in a delay against the general step of
// the same composition built with GeneralDelay: the same callbacks at the
// same steps in the same order, bit-identical positions and elapsed times,
// through uneven steps, zero-length parts, nested sequences, a callback that
// stops its own sequence or a sibling, RemoveSelf and actions started by a
// callback or in the scheduler phase.
TEST_F(ActionTest, SequenceWaitingInADelayStepsAsTheGeneralPathDoes) {
  // Uneven steps; the first three end a 0.3 s delay inside the tolerance.
  const std::vector<float> dts = {0.1f, 0.1f,  0.09995f, 0.016f, 0.05f,    0.0333f,  0.2f,
                                  0.0f, 0.07f, 0.0999f,  0.25f,  1 / 60.f, 1 / 60.f, 1 / 60.f,
                                  0.5f, 0.02f, 0.125f,   0.3f,   1 / 60.f, 0.0001f,  0.7f};
  struct Case {
    const char* name;
    bool fromScheduler;  // started in the scheduler phase of the first step
    std::function<void(Node*, Kit&)> start;
  } cases[] = {
      {"delay then callback", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(k.wait(0.5f), k.note("fire"))));
       }},
      {"long wait beside a move", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(MoveBy::create(2.5f, Vec2(100, -40))));
         n->runAction(k.watch(Sequence::create(k.wait(2.0f), k.note("late"))));
       }},
      {"ends inside the tolerance", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(k.wait(0.3f), k.note("end"))));
       }},
      {"callback fires again", false,
       [](Node* n, Kit& k) { fireAgain(n, k, std::make_shared<int>(0)); }},
      {"delays, move, nested", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(
             k.wait(0.1f), k.watch(MoveBy::create(0.25f, Vec2(10, 5))),
             k.watch(Sequence::create(k.wait(0.05f), k.note("inner"), k.wait(0.12f))), k.wait(0.3f),
             k.note("end"))));
       }},
      {"zero-length parts", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(k.wait(0), k.note("a"), k.wait(0), k.wait(0.2f),
                                               k.note("b"), k.wait(0))));
       }},
      {"callback then delay", true,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(k.note("first"), k.wait(0.25f), k.note("second"),
                                               k.wait(0.4f), k.note("third"))));
       }},
      {"bezier then delay", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(
             k.watch(
                 BezierTo::create(0.3f, BezierConfig{Vec2(50, 60), Vec2(0, 100), Vec2(50, 100)})),
             k.wait(0.2f), k.note("landed"), k.watch(MoveTo::create(0.15f, Vec2(-3, 7))))));
       }},
      {"stops its own sequence", false,
       [](Node* n, Kit& k) {
         auto self = std::make_shared<Action*>(nullptr);
         *self = n->runAction(k.watch(Sequence::create(
             k.wait(0.15f), CallFuncN::create([self](Node* t) { t->stopAction(*self); }),
             k.note("never"))));
         n->runAction(k.watch(Sequence::create(k.wait(0.4f), k.note("sibling"))));
       }},
      {"stops a waiting sibling", true,
       [](Node* n, Kit& k) {
         Action* later = k.watch(Sequence::create(k.wait(1.0f), k.note("never")));
         n->runAction(k.watch(
             Sequence::create(k.wait(0.1f), k.note("stop"),
                              CallFuncN::create([later](Node* t) { t->stopAction(later); }))));
         n->runAction(later);
         n->runAction(k.watch(Sequence::create(k.wait(0.1f), k.note("after"))));
       }},
      {"remove self", false,
       [](Node* n, Kit& k) {
         n->runAction(k.watch(Sequence::create(k.wait(0.2f), k.note("leaving"),
                                               RemoveSelf::create(), k.note("never"))));
         n->runAction(k.watch(Sequence::create(k.wait(0.5f), k.note("never either"))));
       }},
      {"a callback reads a waiting sibling", false,
       [](Node* n, Kit& k) {
         auto* later = static_cast<ActionInterval*>(k.wait(0.6f));
         auto* before = static_cast<ActionInterval*>(k.wait(0.45f));
         n->runAction(k.watch(Sequence::create(before, k.note("before"))));
         auto read = [&k, later, before](const char* name) {
           return CallFunc::create([&k, later, before, name] {
             k.log(std::string(name) + " " + exactly(later->getElapsed()) + " " +
                   exactly(before->getElapsed()));
           });
         };
         n->runAction(
             k.watch(Sequence::create(k.wait(0.3f), read("mid"), k.wait(0.2f), read("end"))));
         n->runAction(k.watch(Sequence::create(later, k.note("later"))));
       }},
      {"two waits in step order", false,
       [](Node* n, Kit& k) {
         n->runAction(
             k.watch(Sequence::create(k.wait(0.2f), k.note("a"), k.wait(0.2f), k.note("c"))));
         n->runAction(
             k.watch(Sequence::create(k.wait(0.2f), k.note("b"), k.wait(0.21f), k.note("d"))));
       }},
  };
  for (const Case& c : cases) {
    Trace traces[2];
    for (int general = 0; general < 2; ++general) {
      Trace& trace = traces[general];
      std::vector<ActionInterval*> watched;
      size_t stepIndex = 0;
      Kit kit;
      kit.watched = &watched;
      if (general) {
        kit.delay = [](float d) -> FiniteTimeAction* { return GeneralDelay::make(d); };
      } else {
        kit.delay = [](float d) -> FiniteTimeAction* { return DelayTime::create(d); };
      }
      kit.log = [&trace, &stepIndex](const std::string& name) {
        trace.events.push_back(name + "@" + std::to_string(stepIndex));
      };
      Node* n = Node::create();
      n->retain();  // read after a RemoveSelf
      scene->addChild(n);
      if (c.fromScheduler) {
        scene->scheduleOnce([&c, n, &kit](float) { c.start(n, kit); }, 0, "start");
      } else {
        c.start(n, kit);
      }
      for (stepIndex = 0; stepIndex < dts.size(); ++stepIndex) {
        frames.step(dts[stepIndex]);
        trace.positions.push_back(bitsOf(n->getPositionX()));
        trace.positions.push_back(bitsOf(n->getPositionY()));
        trace.running.push_back(n->getNumberOfRunningActions());
        for (ActionInterval* a : watched) trace.elapsed.push_back(a->getElapsed());
      }
      n->stopAllActions();
      n->removeFromParent();
      n->release();
      for (ActionInterval* a : watched) a->release();
      EXPECT_FALSE(trace.events.empty()) << c.name;
    }
    EXPECT_EQ(traces[1].events, traces[0].events) << c.name;
    EXPECT_TRUE(traces[0] == traces[1]) << c.name;
  }
}

// Actions removed during a pass are released after it, node by node in phase
// order and each node's in start order, whatever order they were removed in
// (a release may free a callback's captures, whose destructors may run
// anything): the order a walk over every node would release them in.
TEST_F(ActionTest, ActionsRemovedInAPassAreReleasedAfterItInPhaseOrder) {
  struct Tell {
    std::vector<std::string>* log = nullptr;
    std::string name;
    ~Tell() { log->push_back(name); }
  };
  std::vector<std::string> released;
  auto held = [&released](const char* name) {
    auto tell = std::make_shared<Tell>();
    tell->log = &released;
    tell->name = name;
    return Sequence::create(DelayTime::create(10), CallFunc::create([tell] {}));
  };
  Node* stopper = Node::create();
  Node* a = Node::create();
  Node* b = Node::create();
  Node* c = Node::create();
  for (Node* n : {stopper, a, b, c}) scene->addChild(n);
  stopper->runAction(DelayTime::create(10));  // first in phase order
  Action* a1 = a->runAction(held("a1"));
  Action* a2 = a->runAction(held("a2"));
  Action* b1 = b->runAction(held("b1"));
  Action* c1 = c->runAction(held("c1"));
  frames.step();  // the frame pool lets go of them: the manager holds the last reference
  stopper->runAction(CallFunc::create([&] {
    c->stopAction(c1);
    a->stopAction(a2);
    b->stopAction(b1);
    a->stopAction(a1);
    EXPECT_TRUE(released.empty());  // not during the pass
  }));
  frames.step();
  EXPECT_EQ((std::vector<std::string>{"a1", "a2", "b1", "c1"}), released);
}

// A sequence of more parts than it keeps in place, reversed: the reversed
// parts in reverse order.
TEST_F(ActionTest, ReversedSequenceRunsReversedPartsBackwards) {
  std::vector<std::string> j;
  node->setPosition(20, 20);
  Sequence* forward = Sequence::create(MoveBy::create(0.1f, Vec2(10, 0)),
                                       CallFunc::create([&] { j.push_back("x"); }),
                                       MoveBy::create(0.2f, Vec2(0, 5)), DelayTime::create(0.1f));
  node->runAction(forward->reverse());
  frames.advance(0.2);  // the delay, then half of the move down
  EXPECT_TRUE(j.empty());
  EXPECT_EQ(20, node->getPositionX());
  EXPECT_NEAR(17.5, node->getPositionY(), 1e-3);
  frames.advance(0.3);
  EXPECT_EQ((std::vector<std::string>{"x"}), j);
  EXPECT_EQ(Vec2(10, 15), node->getPosition());
  EXPECT_EQ(0u, node->getNumberOfRunningActions());
}

}  // namespace
