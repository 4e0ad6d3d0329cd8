#pragma once
// A fake for both engine clock sources (engine/core/Clock.h).
//
// While a FakeClock lives, Clock::monotonicMs(), wallSeconds() and
// wallMicros() read it instead of the real clocks; its destructor restores the
// sources that were installed before. Time only moves when a test advances it.
// advance() keeps the total in double seconds and rounds to microseconds at
// each reading, so 60 steps of 1/60 s read exactly 1000 ms.
//
// At most one FakeClock is meant to be installed at a time; active() gives it
// (the frame stepper uses it to move the clocks with each frame).
// Advancing and reading are thread-safe.

#include <cstdint>
#include <mutex>

#include "engine/core/Clock.h"

namespace testsupport {

class FakeClock {
 public:
  // Default wall start: 2023-11-14 22:13:20 UTC; the monotonic clock starts at
  // an arbitrary non-zero value so code never relies on it starting at 0.
  static constexpr int64_t kDefaultWallSeconds = 1700000000;
  static constexpr int64_t kDefaultMonotonicMs = 1000000;

  explicit FakeClock(int64_t wallSeconds = kDefaultWallSeconds,
                     int64_t monotonicMs = kDefaultMonotonicMs);
  ~FakeClock();
  FakeClock(const FakeClock&) = delete;
  FakeClock& operator=(const FakeClock&) = delete;

  // Moves both clocks forward together (seconds >= 0).
  void advance(double seconds);
  void advanceMs(int64_t ms);
  // Moves one clock only, e.g. a wall clock set back by the user.
  void advanceMonotonic(double seconds);
  void advanceWall(double seconds);
  // Sets the wall clock to a calendar time; the monotonic clock is untouched.
  void setWallSeconds(int64_t seconds, int32_t micros = 0);

  int64_t monotonicMicros() const;
  int64_t wallMicros() const;

  // The installed fake clock, or null.
  static FakeClock* active();

 private:
  mutable std::mutex mutex_;
  int64_t monotonicBaseUs_;
  double monotonicElapsed_ = 0;
  int64_t wallBaseUs_;
  double wallElapsed_ = 0;
  engine::Clock::Source previousMonotonic_;
  engine::Clock::Source previousWall_;
  FakeClock* previousActive_;
};

}  // namespace testsupport
