/*
 * Drives the engine one frame at a time and compares what callbacks recorded with the exact
 * sequence expected. Scenes, timers, actions and queued functions append to local journals, so a
 * missing, extra or misplaced call shows up as a different list. Cases built on DirectorTest move
 * time through the fixture's `frames`, because a scene or function handed to the director takes
 * effect in a later step, not at the call.
 */
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Application.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"

namespace {

using engine::Director;
using engine::Scene;
using engine::Vec2;

// The journal is borrowed, and the destructor writes to it as well, so the vector must outlive the
// scene, or the engine must be reset before the vector goes.
struct JournalScene : Scene {
  static JournalScene* create(std::vector<std::string>* j) {
    auto* s = new JournalScene();
    s->journal = j;
    s->init();
    s->autorelease();
    return s;
  }
  void onEnter() override {
    Scene::onEnter();
    journal->push_back("enter");
  }
  void onEnterTransitionDidFinish() override {
    Scene::onEnterTransitionDidFinish();
    journal->push_back("enterFinished");
  }
  void onExit() override {
    journal->push_back("exit");
    Scene::onExit();
  }
  void cleanup() override {
    journal->push_back("cleanup");
    Scene::cleanup();
  }
  ~JournalScene() override { journal->push_back("~scene"); }
  std::vector<std::string>* journal;
};

class DirectorTest : public testsupport::EngineTest {};

TEST_F(DirectorTest, SceneEntersAtTheNextFrameAndEndTearsItDown) {
  std::vector<std::string> journal;
  auto* director = Director::getInstance();
  auto* scene = JournalScene::create(&journal);
  director->runWithScene(scene);
  // runWithScene leaves the scene waiting; it becomes the running one, and gets its enter calls,
  // in the next step.
  EXPECT_EQ(nullptr, director->getRunningScene());
  EXPECT_TRUE(journal.empty());
  EXPECT_TRUE(frames.step());
  EXPECT_EQ(scene, director->getRunningScene());
  EXPECT_EQ((std::vector<std::string>{"enter", "enterFinished"}), journal);
  EXPECT_TRUE(scene->isRunning());

  // end() is called on a second thread that is joined at once, so the request is complete before
  // the next step, by whose end the scene must have exited, been cleaned up and been destroyed.
  std::thread([director] { director->end(); }).join();
  EXPECT_FALSE(frames.step());
  EXPECT_EQ((std::vector<std::string>{"enter", "enterFinished", "exit", "cleanup", "~scene"}),
            journal);
  EXPECT_EQ(nullptr, director->getRunningScene());
  EXPECT_TRUE(director->hasEnded());
  EXPECT_FALSE(frames.step());  // later calls do nothing
}

TEST_F(DirectorTest, FrameOrderQueueSceneSchedulerActionsPool) {
  std::vector<std::string> order;
  auto* director = Director::getInstance();
  auto* scene = JournalScene::create(&order);
  director->runWithScene(scene);
  // Queued after runWithScene but expected first: the step drains the main thread queue before it
  // enters a waiting scene.
  director->getScheduler()->runOnMainThread([&] { order.push_back("queue"); });
  frames.step();
  EXPECT_EQ((std::vector<std::string>{"queue", "enter", "enterFinished"}), order);
  order.clear();
  scene->schedule([&](float) { order.push_back("timer"); }, "t");
  scene->runAction(engine::RepeatForever::create(engine::Sequence::create(
      engine::CallFunc::create([&] { order.push_back("action"); }), engine::DelayTime::create(0))));
  director->getScheduler()->runOnMainThread([&] { order.push_back("queue"); });
  frames.step();
  EXPECT_EQ((std::vector<std::string>{"queue", "timer", "action"}), order);
  testsupport::EngineEnvironment::resetEngine();  // the scene journals into `order`
}

TEST_F(DirectorTest, PauseAndStopAnimationFreezeTimeButNotQueueOrPool) {
  auto* director = Director::getInstance();
  Scene* scene = env.runScene();
  int ticks = 0, queued = 0;
  scene->schedule([&](float) { ++ticks; }, "tick");
  for (int mode = 0; mode < 2; ++mode) {
    if (mode == 0)
      director->pause();
    else
      director->stopAnimation();
    EXPECT_TRUE(director->isPaused() || !director->isAnimating());
    director->getScheduler()->runOnMainThread([&] { ++queued; });
    engine::Node::create();  // autoreleased: must still die this frame
    // Counted after the node is created, so the node is included and the step must bring the count
    // down by exactly one.
    long live = engine::Ref::liveCount();
    frames.step();
    EXPECT_EQ(live - 1, engine::Ref::liveCount());
    if (mode == 0)
      director->resume();
    else
      director->startAnimation();
  }
  // Two frozen frames, one per mode, give no tick but run both queued functions; the unfrozen step
  // below gives the first tick.
  EXPECT_EQ(0, ticks);
  EXPECT_EQ(2, queued);
  frames.step();
  EXPECT_EQ(1, ticks);
}

TEST_F(DirectorTest, TimeScaleScalesSchedulerAndActionTime) {
  auto* director = Director::getInstance();
  Scene* scene = env.runScene();
  director->setTimeScale(2);
  float seen = 0;
  scene->scheduleUpdate();
  scene->schedule([&](float dt) { seen = dt; }, "t");
  auto* node = engine::Node::create();
  scene->addChild(node);
  node->runAction(engine::MoveBy::create(1, Vec2(100, 0)));
  frames.advance(0.25);  // 15 frames at double speed: half the move
  EXPECT_FLOAT_EQ(2.0f / 60, seen);
  EXPECT_NEAR(50, node->getPositionX(), 1e-3);
  frames.advance(0.25);
  EXPECT_FLOAT_EQ(100, node->getPositionX());
}

TEST(DesignResolutionTest, PoliciesGiveWinVisibleSizeAndOrigin) {
  testsupport::EngineEnvironment env;
  // NO_BORDER scales by the larger frame/design ratio, FIXED_HEIGHT by the height ratio. For a
  // 1280x720 frame and a 960x640 design, NO_BORDER takes max(1.333, 1.125): 720 / 1.333 leaves 540
  // of 640 units visible, and the origin is half of the hidden 100, so 50. FIXED_HEIGHT takes
  // 1.125 and widens the design to 1280 / 1.125 = 1137.78.
  struct Case {
    engine::Size frame;
    engine::Size design;
    engine::ResolutionPolicy policy;
    engine::Size win, visible;
    Vec2 origin;
  } cases[] = {
      {{960, 640},
       {961, 640},
       engine::ResolutionPolicy::NO_BORDER,
       {961, 640},
       {960, 640},
       {0.5f, 0}},
      {{1280, 720},
       {960, 640},
       engine::ResolutionPolicy::FIXED_HEIGHT,
       {1137.7778f, 640},
       {1137.7778f, 640},
       {0, 0}},
      {{1280, 720},
       {960, 640},
       engine::ResolutionPolicy::NO_BORDER,
       {960, 640},
       {960, 540},
       {0, 50}},
  };
  for (const Case& c : cases) {
    auto* view = engine::GLView::create("t");
    view->setFrameSize(c.frame.width, c.frame.height);
    Director::getInstance()->setOpenGLView(view);
    EXPECT_EQ(c.frame, Director::getInstance()->getWinSize());  // before any design call
    view->setDesignResolutionSize(c.design.width, c.design.height, c.policy);
    auto* d = Director::getInstance();
    EXPECT_NEAR(c.win.width, d->getWinSize().width, 1e-3);
    EXPECT_NEAR(c.win.height, d->getWinSize().height, 1e-3);
    EXPECT_NEAR(c.visible.width, d->getVisibleSize().width, 1e-3);
    EXPECT_NEAR(c.visible.height, d->getVisibleSize().height, 1e-3);
    EXPECT_NEAR(c.origin.x, d->getVisibleOrigin().x, 1e-3);
    EXPECT_NEAR(c.origin.y, d->getVisibleOrigin().y, 1e-3);
  }
}

struct App : engine::Application {
  bool applicationDidFinishLaunching() override {
    journal.push_back("launch");
    return true;
  }
  void applicationDidEnterBackground() override { journal.push_back("background"); }
  void applicationWillEnterForeground() override { journal.push_back("foreground"); }
  void initGLContextAttrs() override {
    journal.push_back("attrs");
    engine::GLContextAttrs a;
    a.depthBits = 24;
    setGLContextAttrs(a);
  }
  std::vector<std::string> journal;
};

TEST_F(DirectorTest, ApplicationHooksEventsAndURLRecorder) {
  App app;
  EXPECT_EQ(&app, engine::Application::getInstance());
  auto* dispatcher = Director::getInstance()->getEventDispatcher();
  dispatcher->addCustomEventListener("app_background",
                                     [&](engine::EventCustom*) { app.journal.push_back("ev-bg"); });
  dispatcher->addCustomEventListener("app_foreground",
                                     [&](engine::EventCustom*) { app.journal.push_back("ev-fg"); });
  EXPECT_TRUE(app.launch());
  app.enterBackground();
  app.enterForeground();
  // The hook comes before the event of the same change, and the context attributes are set before
  // the launch hook runs.
  EXPECT_EQ(
      (std::vector<std::string>{"attrs", "launch", "background", "ev-bg", "foreground", "ev-fg"}),
      app.journal);
  EXPECT_TRUE(engine::Application::hasGLContextAttrs());
  EXPECT_TRUE(app.openURL("http://example.invalid/pay"));
  EXPECT_EQ(std::vector<std::string>{"http://example.invalid/pay"},
            engine::Application::openedURLs());
}

}  // namespace

