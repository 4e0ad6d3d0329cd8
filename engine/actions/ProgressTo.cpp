/*
 * Moves a ProgressTimer's percentage to a given value from wherever it stands at the start, so a
 * clone needs only the duration and end value.
 */
#include "engine/actions/ProgressTo.h"

#include "engine/scene/ProgressTimer.h"

namespace engine {

ProgressTo* ProgressTo::create(float duration, float percent) {
  auto* a = new ProgressTo();
  a->initWithDuration(duration);
  a->to_ = percent;
  a->autorelease();
  return a;
}

ProgressTo* ProgressTo::clone() const { return create(getDuration(), to_); }

void ProgressTo::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  // Read at each start, so a repeated run begins from the percentage of that moment.
  if (auto* timer = dynamic_cast<ProgressTimer*>(target)) from_ = timer->getPercentage();
}

void ProgressTo::update(float t) {
  if (auto* timer = dynamic_cast<ProgressTimer*>(getTarget())) {
    timer->setPercentage(t >= 1.f ? to_ : from_ + (to_ - from_) * t);
  }
}

}  // namespace engine
