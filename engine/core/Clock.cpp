/*
 * Reads time in microseconds from a replaceable source or the standard clocks, then rounds down to
 * the unit asked for. Readers and setters share one mutex, which guards both sources.
 */
#include "engine/core/Clock.h"

#include <chrono>
#include <mutex>
#include <utility>

namespace engine {
namespace {

struct Sources {
  std::mutex mutex;
  Clock::Source monotonic;
  Clock::Source wall;
};

// Built on first use, so the clock also works during static initialisation of other files.
Sources& sources() {
  static Sources s;
  return s;
}

int64_t realMonotonicMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t realWallMicros() {
  using namespace std::chrono;
  return duration_cast<microseconds>(system_clock::now().time_since_epoch()).count();
}

int64_t readMonotonicMicros() {
  Sources& s = sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.monotonic ? s.monotonic() : realMonotonicMicros();
}

int64_t readWallMicros() {
  Sources& s = sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  return s.wall ? s.wall() : realWallMicros();
}

// Floor division, so times before the epoch still split into a whole second
// and a non-negative microsecond part.
int64_t floorDiv(int64_t a, int64_t b) {
  // C++ division rounds towards zero: -1 / 1000000 gives 0, which the next line lowers to -1.
  int64_t q = a / b;
  if ((a % b != 0) && ((a < 0) != (b < 0))) --q;
  return q;
}

}  // namespace

int64_t Clock::monotonicMs() { return floorDiv(readMonotonicMicros(), 1000); }

int64_t Clock::wallSeconds() { return floorDiv(readWallMicros(), 1000000); }

WallTime Clock::wallMicros() {
  int64_t us = readWallMicros();
  WallTime t;
  t.seconds = floorDiv(us, 1000000);
  // The remainder after flooring is never negative: for us = -1, seconds is -1 and micros is
  // 999999.
  t.micros = static_cast<int32_t>(us - t.seconds * 1000000);
  return t;
}

Clock::Source Clock::setMonotonicSource(Source source) {
  Sources& s = sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  // Moved out before the new source goes in, so the caller can put it back later.
  Source previous = std::move(s.monotonic);
  s.monotonic = std::move(source);
  return previous;
}

Clock::Source Clock::setWallSource(Source source) {
  Sources& s = sources();
  std::lock_guard<std::mutex> lock(s.mutex);
  Source previous = std::move(s.wall);
  s.wall = std::move(source);
  return previous;
}

}  // namespace engine
