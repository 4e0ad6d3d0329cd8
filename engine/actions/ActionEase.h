/*
 * Wraps an interval action so that it runs over the same duration at a varying pace. The base
 * class forwards start, stop and progress to the inner action, and a subclass adds only its curve
 * through ease.
 */
#pragma once
// Eases: reshape the progress of an inner interval action.
// EaseOut(rate): f = t^(1/rate); EaseIn(rate): f = t^rate.

#include "engine/actions/ActionInterval.h"

namespace engine {

class ActionEase : public ActionInterval {
 public:
  ~ActionEase() override;
  void startWithTarget(Node* target) override;
  void stop() override;
  void update(float t) override;
  ActionInterval* getInnerAction() const { return inner_; }

 protected:
  ActionEase() = default;
  // Takes a reference on the action and copies its duration; returns false on null.
  bool initWithAction(ActionInterval* action);
  virtual float ease(float t) const = 0;
  // Owned: retained in initWithAction, released in the destructor.
  ActionInterval* inner_ = nullptr;
};

class EaseRateAction : public ActionEase {
 public:
  float getRate() const { return rate_; }

 protected:
  float rate_ = 1;
};

class EaseOut : public EaseRateAction {
 public:
  static EaseOut* create(ActionInterval* action, float rate);
  EaseOut* clone() const override;

 protected:
  float ease(float t) const override;
};

class EaseIn : public EaseRateAction {
 public:
  static EaseIn* create(ActionInterval* action, float rate);
  EaseIn* clone() const override;

 protected:
  float ease(float t) const override;
};

}  // namespace engine
