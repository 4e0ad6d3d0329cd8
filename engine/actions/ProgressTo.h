#pragma once
// Interpolates a ProgressTimer's percentage from its value at start to `to`
// over the duration (a target that is not a ProgressTimer is left alone).
// The end value is set exactly at the last step. Main thread.

#include "engine/actions/ActionInterval.h"

namespace engine {

class ProgressTo : public ActionInterval {
 public:
  static ProgressTo* create(float duration, float percent);
  ProgressTo* clone() const override;
  void startWithTarget(Node* target) override;
  void update(float t) override;

 protected:
  ProgressTo() = default;
  float to_ = 0.f;
  float from_ = 0.f;
};

}  // namespace engine