namespace {

TEST(EngineResetLeakTest, EveryRefGoesWithTheEngineReset) {
  // Drops what earlier tests left, so that the baseline does not include objects which the reset
  // below would also free.
  testsupport::EngineEnvironment::resetEngine();
  const long start = engine::Ref::liveCount();
  {
    testsupport::EngineEnvironment env;
    Scene* scene = env.runScene();
    // Each node is tied to a parent, a running action, a timer and a user object, so a link that
    // the reset fails to undo leaves the count too high.
    for (int i = 0; i < 20; ++i) {
      auto* n = engine::Node::create();
      scene->addChild(n);
      n->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 90)));
      n->schedule([](float) {}, 0.1f, "t");
      n->setUserObject(engine::Node::create());
    }
    engine::Node::create();  // only in the pool
    testsupport::FrameStepper().stepFrames(3);
    // Shows that objects were really alive; otherwise the final equality would prove nothing.
    EXPECT_GT(engine::Ref::liveCount(), start);
  }
  EXPECT_EQ(start, engine::Ref::liveCount());
}

}  // namespace

namespace {

// What a 0.05 s timer sees of a move, call by call, over 3.2 s of game time
// (a whole number of every row's rounds of frames).
struct StepJournal {
  std::vector<float> dts;
  std::vector<float> xs;
  int queuedRan = 0;
  std::vector<int> queuedAtCall;  // calls seen when the queued work ran
};

// Runs a 2 s move under a 0.05 s fixed step, feeding `times` in a cycle until 3.2 s of scaled time
// have passed. Each call uses a new node and removes it at the end, so runs can follow each other
// in one scene.
StepJournal journalOf(Scene* scene, testsupport::FrameStepper& frames,
                      const std::vector<float>& times, float speed) {
  StepJournal j;
  const engine::FixedStepHold hold(0.05f);
  Director::getInstance()->setTimeScale(speed);
  auto* node = engine::Node::create();
  scene->addChild(node);
  node->runAction(engine::MoveBy::create(2, Vec2(200, 0)));
  node->schedule(
      [&](float dt) {
        j.dts.push_back(dt);
        j.xs.push_back(node->getPositionX());
        // Work handed to the main thread in a step runs before the next step.
        Director::getInstance()->getScheduler()->runOnMainThread([&j] {
          ++j.queuedRan;
          j.queuedAtCall.push_back(static_cast<int>(j.dts.size()));
        });
      },
      0.05f, "tick");
  double game = 0;
  // Frame times are floats: 0.02, 0.07, 0.03 and 0.08 add up to slightly less than 0.2, so sixteen
  // rounds end just under 3.2. The margin of 1e-6 stops the loop there instead of running one more
  // frame.
  for (size_t i = 0; game < 3.2 - 1e-6; ++i) {
    const float dt = times[i % times.size()];
    frames.step(dt);
    game += static_cast<double>(dt) * speed;
  }
  node->removeFromParent();
  // The last step's queued function has no next step to run it and holds a reference to `j`, so it
  // has to run before `j` leaves this function.
  Director::getInstance()->getScheduler()->drainMainThreadQueue();
  Director::getInstance()->setTimeScale(1);
  return j;
}

}  // namespace

