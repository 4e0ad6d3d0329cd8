/*
 * SetUp starts a scene, the tests step its frames by hand, and TearDown resets the engine. Touches
 * go straight to the event dispatcher, past the view: dispatch() keeps one Touch per finger in
 * touches_ from its began to its end, so the events of one gesture share one object.
 */
#include "support/WidgetTestBed.h"

#include <cmath>

#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/TextureCache.h"
#include "engine/storage/FileUtils.h"

namespace testsupport {

using engine::EventTouch;
using engine::Vec2;

void WidgetTestBed::SetUp() {
  engine::FileUtils::getInstance()->setDefaultResourceRootPath(GAME_FIXTURE_DIR);
  engine::FileUtils::getInstance()->setSearchPaths({"ui"});
  engine::TextureCache::setDeterministicAsync(true);
  scene_ = engine::Scene::create();
  scene_->retain();
  engine::Director::getInstance()->runWithScene(scene_);
  step();
}

void WidgetTestBed::TearDown() {
  // A test may finish with fingers still down; their Touch objects are held by the map alone.
  for (auto& t : touches_) t.second->release();
  touches_.clear();
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  if (scene_) scene_->release();
  scene_ = nullptr;
  // Drained a second time because the scene's own end can leave further objects in the pool.
  engine::AutoreleasePool::getInstance().drain();
  engine::FileUtils::destroyInstance();
}

void WidgetTestBed::step(float dt) { engine::Director::getInstance()->mainLoop(dt); }

void WidgetTestBed::advance(float seconds, float dt) {
  // Rounded, since a quotient just below a whole number would otherwise lose a frame: 0.5 s at
  // 1/60 is 30 frames.
  const long frames = std::lround(seconds / dt);
  for (long i = 0; i < frames; ++i) step(dt);
}

// The codes are 0 began, 1 moved, 2 ended and 3 cancelled, and are cast to EventCode, so they must
// match its values.
void WidgetTestBed::dispatch(int code, int id, const Vec2& p) {
  engine::Touch* touch = nullptr;
  if (code == 0) {
    auto it = touches_.find(id);
    // A second began for a finger still down replaces its Touch.
    if (it != touches_.end()) it->second->release();
    touch = new engine::Touch();
    touch->setTouchInfo(id, p);
    touches_[id] = touch;
  } else {
    auto it = touches_.find(id);
    if (it == touches_.end()) return;  // no such finger down
    touch = it->second;
    touch->moveTo(p);
  }
  EventTouch event;
  event.setEventCode(static_cast<EventTouch::EventCode>(code));
  event.setTouches({touch});
  engine::Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
  if (code >= 2) {
    // Released after the dispatch, because the event refers to the touch until then.
    touches_.erase(id);
    touch->release();
  }
}

void WidgetTestBed::began(int id, const Vec2& p) { dispatch(0, id, p); }
void WidgetTestBed::moved(int id, const Vec2& p) { dispatch(1, id, p); }
void WidgetTestBed::ended(int id, const Vec2& p) { dispatch(2, id, p); }
void WidgetTestBed::cancelled(int id, const Vec2& p) { dispatch(3, id, p); }

void WidgetTestBed::drag(const Vec2& from, const Vec2& to, int steps) {
  began(0, from);
  for (int i = 1; i <= steps; ++i) moved(0, from + (to - from) * (float(i) / float(steps)));
  ended(0, to);
}

}  // namespace testsupport
