#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include "engine/core/Random.h"

// Each helper draws exactly one rand(), so interleaving them with plain rand()
// calls keeps a seeded sequence in step.
TEST(Random, EachHelperConsumesExactlyOneRand) {
  std::srand(12345);
  std::vector<int> raw;
  for (int i = 0; i < 6; ++i) raw.push_back(std::rand());

  std::srand(12345);
  EXPECT_DOUBLE_EQ(engine::rand_0_1(), raw[0] / (RAND_MAX + 1.0));
  EXPECT_EQ(std::rand(), raw[1]);
  EXPECT_DOUBLE_EQ(engine::rand_minus1_1(), 2.0 * (raw[2] / (RAND_MAX + 1.0)) - 1.0);
  EXPECT_EQ(std::rand(), raw[3]);
  EXPECT_DOUBLE_EQ(engine::rand_0_1(), raw[4] / (RAND_MAX + 1.0));
  EXPECT_DOUBLE_EQ(engine::rand_minus1_1(), 2.0 * (raw[5] / (RAND_MAX + 1.0)) - 1.0);
}

TEST(Random, RangesAreHalfOpen) {
  std::srand(7);
  for (int i = 0; i < 20000; ++i) {
    double a = engine::rand_0_1();
    ASSERT_GE(a, 0.0);
    ASSERT_LT(a, 1.0);
    double b = engine::rand_minus1_1();
    ASSERT_GE(b, -1.0);
    ASSERT_LT(b, 1.0);
  }
  // The largest draw stays below 1, so (int)(rand_0_1() * 16) is at most 15.
  EXPECT_LT(RAND_MAX / (RAND_MAX + 1.0), 1.0);
  EXPECT_EQ(static_cast<int>(RAND_MAX / (RAND_MAX + 1.0) * 16), 15);
}
