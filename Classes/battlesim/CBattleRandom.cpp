/*
 * Seeding and both kinds of draw share one engine, built on first use.
 */
#include "battlesim/CBattleRandom.h"

#include <random>

namespace {

std::mt19937& generator() {
  static std::mt19937 engine(1u);
  return engine;
}

}  // namespace

void CBattleRandom::seed(uint32_t value) { generator().seed(value); }

// The shift leaves 31 bits, so the int is never negative.
int CBattleRandom::rand() { return static_cast<int>(generator()() >> 1); }

double CBattleRandom::rand_0_1() {
  // Adding 1.0 as a double avoids int overflow.
  return static_cast<double>(rand()) / (static_cast<double>(RAND_MAX_VALUE) + 1.0);
}
