#include "engine/core/Director.h"

#include <cassert>

#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/UserDefault.h"

namespace engine {
namespace {
Director* g_director = nullptr;
unsigned long g_generation = 0;
// A step counts as held this early, so float frames of 1/60 land exactly.
constexpr double kStepTolerance = 1e-4;
}  // namespace

unsigned long Director::generation() { return g_generation; }

void Director::holdFixedStep(float step) {
  assert(step > 0);
  assert(fixedHolds_ == 0 || step == fixedStep_);
  if (fixedHolds_++ == 0) backlog_ = 0;
  fixedStep_ = step;
}

void Director::releaseFixedStep() {
  if (fixedHolds_ == 0) return;
  if (--fixedHolds_ == 0) backlog_ = 0;
}

FixedStepHold::FixedStepHold(float step) : generation_(Director::generation()) {
  Director::getInstance()->holdFixedStep(step);
}

FixedStepHold::~FixedStepHold() {
  if (generation_ == Director::generation()) Director::getInstance()->releaseFixedStep();
}

Director* Director::getInstance() {
  if (!g_director) {
    g_director = new Director();
    EngineReset::registerHook(
        "Director", [] { Director::destroyInstance(); }, EngineReset::kOrderDirector);
  }
  return g_director;
}

void Director::destroyInstance() {
  if (!g_director) return;
  Director* d = g_director;
  d->shutDownScene();
  // Nodes may still exist (in the pool, or leaked): they keep these managers
  // alive by their own references, orphaned from any Director.
  g_director = nullptr;
  ++g_generation;
  delete d;
}

Director::Director()
    : scheduler_(new Scheduler()),
      actionManager_(new ActionManager()),
      eventDispatcher_(new EventDispatcher()) {}

Director::~Director() {
  if (view_) view_->release();
  eventDispatcher_->removeAllEventListeners();
  actionManager_->removeAllActions();
  scheduler_->unscheduleAll();
  eventDispatcher_->release();
  actionManager_->release();
  scheduler_->release();
}

void Director::setOpenGLView(GLView* view) {
  if (view == view_) return;
  if (view) view->retain();
  if (view_) view_->release();
  view_ = view;
}

Size Director::getWinSize() const {
  return view_ ? view_->getWinSize() : GLView::getDefaultFrameSize();
}

Size Director::getVisibleSize() const {
  return view_ ? view_->getVisibleSize() : GLView::getDefaultFrameSize();
}

Vec2 Director::getVisibleOrigin() const { return view_ ? view_->getVisibleOrigin() : Vec2::ZERO; }

void Director::runWithScene(Scene* scene) {
  assert(scene && "runWithScene: null scene");
  assert(!sceneEverRun_ && "runWithScene may be called once");
  if (!scene || sceneEverRun_ || ended_) return;
  sceneEverRun_ = true;
  scene->retain();
  nextScene_ = scene;
}

void Director::shutDownScene() {
  if (nextScene_) {
    Scene* s = nextScene_;
    nextScene_ = nullptr;
    s->release();
  }
  if (runningScene_) {
    Scene* s = runningScene_;
    if (s->isRunning()) {
      s->onExitTransitionDidStart();
      s->onExit();
    }
    s->cleanup();
    runningScene_ = nullptr;
    s->release();
  }
}

TextureCache* Director::getTextureCache() const { return TextureCache::getInstance(); }

bool Director::mainLoop(float dt) {
  if (ended_) return false;
  ++frames_;
  // 1. Work handed over by other threads, in request order.
  scheduler_->drainMainThreadQueue();
  // 2. The scene stored by runWithScene enters now.
  if (nextScene_) {
    runningScene_ = nextScene_;
    nextScene_ = nullptr;
    runningScene_->onEnter();
    if (runningScene_ && runningScene_->isRunning()) runningScene_->onEnterTransitionDidFinish();
  }
  // 3-4. Time runs unless frozen.
  if (!paused_ && animating_) {
    deltaTime_ = dt * timeScale_;
    if (fixedHolds_ > 0 && deltaTime_ <= 0) {
      // A frame of no time holds no step; it runs its phases with dt 0 as
      // without a hold (replies are dispatched, nothing of a battle moves).
      actionManager_->markSchedulerPhase();
      scheduler_->update(0);
      actionManager_->update(0);
    } else if (fixedHolds_ > 0) {
      backlog_ += deltaTime_;
      int n = 0;
      while (backlog_ >= fixedStep_ - kStepTolerance) {
        if (n == kMaxFrameSteps) {
          backlog_ = 0;
          break;
        }
        if (n > 0) scheduler_->drainMainThreadQueue();
        actionManager_->markSchedulerPhase();
        scheduler_->update(fixedStep_);
        actionManager_->update(fixedStep_);
        backlog_ -= fixedStep_;
        ++steps_;
        ++n;
        // A step may release the last hold (a screen leaving): the rest of
        // the frame is no longer stepped.
        if (fixedHolds_ == 0) break;
      }
    } else {
      actionManager_->markSchedulerPhase();
      scheduler_->update(deltaTime_);
      actionManager_->update(deltaTime_);
    }
  } else {
    deltaTime_ = 0;
  }
  // 5. Layouts put off during the frame (a list's rows after a fill) run
  // before anything outside the frame may look.
  Node::runDueLayouts();
  // 6. The frame pool.
  AutoreleasePool::getInstance().drain();
  // 7. end() asked for (possibly from another thread).
  if (endRequested_.load()) {
    UserDefault::getInstance()->flush();
    shutDownScene();
    AutoreleasePool::getInstance().drain();
    ended_ = true;
    return false;
  }
  return true;
}

}  // namespace engine
