/*
 * Drives a ProgressTimer's percentage along a straight line between two fixed values; the target's
 * type is checked at each step.
 */
#include "engine/actions/ProgressFromTo.h"

#include "engine/scene/ProgressTimer.h"

namespace engine {

ProgressFromTo* ProgressFromTo::create(float duration, float fromPercent, float toPercent) {
  auto* a = new ProgressFromTo();
  a->initWithDuration(duration);
  a->from_ = fromPercent;
  a->to_ = toPercent;
  a->autorelease();
  return a;
}

ProgressFromTo* ProgressFromTo::clone() const { return create(getDuration(), from_, to_); }

ProgressFromTo* ProgressFromTo::reverse() const { return create(getDuration(), to_, from_); }

void ProgressFromTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(getTarget())) {
    // The end uses to_ itself, because from_ + (to_ - from_) can round to a neighbouring float.
    timer->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
  }
}

}  // namespace engine