TEST_F(DirectorTest, UnderAFixedStepTheFrameTimeAndTheSpeedChangeNothingButTheStepsPerFrame) {
  struct Row {
    const char* what;
    std::vector<float> times;
    float speed;
  };
  // The rows differ in steps per frame. At speed 1 the uneven frames reach 0.02, 0.09, 0.12 and
  // 0.20 s, which gives 0, 1, 1 and 2 steps; at speed 4 a 0.05 s frame is 0.2 s of game time, so 4
  // steps.
  const Row rows[] = {
      {"0.05 s frames", {0.05f}, 1},
      {"1/60 s frames", {1.0f / 60}, 1},
      {"uneven frames", {0.02f, 0.07f, 0.03f, 0.08f}, 1},
      {"1/60 s frames at speed 2", {1.0f / 60}, 2},
      {"0.05 s frames at speed 4", {0.05f}, 4},
      {"uneven frames at speed 4", {0.02f, 0.07f, 0.03f, 0.08f}, 4},
  };
  Scene* scene = env.runScene();
  const StepJournal first = journalOf(scene, frames, rows[0].times, rows[0].speed);
  ASSERT_EQ(first.dts.size(), 64u) << "3.2 s of 0.05 s steps";
  for (float dt : first.dts) EXPECT_FLOAT_EQ(dt, 0.05f);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    const StepJournal j = journalOf(scene, frames, row.times, row.speed);
    // Compared as exact floats: equal steps must produce identical values, not just close ones.
    // The first row runs again too, which checks that a run is repeatable.
    EXPECT_EQ(j.dts, first.dts);
    EXPECT_EQ(j.xs, first.xs);
    // Item k was queued by call k + 1 and must see exactly that many calls. If the queue waited
    // for the end of a four-step frame, the first item would see 4 rather than 1.
    for (size_t k = 0; k < j.queuedAtCall.size(); ++k) {
      EXPECT_EQ(j.queuedAtCall[k], static_cast<int>(k) + 1) << "ran before the next step";
    }
  }
}

