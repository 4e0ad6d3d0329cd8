// The one formatter for patterns that come from data files.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"

namespace {

// Checks the formatters with tables of patterns, arguments and expected results. Both tables start
// from a junk output string, so a rejected pattern must clear it, not just return false. Rejection
// also logs exactly one line, while success logs nothing.
TEST(ShareFunctionFormatTest, AcceptsOnlyIntegerConversions) {
  // Spare arguments are accepted, as in "no conversion" with {5}, but too few are refused, as in
  // "two %d %d" with {1}. A small width passes, so %4d turns 7 into three spaces and a 7, whereas
  // %100d is refused.
  struct Case {
    const char* pattern;
    std::vector<int> args;
    bool ok;
    const char* out;
  } cases[] = {
      {"tank_%d.png", {3}, true, "tank_3.png"},
      {"fx_%02d.png", {7}, true, "fx_07.png"},
      {"fx_%4d|", {7}, true, "fx_   7|"},
      {"units@%d.plist", {2}, true, "units@2.plist"},
      {"%d_%d", {2, 3}, true, "2_3"},
      {"100%% of %d", {5}, true, "100% of 5"},
      {"no conversion", {5}, true, "no conversion"},
      {"two %d %d", {1}, false, ""},
      {"%s.png", {1}, false, ""},
      {"%x", {1}, false, ""},
      {"%n", {1}, false, ""},
      {"%ld", {1}, false, ""},
      {"%100d", {1}, false, ""},
      {"%-3d", {1}, false, ""},
      {"trailing %", {1}, false, ""},
      {"%d", {}, false, ""},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    std::string out = "junk";
    EXPECT_EQ(ShareFunction::formatInts(c.pattern, c.args, out), c.ok) << c.pattern;
    EXPECT_EQ(out, c.out) << c.pattern;
    if (c.ok) {
      EXPECT_TRUE(log.lines().empty()) << c.pattern;
    } else {
      EXPECT_EQ(log.lines(),
                std::vector<std::string>{std::string("format rejected: ") + c.pattern});
    }
  }
  // The single-value form returns the string directly, so a caller sees rejection only as an empty
  // result.
  EXPECT_EQ(ShareFunction::formatInt("dwzs_tb_%d.png", -12), "dwzs_tb_-12.png");
  EXPECT_EQ(ShareFunction::formatInt("%s", 1), "");
}

TEST(ShareFunctionFormatTest, TextsFillTheirConversionsInOrder) {
  // Integers and texts are drawn from separate lists, each in its own order. That is why "%s %d"
  // with two texts and no integers fails: the spare "b" can't stand in for the number.
  struct Case {
    const char* pattern;
    std::vector<int> args;
    std::vector<std::string> texts;
    bool ok;
    const char* out;
  } cases[] = {
      {"Spend %d diamonds on %s (%s)?", {300}, {"Big shield", "3 days"}, true,
       "Spend 300 diamonds on Big shield (3 days)?"},
      {"%s then %s", {}, {"a", "b", "c"}, true, "a then b"},
      {"%s and %s", {}, {"a"}, false, ""},
      {"%s %d", {}, {"a", "b"}, false, ""},
      {"%s", {}, {}, false, ""},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    std::string out = "junk";
    EXPECT_EQ(ShareFunction::formatIntsText(c.pattern, c.args, c.texts, out), c.ok) << c.pattern;
    EXPECT_EQ(out, c.out) << c.pattern;
    EXPECT_EQ(log.lines().size(), c.ok ? 0u : 1u) << c.pattern;
  }
}

}  // namespace
