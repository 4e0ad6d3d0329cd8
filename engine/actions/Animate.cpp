/*
 * Turns an interval's progress into frame changes on a sprite. startWithTarget looks up the
 * sprite, holds the frame it was showing and puts up frame 0; update converts t into a time within
 * the current loop and passes the matching index to show, which calls the sprite only when the
 * index changes. stop gives up the held frame and the sprite pointer.
 */
#include "engine/actions/Animate.h"

#include <cassert>
#include <cmath>

#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"

namespace engine {

namespace {
constexpr double kTolerance = 1e-4;  // the engine's early-due tolerance
}

Animate* Animate::create(Animation* animation) {
  assert(animation && "Animate::create: null animation");
  if (!animation) return nullptr;
  auto* a = new Animate();
  if (!a->initWithAnimation(animation)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}

Animate::~Animate() {
  if (originalFrame_) originalFrame_->release();
  if (animation_) animation_->release();
}

bool Animate::initWithAnimation(Animation* animation) {
  if (animation->getFrames().empty()) {
    log("Animate: animation without frames");
    return false;
  }
  if (!initWithDuration(animation->getDuration() * static_cast<float>(animation->getLoops()))) {
    return false;
  }
  animation->retain();
  animation_ = animation;
  return true;
}

Animate* Animate::clone() const { return Animate::create(animation_); }

void Animate::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  sprite_ = dynamic_cast<Sprite*>(target);
  // Starting again without a stop in between would otherwise leak the frame retained by the
  // earlier start.
  if (originalFrame_) originalFrame_->release();
  originalFrame_ = sprite_ ? sprite_->getSpriteFrame() : nullptr;
  if (originalFrame_) originalFrame_->retain();
  shown_ = static_cast<size_t>(-1);
  show(0);
}

void Animate::stop() {
  if (originalFrame_) {
    originalFrame_->release();
    originalFrame_ = nullptr;
  }
  sprite_ = nullptr;
  ActionInterval::stop();
}

void Animate::show(size_t index) {
  if (!sprite_ || index == shown_) return;
  shown_ = index;
  sprite_->setSpriteFrame(animation_->getFrames().at(index));
}

void Animate::update(float t) {
  if (!sprite_) return;
  const auto& frames = animation_->getFrames();
  const size_t count = frames.size();
  if (t >= 1.0f) {
    show(count - 1);
    if (animation_->getRestoreOriginalFrame() && originalFrame_) {
      sprite_->setSpriteFrame(originalFrame_);
      // The sprite no longer shows the frame shown_ names, so the index is invalidated; otherwise
      // a later show of the last frame would be skipped.
      shown_ = static_cast<size_t>(-1);
    }
    return;
  }
  const double loopDuration = animation_->getDuration();
  double elapsed = static_cast<double>(t) * getDuration();
  // With a 0.4 s loop played twice, t = 0.625 gives elapsed 0.5, loop 1 and 0.1 s into that loop.
  // A zero duration must not reach the division.
  if (loopDuration > 0) {
    // The tolerance applies to loop ends as well as to frame starts.
    double loop = std::floor((elapsed + kTolerance) / loopDuration);
    elapsed -= loop * loopDuration;
  }
  show(Animation::frameIndexAt(count, animation_->getDelayPerUnit(), elapsed));
}

}  // namespace engine
