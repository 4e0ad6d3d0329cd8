#pragma once
// The battle simulation's own random generator.
//
// Every random choice of the simulation (patrol points, facings, skill and
// turret rolls) draws from this one generator and from nothing else, and
// nothing outside the battle draws from it, so a battle seeded the same way
// and fed the same inputs gives the same result. The draws follow the C
// library's conventions (`rand()` in 0..RAND_MAX, `rand_0_1()` in [0, 1)) so
// that the simulation's "% n" and "even" rules read as written, but the
// sequence is fixed by this class (a 32-bit Mersenne Twister, top 31 bits),
// the same on every platform. The order of draws in a tick is part of a
// battle's behaviour: reordering two draws changes every later choice.
//
// The application seeds it from the clock at launch and battle screens
// re-seed it as their modes require; until seeded it behaves as seeded with 1.
// Main thread only.

#include <cstdint>

class CBattleRandom {
 public:
  static constexpr int RAND_MAX_VALUE = 0x7FFFFFFF;

  static void seed(uint32_t value);
  // 0..RAND_MAX_VALUE, one draw.
  static int rand();
  // rand() / (RAND_MAX_VALUE + 1.0): in [0, 1), one draw.
  static double rand_0_1();
};
