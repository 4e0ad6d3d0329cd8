/*
 * Scales one std::rand() draw in floating point, so RAND_MAX + 1.0 cannot overflow an int.
 */
#include "engine/core/Random.h"

#include <cstdlib>

namespace engine {

double rand_0_1() { return std::rand() / (RAND_MAX + 1.0); }

double rand_minus1_1() { return 2.0 * rand_0_1() - 1.0; }

}  // namespace engine
