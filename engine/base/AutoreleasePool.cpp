#include "engine/base/AutoreleasePool.h"

#include <algorithm>

#include "engine/base/Ref.h"
#include "engine/core/EngineReset.h"

namespace engine {

AutoreleasePool& AutoreleasePool::getInstance() {
  static AutoreleasePool* pool = [] {
    auto* p = new AutoreleasePool();
    // Between tests the pool is drained once the scene has gone, while the
    // stores its objects may write to on release still stand (a store made
    // again after its reset would write to the default folder), and again
    // last, after every singleton has let go of its objects, so nothing a
    // test autoreleased outlives it.
    EngineReset::registerHook(
        "AutoreleasePool.frame", [p] { p->drain(); }, EngineReset::kOrderFramePool);
    EngineReset::registerHook(
        "AutoreleasePool", [p] { p->drain(); }, EngineReset::kOrderPool);
    return p;
  }();
  return *pool;
}

void AutoreleasePool::addObject(Ref* object) { objects_.push_back(object); }

size_t AutoreleasePool::pendingCountFor(const Ref* object) const {
  return static_cast<size_t>(std::count(objects_.begin(), objects_.end(), object));
}

void AutoreleasePool::drain() {
  if (draining_) return;
  draining_ = true;
  std::vector<Ref*> batch;
  batch.swap(spare_);
  while (!objects_.empty()) {
    // Releases may autorelease more: they go into the other list.
    batch.swap(objects_);
    for (Ref* object : batch) object->release();
    batch.clear();
  }
  spare_.swap(batch);
  draining_ = false;
}

}  // namespace engine
