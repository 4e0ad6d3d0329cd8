#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <set>
#include <vector>

#include "battlesim/IntEncrpt.h"

namespace {

TEST(IntEncrpt, UnmaskingGivesTheValueBack) {
  std::srand(7);
  for (int owner = 0; owner < 24; ++owner) {
    IntEncrpt masker;
    for (int v : {0, 1, -1, 42, -42, 123456789, INT_MAX, INT_MIN, INT_MIN + 1}) {
      EXPECT_EQ(masker.decrypt(masker.encryptValue(v)), v);
    }
  }
}

TEST(IntEncrpt, MaskedZeroIsTheMaskAndOwnersDiffer) {
  std::srand(11);
  // The masked form of 0 is the owner's mask itself; across many owners all
  // six masks show up, none of them 0.
  std::set<int> masks;
  std::vector<IntEncrpt> owners(60);
  for (const IntEncrpt& owner : owners) {
    int masked = owner.encryptValue(0);
    EXPECT_NE(masked, 0);
    masks.insert(masked);
  }
  EXPECT_EQ(masks.size(), 6u);

  // A value masked by one owner unmasks correctly with another only when both
  // drew the same mask.
  for (const IntEncrpt& a : owners) {
    for (const IntEncrpt& b : owners) {
      bool sameMask = a.encryptValue(0) == b.encryptValue(0);
      EXPECT_EQ(b.decrypt(a.encryptValue(5000)) == 5000, sameMask);
    }
  }
}

}  // namespace
