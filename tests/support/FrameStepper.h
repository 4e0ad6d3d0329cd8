#pragma once
// Steps the Director frame by frame with a fixed dt, so "0.5 s later" is an
// exact number of frames (30 at 1/60). By default each step also advances the
// installed fake clock (FakeClock::active()) by dt, so clock rules and frame
// rules agree. Main thread.

namespace testsupport {

class FrameStepper {
 public:
  static constexpr float kDefaultStep = 1.0f / 60;

  // One frame of `dt` seconds; returns what mainLoop returned.
  bool step(float dt = kDefaultStep);
  // `n` frames; stops early (returning false) once the Director has ended.
  bool stepFrames(int n, float dt = kDefaultStep);
  // round(seconds / step) frames of `step`.
  bool advance(double seconds, float step = kDefaultStep);

  // Whether steps move the fake clock (default true).
  void setAdvancesClock(bool on) { advancesClock_ = on; }

 private:
  bool advancesClock_ = true;
};

}  // namespace testsupport
