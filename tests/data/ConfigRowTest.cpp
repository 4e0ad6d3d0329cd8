/*
 * Checks how a text column of a configuration row becomes an int, a long, a float, a flag or a
 * text, and how a per-level value is worked out from a base and an increment. The column readers
 * take a row and a column name, while the to... conversions take the bare text, which may be null.
 * Together the cases fix the results for missing, empty, non-numeric and out-of-range input.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cmath>

#include "data/ConfigRow.h"

namespace {

TEST(ConfigRow, ColumnsReadWithTheirFallbacks) {
  const MapRow row = {{"Fid", "12.7"},  {"Fname", "gun"},        {"Fempty", ""},  {"Frate", "2.5x"},
                      {"Fneg", "  -3"}, {"Fbig", "99999999999"}, {"Fword", "abc"}};
  // Reading stops at the first character that does not fit the number, so "12.7" gives 12 and,
  // further down, "2.5x" gives 2.5.
  EXPECT_EQ(ConfigRow::intValue(row, "Fid"), 12);
  EXPECT_EQ(ConfigRow::intValue(row, "Fempty", 5), 0);  // present but empty: 0, not the fallback
  EXPECT_EQ(ConfigRow::intValue(row, "Fmissing", 5), 5);
  EXPECT_EQ(ConfigRow::intValue(row, "Fneg"), -3);
  EXPECT_EQ(ConfigRow::intValue(row, "Fword"), 0);
  EXPECT_EQ(ConfigRow::intValue(row, "Fbig"), INT_MAX);  // saturates
  EXPECT_EQ(ConfigRow::longValue(row, "Fbig"), 99999999999LL);
  EXPECT_FLOAT_EQ(ConfigRow::floatValue(row, "Frate"), 2.5f);
  EXPECT_FLOAT_EQ(ConfigRow::floatValue(row, "Fmissing", 1.5f), 1.5f);
  EXPECT_EQ(ConfigRow::text(row, "Fname"), "gun");
  EXPECT_EQ(ConfigRow::text(row, "Fmissing"), "");
  EXPECT_EQ(ConfigRow::text(row, "Fmissing", "none"), "none");
  EXPECT_EQ(ConfigRow::find(row, "Fmissing"), nullptr);
  EXPECT_EQ(row.size(), 7u);  // reading never inserts
}

TEST(ConfigRow, FlagRules) {
  const MapRow row = {{"Fa", "1"}, {"Fb", "2"}, {"Fc", "0"}, {"Fd", ""}, {"Fe", "yes"}};
  EXPECT_TRUE(ConfigRow::flag(row, "Fa"));
  EXPECT_TRUE(ConfigRow::flag(row, "Fb"));
  EXPECT_FALSE(ConfigRow::flag(row, "Fc"));
  EXPECT_FALSE(ConfigRow::flag(row, "Fd"));
  EXPECT_FALSE(ConfigRow::flag(row, "Fe"));  // not a number
  EXPECT_FALSE(ConfigRow::flag(row, "Fmissing"));
  // Dictionary rows: false for "", "0" and "false" only.
  for (const char* t : {"", "0", "false"}) EXPECT_FALSE(ConfigRow::toFlag(t)) << t;
  // toFlag compares the text exactly instead of reading a number. "00" and " 0" are therefore
  // true, and so is "no", although flag() rejects a word like "yes".
  for (const char* t : {"1", "00", "no", "False", " 0"}) EXPECT_TRUE(ConfigRow::toFlag(t)) << t;
  EXPECT_FALSE(ConfigRow::toFlag(nullptr));
}

TEST(ConfigRow, ConversionsOfOddText) {
  EXPECT_EQ(ConfigRow::toInt(nullptr), 0);
  EXPECT_EQ(ConfigRow::toInt("-99999999999"), INT_MIN);
  EXPECT_EQ(ConfigRow::toLong("99999999999999999999999"), LLONG_MAX);
  EXPECT_EQ(ConfigRow::toFloat(nullptr), 0.0f);
  EXPECT_TRUE(std::isinf(ConfigRow::toFloat("1e300")));
  EXPECT_FLOAT_EQ(ConfigRow::toFloat(" 0.25"), 0.25f);
}

TEST(ConfigRow, PerLevelRule) {
  EXPECT_EQ(ConfigRow::lvValue(100, 15, 1), 100);
  // Level 1 is the base itself, so the increment counts level - 1 times: 100 + 15 * 3 = 145. Level
  // 0 takes one increment off, giving 85.
  EXPECT_EQ(ConfigRow::lvValue(100, 15, 4), 145);
  EXPECT_EQ(ConfigRow::lvValue(100, 15, 0), 85);          // no lower limit
  EXPECT_EQ(ConfigRow::lvValue(100, 0, 50), 100);         // no increment: the base everywhere
  EXPECT_EQ(ConfigRow::lvValue(INT_MAX, 1, 2), INT_MIN);  // wraps as 32-bit arithmetic
  EXPECT_FLOAT_EQ(ConfigRow::lvValueF(1.5f, 0.25f, 3), 2.0f);
  EXPECT_FLOAT_EQ(ConfigRow::lvValueF(1.5f, 0.25f, 1), 1.5f);
  EXPECT_FLOAT_EQ(ConfigRow::lvValueF(1.5f, 0.25f, 0), 1.25f);
  EXPECT_EQ(ConfigRow::incrementColumn("Fhp"), "Fhp_up");
}

}  // namespace