TEST_F(DirectorTest, AFixedStepCarriesTheRemainderCapsAStalledFrameAndEndsWithItsLastHold) {
  auto* director = Director::getInstance();
  Scene* scene = env.runScene();
  int calls = 0;
  scene->schedule([&](float) { ++calls; }, "each");
  {
    const engine::FixedStepHold outer(0.05f);
    {
      const engine::FixedStepHold inner(0.05f);
      EXPECT_FLOAT_EQ(director->getFixedStep(), 0.05f);
      frames.step(0.03f);
      EXPECT_EQ(calls, 0) << "0.03 s holds no step";
      frames.step(0.03f);
      EXPECT_EQ(calls, 1) << "0.06 s hold one, 0.01 s carried";
      // The 0.01 s carried over plus 0.04 s make one full step, so the total goes to 2.
      frames.step(0.04f);
      EXPECT_EQ(calls, 2);
    }
    EXPECT_FLOAT_EQ(director->getFixedStep(), 0.05f) << "the outer hold still steps";
    calls = 0;
    // Without a cap this frame would hold 100 / 0.05 = 2000 steps.
    frames.step(100.0f);
    EXPECT_EQ(calls, engine::Director::kMaxFrameSteps) << "a stalled frame is bounded";
    calls = 0;
    frames.step(0.05f);
    EXPECT_EQ(calls, 1) << "the rest of the stall was dropped";
  }
  EXPECT_FLOAT_EQ(director->getFixedStep(), 0);
  calls = 0;
  // Under a 0.05 s hold this frame would make 4 calls, so a single one shows that stepping is off.
  frames.step(0.2f);
  EXPECT_EQ(calls, 1) << "without a hold: one pass a frame";
}
