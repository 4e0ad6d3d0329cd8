#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Scheduler.h"

namespace {

using engine::Ref;
using engine::Scheduler;

constexpr float kStep = 1.0f / 60;

struct Target : Ref {
  void tick(float dt) {
    ++ticks;
    lastDt = dt;
  }
  void update(float dt) { updates.push_back(dt); }
  int ticks = 0;
  float lastDt = 0;
  std::vector<float> updates;
};

class SchedulerTest : public ::testing::Test {
 protected:
  // Frames in which `fn` ran, out of `frames` steps.
  std::vector<int> stepAndRecord(int frames, const std::function<int()>& count, float dt = kStep) {
    std::vector<int> firing;
    int before = count();
    for (int f = 1; f <= frames; ++f) {
      scheduler.update(dt);
      int now = count();
      for (int k = before; k < now; ++k) firing.push_back(f);
      before = now;
    }
    return firing;
  }
  Scheduler scheduler;
};

TEST_F(SchedulerTest, FirstCallAfterDelayOrIntervalAndRepeatCount) {
  struct Case {
    float interval;
    unsigned int repeat;
    float delay;
    std::vector<int> frames;  // frames (1-based) with a call, within 100 frames
  } cases[] = {
      {0.5f, 0, 0, {30}},          // "0.5 s later" at 1/60 is frame 30
      {0.5f, 2, 0, {30, 60, 90}},  // repeat 2: three calls
      {0.25f, 1, 1.0f, {60, 75}},  // delay first, then the interval
      {0, 2, 0, {1, 2, 3}},        // interval 0: every frame, never at once
      {0.3f, 0, 0, {18}},          // 18 float steps finish 0.3 s
      {0, 0, 0.1f, {6}},           // scheduleOnce(0.1)
  };
  for (const Case& c : cases) {
    Target t;
    scheduler.schedule(engine_schedule_selector(Target::tick), &t, c.interval, c.repeat, c.delay,
                       false);
    EXPECT_EQ(c.frames, stepAndRecord(100, [&] { return t.ticks; }))
        << "interval " << c.interval << " repeat " << c.repeat << " delay " << c.delay;
    EXPECT_FALSE(scheduler.isScheduled(engine_schedule_selector(Target::tick), &t));
  }
}

TEST_F(SchedulerTest, CallbackGetsTimeSinceItsPreviousCallAndStallsDropBacklog) {
  Target t;
  scheduler.schedule(engine_schedule_selector(Target::tick), &t, 1.0f, false);
  scheduler.update(0.6f);
  scheduler.update(0.6f);
  EXPECT_EQ(1, t.ticks);
  EXPECT_FLOAT_EQ(1.2f, t.lastDt);
  scheduler.update(5.0f);  // a stall: one call, the backlog is dropped
  EXPECT_EQ(2, t.ticks);
  EXPECT_FLOAT_EQ(5.0f, t.lastDt);
  scheduler.update(0.9f);
  EXPECT_EQ(2, t.ticks);
  scheduler.update(0.1f);
  EXPECT_EQ(3, t.ticks);
}

TEST_F(SchedulerTest, RescheduleKeepsRepeatingPhaseAndRestartsOneShot) {
  Target repeating;
  int oneShot = 0;
  scheduler.schedule(engine_schedule_selector(Target::tick), &repeating, 1.0f, false);
  scheduler.scheduleOnce([&](float) { ++oneShot; }, &repeating, 1.0f, "hold");
  for (int i = 0; i < 9; ++i) {
    scheduler.update(0.1f);
    // Frequent re-arming: the repeating timer is not starved, the one-shot restarts.
    scheduler.schedule(engine_schedule_selector(Target::tick), &repeating, 1.0f, false);
    scheduler.scheduleOnce([&](float) { ++oneShot; }, &repeating, 1.0f, "hold");
  }
  scheduler.update(0.1f);
  EXPECT_EQ(1, repeating.ticks);
  EXPECT_EQ(0, oneShot);
  EXPECT_EQ(2u, scheduler.timerCount());
  for (int i = 0; i < 10; ++i) scheduler.update(0.1f);
  EXPECT_EQ(1, oneShot);
}

TEST_F(SchedulerTest, OrderUpdatesByPriorityThenTimersInFirstScheduledOrder) {
  std::vector<std::string> order;
  Target a, b, c;
  scheduler.schedule([&](float) { order.push_back("timer-b"); }, &b, 0, false, "k");
  scheduler.schedule([&](float) { order.push_back("timer-a"); }, &a, 0, false, "k");
  scheduler.scheduleUpdate([&](float) { order.push_back("update-c5"); }, &c, 5, false);
  scheduler.scheduleUpdate([&](float) { order.push_back("update-a0"); }, &a, 0, false);
  scheduler.scheduleUpdate([&](float) { order.push_back("update-b0"); }, &b, 0, false);
  // A re-schedule keeps its place.
  scheduler.schedule([&](float) { order.push_back("timer-b"); }, &b, 0, false, "k");
  scheduler.update(kStep);
  EXPECT_EQ((std::vector<std::string>{"update-a0", "update-b0", "update-c5", "timer-b", "timer-a"}),
            order);
}

TEST_F(SchedulerTest, EntriesAddedDuringThePhaseWaitAndRemovedOnesNeverRun) {
  Target a, b;
  int added = 0, removedCalls = 0, selfCalls = 0;
  scheduler.schedule(
      [&](float) {
        scheduler.schedule([&](float) { ++added; }, &a, 0, false, "added");
        scheduler.unschedule("victim", &b);
      },
      &a, 0, false, "adder");
  scheduler.schedule([&](float) { ++removedCalls; }, &b, 0, false, "victim");
  scheduler.schedule(
      [&](float) {
        ++selfCalls;
        scheduler.unscheduleAllForTarget(&b);  // from inside its own callback
      },
      &b, 0, false, "self");
  scheduler.update(kStep);
  EXPECT_EQ(0, added);
  EXPECT_EQ(0, removedCalls);
  EXPECT_EQ(1, selfCalls);
  scheduler.update(kStep);
  EXPECT_EQ(1, added);
  EXPECT_EQ(1, selfCalls);  // removed with the rest of b from inside its own call
  scheduler.unscheduleAllForTarget(&a);
  EXPECT_EQ(0u, scheduler.timerCount());
}

TEST_F(SchedulerTest, UnschedulingItselfInsideTheCallbackFinishesTheCall) {
  Target a;
  int calls = 0;
  scheduler.schedule(
      [&](float) {
        scheduler.unschedule("me", &a);
        ++calls;  // still safe: storage is freed after the phase
      },
      &a, 0, false, "me");
  scheduler.update(kStep);
  scheduler.update(kStep);
  EXPECT_EQ(1, calls);
}

TEST_F(SchedulerTest, ReArmingFromInsideTheCallbackKeepsTheRunningFunctionAlive) {
  Target a;
  std::vector<std::string> seen;
  auto first = std::make_shared<std::string>("first");
  scheduler.schedule(
      [&, first](float) {
        auto second = std::make_shared<std::string>("second");
        // Replaces this very function while it runs; its captures must live on.
        scheduler.schedule([&, second](float) { seen.push_back(*second); }, &a, 0, false, "rep");
        seen.push_back(*first);
      },
      &a, 0, false, "rep");
  first.reset();
  scheduler.update(0.1f);
  scheduler.update(0.1f);
  EXPECT_EQ((std::vector<std::string>{"first", "second"}), seen);
  EXPECT_EQ(1u, scheduler.timerCount());
}

TEST_F(SchedulerTest, PausedTargetsSkipAndDoNotCountTime) {
  Target t;
  scheduler.schedule(engine_schedule_selector(Target::tick), &t, 0.5f, 0, 0, true);
  EXPECT_TRUE(scheduler.isTargetPaused(&t));
  for (int i = 0; i < 100; ++i) scheduler.update(kStep);
  EXPECT_EQ(0, t.ticks);
  scheduler.resumeTarget(&t);
  EXPECT_EQ(std::vector<int>{30}, stepAndRecord(60, [&] { return t.ticks; }));
  scheduler.scheduleUpdate(&t, 0, false);
  scheduler.pauseTarget(&t);
  scheduler.update(kStep);
  EXPECT_TRUE(t.updates.empty());
  scheduler.resumeTarget(&t);
  scheduler.update(0.25f);
  EXPECT_EQ(std::vector<float>{0.25f}, t.updates);
}

// The frame loop reads a copy of its target's pause flag kept in each timer
// and update; these cases change the flag in the ways that copy must follow.
TEST_F(SchedulerTest, PauseChangesFromInsideAPassTakeEffectForEntriesStillToRun) {
  Target a, b;
  std::vector<std::string> order;
  bool pauseB = false;
  // a's update and timer run before b's: each sets b's state just in time.
  scheduler.scheduleUpdate(
      [&](float) {
        order.push_back("update-a");
        if (pauseB)
          scheduler.pauseTarget(&b);
        else
          scheduler.resumeTarget(&b);
      },
      &a, 0, false);
  scheduler.scheduleUpdate([&](float) { order.push_back("update-b"); }, &b, 1, false);
  scheduler.schedule([&](float) { order.push_back("timer-a"); }, &a, 0, false, "k");
  scheduler.schedule([&](float dt) { order.push_back("timer-b " + std::to_string(dt)); }, &b,
                     0, false, "k");
  scheduler.update(0.25f);
  pauseB = true;
  scheduler.update(0.25f);
  scheduler.update(0.25f);
  pauseB = false;
  scheduler.update(0.25f);
  EXPECT_EQ((std::vector<std::string>{"update-a", "update-b", "timer-a", "timer-b 0.250000",
                                      "update-a", "timer-a", "update-a", "timer-a", "update-a",
                                      "update-b", "timer-a", "timer-b 0.250000"}),
            order);

  // A timer pausing, then resuming, its own target and the one after it.
  order.clear();
  scheduler.unscheduleAll();
  scheduler.schedule(
      [&](float) {
        order.push_back("timer-a");
        scheduler.pauseTarget(&a);
        scheduler.pauseTarget(&b);
      },
      &a, 0, false, "pause");
  scheduler.schedule([&](float) { order.push_back("timer-b"); }, &b, 0, false, "k");
  scheduler.update(0.25f);
  scheduler.update(0.25f);
  EXPECT_EQ(std::vector<std::string>{"timer-a"}, order);
  EXPECT_TRUE(scheduler.isTargetPaused(&a));
  EXPECT_TRUE(scheduler.isTargetPaused(&b));
}

TEST_F(SchedulerTest, NewEntryOfAPausedTargetStaysPausedUntilResumed) {
  struct Case {
    const char* name;
    bool duringPass;  // the timer and the pause happen inside another timer's callback
    bool pauseFirst;  // the target is paused before the timer joins it
  } cases[] = {
      {"paused, then a timer added", false, true},
      {"a timer added, then paused", false, false},
      {"both inside a pass, pause first", true, true},
      {"both inside a pass, timer first", true, false},
  };
  for (const Case& c : cases) {
    Target host, t;
    scheduler.scheduleUpdate(&t, 0, false);  // gives t an entry to pause
    auto addAndPause = [&] {
      if (c.pauseFirst) scheduler.pauseTarget(&t);
      scheduler.schedule(engine_schedule_selector(Target::tick), &t, 0, false);
      if (!c.pauseFirst) scheduler.pauseTarget(&t);
    };
    if (c.duringPass) {
      scheduler.scheduleOnce([&](float) { addAndPause(); }, &host, 0, "add");
    } else {
      addAndPause();
    }
    for (int i = 0; i < 5; ++i) scheduler.update(kStep);
    EXPECT_EQ(0, t.ticks) << c.name;
    EXPECT_TRUE(t.updates.size() <= 1u) << c.name;  // at most the frame before the pause
    size_t updatesBefore = t.updates.size();
    scheduler.resumeTarget(&t);
    scheduler.update(kStep);
    EXPECT_EQ(1, t.ticks) << c.name;
    EXPECT_EQ(updatesBefore + 1, t.updates.size()) << c.name;
    EXPECT_EQ(kStep, t.lastDt) << c.name;  // the paused frames did not count
    scheduler.unscheduleAll();
  }
}

// A plain twin of one timer: the documented rule written out directly.
struct PlainTimer {
  PlainTimer(float interval, unsigned int repeat, float delay)
      : interval(interval), repeat(repeat), due(delay > 0 ? delay : std::max(0.0f, interval)) {}
  // The elapsed time handed over if the timer is called in a frame of `dt`.
  bool step(float dt, float* elapsed) {
    if (done) return false;
    time += dt;
    sinceLast += dt;
    if (time < due - 1e-4) return false;
    *elapsed = static_cast<float>(sinceLast);
    sinceLast = 0;
    if (repeat != Scheduler::REPEAT_FOREVER && ++calls > repeat) {
      done = true;
      return true;
    }
    due += std::max(0.0f, interval);
    if (time >= due - 1e-4) due = time + std::max(0.0f, interval);
    return true;
  }
  float interval;
  unsigned int repeat;
  double due;
  double time = 0;
  double sinceLast = 0;
  unsigned int calls = 0;
  bool done = false;
};

TEST_F(SchedulerTest, TimersMatchAPlainTwinThroughIrregularFramesAndPauses) {
  struct Case {
    float interval;
    unsigned int repeat;
    float delay;
  } cases[] = {
      {0.05f, Scheduler::REPEAT_FOREVER, 0}, {0.3f, 4, 0},   {0, Scheduler::REPEAT_FOREVER, 0},
      {0.1f, Scheduler::REPEAT_FOREVER, 0.7f}, {0, 0, 0.45f}, {-1.0f, 3, 0},
  };
  const int n = static_cast<int>(sizeof(cases) / sizeof(cases[0]));
  std::vector<std::unique_ptr<Target>> targets;
  std::vector<PlainTimer> twins;
  std::vector<std::vector<float>> got(n), want(n);
  Target driver;
  unsigned int rng = 12345;
  auto next = [&rng] { return (rng = rng * 1103515245u + 12345u) >> 16; };
  // Scheduled first, so it runs before every timer of the pass: it pauses and
  // resumes the timers' targets at random, as a battle's own timers do.
  scheduler.schedule(
      [&](float) {
        for (auto& t : targets) {
          if (next() % 5 != 0) continue;
          if (scheduler.isTargetPaused(t.get()))
            scheduler.resumeTarget(t.get());
          else
            scheduler.pauseTarget(t.get());
        }
      },
      &driver, 0, false, "driver");
  for (int i = 0; i < n; ++i) {
    targets.push_back(std::make_unique<Target>());
    twins.emplace_back(cases[i].interval, cases[i].repeat, cases[i].delay);
    scheduler.schedule([&got, i](float dt) { got[i].push_back(dt); }, targets[i].get(),
                       cases[i].interval, cases[i].repeat, cases[i].delay, false, "t");
  }
  const float steps[] = {kStep, kStep, kStep, 0.05f, 0.0f, 0.013f, 0.4f, kStep, 1.7f, 0.02f};
  for (int frame = 0; frame < 600; ++frame) {
    const float dt = steps[next() % 10];
    scheduler.update(dt);
    // The twins see the pause states the driver left for this frame.
    for (int i = 0; i < n; ++i) {
      float elapsed = 0;
      if (!scheduler.isTargetPaused(targets[i].get()) && twins[i].step(dt, &elapsed))
        want[i].push_back(elapsed);
    }
  }
  for (int i = 0; i < n; ++i) {
    EXPECT_FALSE(want[i].empty()) << "case " << i;
    EXPECT_EQ(want[i], got[i]) << "case " << i;  // exact floats, in the same frames' order
  }
}

TEST_F(SchedulerTest, DestroyingATargetRemovesItsEntries) {
  auto* t = new Target();
  scheduler.schedule(engine_schedule_selector(Target::tick), t, 0, false);
  scheduler.scheduleUpdate(t, 0, false);
  EXPECT_EQ(1u, scheduler.timerCount());
  t->release();
  EXPECT_EQ(0u, scheduler.timerCount());
  EXPECT_EQ(0u, scheduler.updateCount());
  scheduler.update(kStep);  // nothing calls into the dead object
}

TEST_F(SchedulerTest, MainThreadQueueRunsInOrderAndLaterItemsWait) {
  std::vector<int> ran;
  std::thread worker([&] {
    for (int i = 0; i < 3; ++i) scheduler.runOnMainThread([&ran, i] { ran.push_back(i); });
  });
  worker.join();
  scheduler.runOnMainThread([&] {
    ran.push_back(3);
    scheduler.runOnMainThread([&] { ran.push_back(4); });
  });
  scheduler.drainMainThreadQueue();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3}), ran);
  EXPECT_EQ(1u, scheduler.pendingMainThreadCount());
  scheduler.drainMainThreadQueue();
  EXPECT_EQ((std::vector<int>{0, 1, 2, 3, 4}), ran);
}

}  // namespace
