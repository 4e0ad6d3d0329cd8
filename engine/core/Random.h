#pragma once
// The game's shared random helpers over the C library generator.
//
// Each call consumes exactly one rand(), so a battle seeded with srand()
// replays the same sequence as long as the game draws in the same order. The
// engine itself never draws random numbers, so it cannot shift that sequence.
// Main thread only (rand() is process-wide state).

namespace engine {

// rand() / (RAND_MAX + 1.0): in [0, 1), never 1.
double rand_0_1();

// 2 * rand_0_1() - 1: in [-1, 1).
double rand_minus1_1();

}  // namespace engine
