/*
 * Holds one retained sprite, whose size the timer copies, and a clamped percentage.
 */
#include "engine/scene/ProgressTimer.h"

#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

ProgressTimer* ProgressTimer::create(Sprite* sprite) {
  if (sprite == nullptr) {
    log("progress timer: no sprite");
    return nullptr;
  }
  auto* p = new ProgressTimer();
  if (!p->init()) {
    delete p;
    return nullptr;
  }
  p->setAnchorPoint(Vec2(0.5f, 0.5f));
  p->setSprite(sprite);
  p->autorelease();
  return p;
}

ProgressTimer::~ProgressTimer() {
  if (sprite_) sprite_->release();
}

void ProgressTimer::setPercentage(float percentage) {
  // Tested before the clamp because NaN fails both comparisons and would be stored unchanged.
  if (!std::isfinite(percentage)) percentage = 0.f;
  percentage_ = percentage < 0.f ? 0.f : (percentage > 100.f ? 100.f : percentage);
}

void ProgressTimer::setSprite(Sprite* sprite) {
  // Null is ignored, so a timer from create() keeps a sprite; setting the same sprite again does
  // not refresh the size.
  if (sprite == sprite_ || sprite == nullptr) return;
  sprite->retain();
  if (sprite_) sprite_->release();
  sprite_ = sprite;
  setContentSize(sprite->getContentSize());
}

}  // namespace engine
