#pragma once
// The Director: the running scene, the view sizes, and the frame loop.
//
// mainLoop(dt) runs one frame ("frame k" is its k-th call), on the main
// thread, in this order:
//  1. drains the run-on-main-thread queue (Scheduler::runOnMainThread), in
//     request order; work queued during the drain waits for the next frame;
//  2. lets a pending scene enter (onEnter, then onEnterTransitionDidFinish);
//  3. unless time is frozen (pause() or stopAnimation()), runs the scheduler
//     phase with dt × timeScale,
//  4. then the action phase with the same scaled dt;
//  5. runs the layouts still due (Node::runDueLayouts: lists filled or
//     emptied during the frame that nothing has read since);
//  6. drains the frame pool;
//  7. acts on end(): flushes the settings store, runs the scene's onExit and
//     cleanup, releases it and drains the pool; mainLoop then returns false
//     and later calls do nothing.
// Input is dispatched between frames (GLView's handle... calls).
//
// runWithScene may be called once; the scene enters at the start of the next
// frame, so getRunningScene() is null until then. There is no replace, push or
// pop. The time scale scales the scheduler's and the actions' dt, not the
// clocks.
//
// Fixed steps: while a FixedStepHold is out (a battle screen holds one),
// steps 3 and 4 run as whole steps of game time instead of once with the
// frame's scaled dt: the frame's scaled dt goes into a backlog, and every
// whole step it holds runs the scheduler phase and then the action phase
// with exactly the step (a step counts as held 1e-4 s early, so float frames
// of 1/60 land exactly); the remainder waits for the next frame. So the
// frame time and the time scale decide only how many steps a frame runs,
// never what a step does. Before every step after a frame's first the
// main-thread queue is drained, so work queued in one step runs before the
// next, as it would between two frames. A frame runs at most kMaxFrameSteps
// steps; the rest of a stalled frame's backlog is dropped. A frame of no
// time (dt 0) runs its phases once with dt 0, as without a hold.
//
// Main thread only, except end() (any thread).

#include <atomic>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {

class ActionManager;
class EventDispatcher;
class GLView;
class Scene;
class Scheduler;
class TextureCache;

class Director {
 public:
  enum class Projection { _2D, _3D, CUSTOM, DEFAULT };

  static Director* getInstance();
  // Ends the running scene (onExit, cleanup, release) and forgets the
  // instance with its scheduler, action manager and dispatcher (the engine
  // reset calls it).
  static void destroyInstance();

  // One frame; false once the Director has ended.
  bool mainLoop(float dt);

  void runWithScene(Scene* scene);
  Scene* getRunningScene() const { return runningScene_; }

  // The view; null until the application installs one. Sizes fall back to the
  // default frame size when there is none.
  GLView* getOpenGLView() const { return view_; }
  void setOpenGLView(GLView* view);
  Size getWinSize() const;
  Size getWinSizeInPixels() const { return getWinSize(); }
  Size getVisibleSize() const;
  Vec2 getVisibleOrigin() const;
  // The headless view has no separate screen space.
  Vec2 convertToGL(const Vec2& p) const { return p; }
  Vec2 convertToUI(const Vec2& p) const { return p; }

  // Stored only; the host's real-time loop reads the interval.
  void setAnimationInterval(double seconds) { animationInterval_ = seconds; }
  double getAnimationInterval() const { return animationInterval_; }
  void setDisplayStats(bool on) { displayStats_ = on; }
  bool isDisplayStats() const { return displayStats_; }
  void setProjection(Projection p) { projection_ = p; }
  Projection getProjection() const { return projection_; }

  // Both pairs freeze scheduler and action time; the main-thread queue,
  // input and the pool drain go on.
  void pause() { paused_ = true; }
  void resume() { paused_ = false; }
  bool isPaused() const { return paused_; }
  void stopAnimation() { animating_ = false; }
  void startAnimation() { animating_ = true; }
  bool isAnimating() const { return animating_; }

  // Any thread: the next frame ends the Director.
  void end() { endRequested_.store(true); }
  bool hasEnded() const { return ended_; }

  void setTimeScale(float scale) { timeScale_ = scale; }
  float getTimeScale() const { return timeScale_; }
  // The scaled dt of the last frame whose time ran (0 while frozen).
  float getDeltaTime() const { return deltaTime_; }
  unsigned long getTotalFrames() const { return frames_; }

  // ---- fixed steps (see above) ----------------------------------------------
  static constexpr int kMaxFrameSteps = 240;  // 4 s of game time in the battles' 1/60 s steps
  // Use FixedStepHold. Holds nest; every hold names the same step (seconds
  // of game time, > 0). The last release drops the backlog.
  void holdFixedStep(float step);
  void releaseFixedStep();
  // The step while a hold is out, else 0.
  float getFixedStep() const { return fixedHolds_ > 0 ? fixedStep_ : 0; }
  // Steps run since the Director was made (frames without a hold not counted).
  unsigned long getTotalSteps() const { return steps_; }
  // Bumped by destroyInstance: a hold made before it releases nothing after.
  static unsigned long generation();

  Scheduler* getScheduler() const { return scheduler_; }
  ActionManager* getActionManager() const { return actionManager_; }
  EventDispatcher* getEventDispatcher() const { return eventDispatcher_; }
  // The process-wide texture cache (TextureCache::getInstance()).
  TextureCache* getTextureCache() const;

 private:
  Director();
  ~Director();
  void shutDownScene();

  Scheduler* scheduler_;
  ActionManager* actionManager_;
  EventDispatcher* eventDispatcher_;
  GLView* view_ = nullptr;
  Scene* runningScene_ = nullptr;
  Scene* nextScene_ = nullptr;
  bool sceneEverRun_ = false;

  double animationInterval_ = 1.0 / 60;
  bool displayStats_ = false;
  Projection projection_ = Projection::DEFAULT;
  bool paused_ = false;
  bool animating_ = true;
  std::atomic<bool> endRequested_{false};
  bool ended_ = false;
  float timeScale_ = 1;
  float deltaTime_ = 0;
  unsigned long frames_ = 0;
  int fixedHolds_ = 0;
  float fixedStep_ = 0;
  double backlog_ = 0;
  unsigned long steps_ = 0;
};

// While it lives, the Director runs time in fixed steps of `step` seconds of
// game time (a member of every screen that runs the battle simulation).
// Main thread only.
class FixedStepHold {
 public:
  explicit FixedStepHold(float step);
  ~FixedStepHold();
  FixedStepHold(const FixedStepHold&) = delete;
  FixedStepHold& operator=(const FixedStepHold&) = delete;

 private:
  unsigned long generation_;
};

}  // namespace engine
