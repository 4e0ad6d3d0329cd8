/*
 * Checks Clock's monotonic and wall time, first on the real sources, then on replaced ones and
 * last through FakeClock. Sources deliver microseconds, which Clock turns into milliseconds,
 * seconds or a pair of seconds and micros. They are shared by the whole process, so whoever
 * replaces them must put the old ones back; FakeClock does this when its scope ends.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <thread>
#include <vector>

#include "engine/core/Clock.h"
#include "support/FakeClock.h"

using engine::Clock;
using testsupport::FakeClock;

TEST(Clock, RealSourcesAreSane) {
  int64_t a = Clock::monotonicMs();
  int64_t b = Clock::monotonicMs();
  // Two reads may fall within the same millisecond, so equality is allowed.
  EXPECT_LE(a, b);
  int64_t now = static_cast<int64_t>(std::time(nullptr));
  // The two clocks are read at slightly different moments, so a second may turn over in between.
  EXPECT_NEAR(static_cast<double>(Clock::wallSeconds()), static_cast<double>(now), 2.0);
  engine::WallTime w = Clock::wallMicros();
  EXPECT_GE(w.micros, 0);
  EXPECT_LT(w.micros, 1000000);
  EXPECT_NEAR(static_cast<double>(w.seconds), static_cast<double>(now), 2.0);
}

TEST(Clock, ReplacedSourcesAreReadAndRestored) {
  auto prevMono = Clock::setMonotonicSource([] { return int64_t{5'123'999}; });
  auto prevWall = Clock::setWallSource([] { return int64_t{1'600'000'000'250'000}; });
  // 5,123,999 microseconds is cut down to 5123 ms, not rounded to 5124.
  EXPECT_EQ(Clock::monotonicMs(), 5123);
  EXPECT_EQ(Clock::wallSeconds(), 1'600'000'000);
  EXPECT_EQ(Clock::wallMicros().seconds, 1'600'000'000);
  EXPECT_EQ(Clock::wallMicros().micros, 250000);
  // Setting back what was there (the real clocks) returns the test's sources.
  EXPECT_TRUE(static_cast<bool>(Clock::setMonotonicSource(std::move(prevMono))));
  EXPECT_TRUE(static_cast<bool>(Clock::setWallSource(std::move(prevWall))));
  EXPECT_NEAR(static_cast<double>(Clock::wallSeconds()),
              static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(Clock, TimesBeforeTheEpochSplitIntoNonNegativeMicros) {
  auto prev = Clock::setWallSource([] { return int64_t{-1'500'000}; });
  engine::WallTime w = Clock::wallMicros();
  // -1.5 s is rounded down to -2 s plus 500,000 micros; plain integer division would give -1 and a
  // negative remainder.
  EXPECT_EQ(w.seconds, -2);
  EXPECT_EQ(w.micros, 500000);
  EXPECT_EQ(Clock::wallSeconds(), -2);
  Clock::setWallSource(std::move(prev));
}

TEST(FakeClock, FreezesTimeUntilAdvanced) {
  FakeClock clock(1700000000, 1000);
  EXPECT_EQ(FakeClock::active(), &clock);
  EXPECT_EQ(Clock::monotonicMs(), 1000);
  EXPECT_EQ(Clock::wallSeconds(), 1700000000);
  EXPECT_EQ(Clock::monotonicMs(), 1000);

  // Moves both clocks by 1.499 s, which takes the wall clock one whole second on and leaves
  // 499,000 micros.
  clock.advanceMs(1499);
  EXPECT_EQ(Clock::monotonicMs(), 2499);
  EXPECT_EQ(Clock::wallSeconds(), 1700000001);
  EXPECT_EQ(Clock::wallMicros().micros, 499000);
}

TEST(FakeClock, FrameStepsAddUpExactly) {
  FakeClock clock(0, 0);
  const float step = 1.0f / 60.0f;  // the frame stepper's dt is a float
  // A step is about 16,666.67 microseconds. Cutting each one to a whole number would total 499,980
  // after 30 steps and read as 499 ms.
  for (int i = 0; i < 30; ++i) clock.advance(step);
  EXPECT_EQ(Clock::monotonicMs(), 500);
  for (int i = 0; i < 30; ++i) clock.advance(step);
  EXPECT_EQ(Clock::monotonicMs(), 1000);
  EXPECT_EQ(Clock::wallSeconds(), 1);
  EXPECT_EQ(Clock::wallMicros().micros, 0);
}

TEST(FakeClock, ClocksMoveIndependently) {
  FakeClock clock(1000, 0);
  clock.advanceMonotonic(2.0);
  EXPECT_EQ(Clock::monotonicMs(), 2000);
  EXPECT_EQ(Clock::wallSeconds(), 1000);
  clock.advanceWall(-3600);  // the user sets the device clock back
  EXPECT_EQ(Clock::wallSeconds(), 1000 - 3600);
  EXPECT_EQ(Clock::monotonicMs(), 2000);
  clock.setWallSeconds(86400, 250);
  EXPECT_EQ(Clock::wallMicros().seconds, 86400);
  EXPECT_EQ(Clock::wallMicros().micros, 250);
}

TEST(FakeClock, NestedFakesRestoreInOrder) {
  {
    // Each fake puts back the sources it found, so they must end in reverse order, which the
    // nested blocks ensure.
    FakeClock outer(100, 0);
    {
      FakeClock inner(200, 0);
      EXPECT_EQ(Clock::wallSeconds(), 200);
      EXPECT_EQ(FakeClock::active(), &inner);
    }
    EXPECT_EQ(Clock::wallSeconds(), 100);
    EXPECT_EQ(FakeClock::active(), &outer);
  }
  EXPECT_EQ(FakeClock::active(), nullptr);
  EXPECT_NEAR(static_cast<double>(Clock::wallSeconds()),
              static_cast<double>(std::time(nullptr)), 2.0);
}

TEST(FakeClock, ReadableFromOtherThreads) {
  FakeClock clock(0, 0);
  std::vector<std::thread> readers;
  // One slot per thread, sized up front, so the threads write to separate elements and the vector
  // does not move.
  std::vector<int64_t> last(4, 0);
  for (int t = 0; t < 4; ++t) {
    // t is captured by value because the loop goes on changing it; the locals captured by
    // reference stay alive until the joins.
    readers.emplace_back([&, t] {
      int64_t prev = 0;
      for (int i = 0; i < 2000; ++i) {
        int64_t now = Clock::monotonicMs();
        EXPECT_GE(now, prev);
        prev = now;
      }
      last[t] = prev;
    });
  }
  for (int i = 0; i < 1000; ++i) clock.advanceMs(1);
  // The results in last may be read only after the joins.
  for (auto& r : readers) r.join();
  EXPECT_EQ(Clock::monotonicMs(), 1000);
  // A reader may finish before the last advance, so only the upper bound is certain.
  for (int64_t v : last) EXPECT_LE(v, 1000);
}
