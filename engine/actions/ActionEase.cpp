/*
 * Runs an inner interval action along a bent time curve. The wrapper keeps the clock, using the
 * inner action's duration, and each update hands the eased progress straight to the inner update,
 * so the inner step is not called from here.
 */
#include "engine/actions/ActionEase.h"

#include <cassert>
#include <cmath>

namespace engine {

ActionEase::~ActionEase() {
  if (inner_) inner_->release();
}

bool ActionEase::initWithAction(ActionInterval* action) {
  assert(action && "ease: null action");
  if (!action) return false;
  inner_ = action;
  inner_->retain();
  return initWithDuration(action->getDuration());
}

void ActionEase::startWithTarget(Node* target) {
  ActionInterval::startWithTarget(target);
  if (inner_) inner_->startWithTarget(target);
}

void ActionEase::stop() {
  // The inner action may have been stopped already; the check avoids a second stop.
  if (inner_ && inner_->isRunning()) inner_->stop();
  ActionInterval::stop();
}

void ActionEase::update(float t) {
  // Passing exactly 1 at the end spares the inner action any rounding from pow.
  if (inner_ && target_) inner_->update(t >= 1 ? 1.0f : ease(t));
}

EaseOut* EaseOut::create(ActionInterval* action, float rate) {
  auto* a = new EaseOut();
  a->rate_ = rate;
  if (!a->initWithAction(action)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}
EaseOut* EaseOut::clone() const { return create(inner_->clone(), rate_); }
float EaseOut::ease(float t) const { return std::pow(t, 1.0f / rate_); }

EaseIn* EaseIn::create(ActionInterval* action, float rate) {
  auto* a = new EaseIn();
  a->rate_ = rate;
  if (!a->initWithAction(action)) {
    delete a;
    return nullptr;
  }
  a->autorelease();
  return a;
}
EaseIn* EaseIn::clone() const { return create(inner_->clone(), rate_); }
// With rate 2, half the time gives a quarter of the progress.
float EaseIn::ease(float t) const { return std::pow(t, rate_); }

}  // namespace engine
