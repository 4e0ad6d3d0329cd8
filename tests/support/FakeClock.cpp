/*
 * Replaces the engine's two time sources with values that move only on request. Each clock is an
 * integer base in microseconds plus elapsed seconds in a double, joined and rounded at each
 * reading under the mutex. The constructor keeps the previous sources and active clock for the
 * destructor to put back, so nested clocks must be destroyed in reverse order.
 */
#include "support/FakeClock.h"

#include <atomic>
#include <cassert>
#include <cmath>

namespace testsupport {
namespace {

std::atomic<FakeClock*> g_active{nullptr};

int64_t toMicros(double seconds) { return static_cast<int64_t>(std::llround(seconds * 1e6)); }

}  // namespace

FakeClock::FakeClock(int64_t wallSeconds, int64_t monotonicMs)
    : monotonicBaseUs_(monotonicMs * 1000), wallBaseUs_(wallSeconds * 1000000) {
  previousMonotonic_ = engine::Clock::setMonotonicSource([this] { return monotonicMicros(); });
  previousWall_ = engine::Clock::setWallSource([this] { return wallMicros(); });
  previousActive_ = g_active.exchange(this);
}

FakeClock::~FakeClock() {
  engine::Clock::setMonotonicSource(std::move(previousMonotonic_));
  engine::Clock::setWallSource(std::move(previousWall_));
  g_active.store(previousActive_);
}

void FakeClock::advance(double seconds) {
  assert(seconds >= 0);
  std::lock_guard<std::mutex> lock(mutex_);
  // The sum stays unrounded: adding 1/60 s as 16667 microseconds sixty times would give 1000020
  // instead of 1000000.
  monotonicElapsed_ += seconds;
  wallElapsed_ += seconds;
}

void FakeClock::advanceMs(int64_t ms) { advance(static_cast<double>(ms) / 1000.0); }

void FakeClock::advanceMonotonic(double seconds) {
  assert(seconds >= 0);
  std::lock_guard<std::mutex> lock(mutex_);
  monotonicElapsed_ += seconds;
}

void FakeClock::advanceWall(double seconds) {
  // A negative value is allowed here, unlike in the other advances, and sets the wall clock back.
  std::lock_guard<std::mutex> lock(mutex_);
  wallElapsed_ += seconds;
}

void FakeClock::setWallSeconds(int64_t seconds, int32_t micros) {
  std::lock_guard<std::mutex> lock(mutex_);
  wallBaseUs_ = seconds * 1000000 + micros;
  // Time elapsed so far is dropped, or it would be added to the new base.
  wallElapsed_ = 0;
}

int64_t FakeClock::monotonicMicros() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return monotonicBaseUs_ + toMicros(monotonicElapsed_);
}

int64_t FakeClock::wallMicros() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return wallBaseUs_ + toMicros(wallElapsed_);
}

FakeClock* FakeClock::active() { return g_active.load(); }

}  // namespace testsupport
