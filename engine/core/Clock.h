#pragma once
// The clock seam: every reading of real time in the engine and the game goes
// through here, so tests can replace both sources with a fake clock.
//
// Two independent sources:
//  - monotonic: for intervals (gates, double-press windows, cool-downs); it
//    never jumps and has no relation to the calendar;
//  - wall: calendar time since the Unix epoch, like time() / gettimeofday().
//
// Any thread may read the clocks. Replacing a source is meant for test set-up
// and tear-down; it is safe against concurrent readers (a reader sees either
// the old or the new source). A source is called with an internal lock held,
// so it must not read the clock itself.

#include <cstdint>
#include <functional>

namespace engine {

// Seconds and microseconds, as gettimeofday() splits them; micros is 0..999999.
struct WallTime {
  int64_t seconds = 0;
  int32_t micros = 0;
};

class Clock {
 public:
  // Both sources return microseconds: since an arbitrary fixed start for the
  // monotonic one, since the Unix epoch for the wall one.
  using Source = std::function<int64_t()>;

  // Milliseconds on the monotonic clock.
  static int64_t monotonicMs();
  // Whole seconds since the epoch, like time(nullptr).
  static int64_t wallSeconds();
  // Seconds and microseconds since the epoch, like gettimeofday().
  static WallTime wallMicros();

  // Replace a source; an empty function restores the real one. Each returns
  // the source installed before (empty when it was the real one).
  static Source setMonotonicSource(Source source);
  static Source setWallSource(Source source);
};

}  // namespace engine
