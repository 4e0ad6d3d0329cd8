/*
 * Drives the Director's main loop by hand, moving the fake clock before each frame so that code
 * run in the frame reads the new time.
 */
#include "support/FrameStepper.h"

#include <cmath>

#include "engine/core/Director.h"
#include "support/FakeClock.h"

namespace testsupport {

bool FrameStepper::step(float dt) {
  if (advancesClock_) {
    if (FakeClock* clock = FakeClock::active()) clock->advance(dt);
  }
  return engine::Director::getInstance()->mainLoop(dt);
}

bool FrameStepper::stepFrames(int n, float dt) {
  for (int i = 0; i < n; ++i)
    if (!step(dt)) return false;
  return true;
}

bool FrameStepper::advance(double seconds, float stepSeconds) {
  // Rounded because 0.5 divided by the float 1/60 falls just below 30, and truncation would lose a
  // frame.
  long frames = std::lround(seconds / stepSeconds);
  for (long i = 0; i < frames; ++i)
    if (!step(stepSeconds)) return false;
  return true;
}

}  // namespace testsupport
