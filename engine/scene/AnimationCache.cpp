/*
 * Keeps one process-wide map from names to animations, holding one reference for each entry. The
 * instance is built on first use and registers its own teardown with the engine reset, so a later
 * getInstance() starts again with an empty map.
 */
#include "engine/scene/AnimationCache.h"

#include <cassert>

#include "engine/core/EngineReset.h"

namespace engine {

namespace {
AnimationCache* g_cache = nullptr;
}

AnimationCache* AnimationCache::getInstance() {
  if (!g_cache) {
    g_cache = new AnimationCache();
    EngineReset::registerHook("AnimationCache", &AnimationCache::destroyInstance,
                              EngineReset::kOrderCaches);
  }
  return g_cache;
}

void AnimationCache::destroyInstance() {
  delete g_cache;
  g_cache = nullptr;
}

AnimationCache::~AnimationCache() {
  for (auto& entry : animations_) entry.second->release();
}

void AnimationCache::addAnimation(Animation* animation, const std::string& name) {
  assert(animation && "AnimationCache::addAnimation: null animation");
  if (!animation) return;
  // Retained before the old entry is released, so adding the same animation again under its name
  // cannot drop its last reference.
  animation->retain();
  auto it = animations_.find(name);
  if (it != animations_.end()) {
    Animation* old = it->second;
    it->second = animation;
    old->release();
  } else {
    animations_[name] = animation;
  }
}

Animation* AnimationCache::getAnimation(const std::string& name) const {
  auto it = animations_.find(name);
  return it == animations_.end() ? nullptr : it->second;
}

void AnimationCache::removeAnimation(const std::string& name) {
  auto it = animations_.find(name);
  if (it == animations_.end()) return;
  Animation* old = it->second;
  // Erased before the release, so the map never holds a pointer to an animation that may just have
  // died.
  animations_.erase(it);
  old->release();
}

}  // namespace engine
