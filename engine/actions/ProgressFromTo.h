#pragma once
// Interpolates a ProgressTimer's percentage from `from` to `to` over the
// duration; reverse() swaps them. Main thread.

#include "engine/actions/ActionInterval.h"

namespace engine {

class ProgressFromTo : public ActionInterval {
 public:
  static ProgressFromTo* create(float duration, float fromPercent, float toPercent);
  ProgressFromTo* clone() const override;
  ProgressFromTo* reverse() const override;
  void update(float t) override;

 protected:
  ProgressFromTo() = default;
  float from_ = 0.f;
  float to_ = 0.f;
};

}  // namespace engine
