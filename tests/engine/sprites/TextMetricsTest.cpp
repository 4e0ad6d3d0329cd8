/*
 * Pins the text model that labels use for their size, with numbers that come from the character
 * count and the font size. ASCII printable characters are half the font size wide, control
 * characters 0, other code points the full size, and a line is 1.25 times the size high. A table
 * of layouts checks line breaks and content size, and the remaining tests check UTF-8 decoding,
 * cutting at whole characters and the single advances.
 */
#include "engine/scene/TextMetrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using engine::TextLayout;
using engine::TextLayoutOptions;
using engine::TextMetrics;

namespace {

// One row of the table: the text and its options first, then the expected lines and content size.
// A width, height or maxLineWidth of 0 means that this limit is not set.
struct LayoutCase {
  const char* label;
  std::string text;
  float size;
  float width;
  float height;
  float maxLineWidth;
  bool anywhere;
  std::vector<std::string> lines;
  float contentW;
  float contentH;
};

// "中" and "文" are 3-byte code points (advance 1.0 x size); "é" is 2 bytes.
const std::string kZh = "\xE4\xB8\xAD";
const std::string kWen = "\xE6\x96\x87";

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// LayoutCase. A failure then prints the label instead of the raw bytes of the struct.
void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.label; }

class TextLayoutTable : public ::testing::TestWithParam<LayoutCase> {};

TEST_P(TextLayoutTable, LinesAndContentSize) {
  const LayoutCase& c = GetParam();
  TextLayoutOptions o;
  o.fontSize = c.size;
  o.width = c.width;
  o.height = c.height;
  o.maxLineWidth = c.maxLineWidth;
  o.lineBreakWithoutSpace = c.anywhere;
  TextLayout l = TextMetrics::layout(c.text, o);
  EXPECT_EQ(l.lines, c.lines) << c.label;
  EXPECT_FLOAT_EQ(l.contentWidth, c.contentW) << c.label;
  EXPECT_FLOAT_EQ(l.contentHeight, c.contentH) << c.label;
  // A fixed width wins over maxLineWidth. No line may be wider than the limit, except one of a
  // single character, which cannot be split further: a 10 wide character in a width of 5 still
  // gets its line.
  const float wrap = c.width > 0 ? c.width : c.maxLineWidth;
  if (wrap > 0) {
    for (const std::string& line : l.lines) {
      if (TextMetrics::charCount(line) > 1) {
        EXPECT_LE(TextMetrics::lineWidth(line, c.size), wrap) << c.label << ": " << line;
      }
    }
  }
}

// In "break next to non-ascii", "ab" takes 10 and the first wide character 10 more; the second
// would make 30, over the limit of 25, so it opens the next line. A fixed width or height is
// reported as given, even when the text needs less, whereas maxLineWidth only limits: under a
// limit of 30 the two lines of "aaa bbb" report 15. The line after a trailing newline is empty but
// still adds to the height.
INSTANTIATE_TEST_SUITE_P(
    Cases, TextLayoutTable,
    ::testing::Values(
        LayoutCase{"empty", "", 20, 0, 0, 0, false, {}, 0, 0},
        LayoutCase{"empty with dims", "", 20, 100, 0, 0, false, {}, 100, 0},
        LayoutCase{"ascii one line", "Hello", 20, 0, 0, 0, false, {"Hello"}, 50, 25},
        LayoutCase{"multibyte one line", kZh + kWen + "a", 20, 0, 0, 0, false,
                   {kZh + kWen + "a"}, 50, 25},
        LayoutCase{"newline forces", "ab\ncde", 10, 0, 0, 0, false, {"ab", "cde"}, 15, 25},
        LayoutCase{"trailing newline", "ab\n", 10, 0, 0, 0, false, {"ab", ""}, 10, 25},
        LayoutCase{"control chars are 0", "a\tb\r", 10, 0, 0, 0, false, {"a\tb\r"}, 10, 12.5},
        LayoutCase{"break after space", "aa bb cc", 10, 25, 0, 0, false, {"aa bb", "cc"}, 25,
                   25},
        LayoutCase{"space at the edge dropped", "aaaaa bb", 10, 25, 0, 0, false,
                   {"aaaaa", "bb"}, 25, 25},
        LayoutCase{"long word broken inside", "abcdefgh", 10, 20, 0, 0, false,
                   {"abcd", "efgh"}, 20, 25},
        LayoutCase{"break next to non-ascii", "ab" + kZh + kWen + "cd", 10, 25, 0, 0, false,
                   {"ab" + kZh, kWen + "cd"}, 25, 25},
        LayoutCase{"cjk wraps per char", kZh + kWen + kZh + kWen + kZh, 10, 20, 0, 0, false,
                   {kZh + kWen, kZh + kWen, kZh}, 20, 37.5},
        LayoutCase{"anywhere", "aa bbbb", 10, 25, 0, 0, true, {"aa bb", "bb"}, 25, 25},
        LayoutCase{"dims height fixed", "aa bb cc", 10, 25, 40, 0, false, {"aa bb", "cc"}, 25,
                   40},
        LayoutCase{"max line width only", "aa bb cc", 10, 0, 0, 25, false, {"aa bb", "cc"}, 25,
                   25},
        LayoutCase{"max line width narrower result", "aaa bbb", 10, 0, 0, 30, false,
                   {"aaa", "bbb"}, 15, 25},
        LayoutCase{"single wide char exceeds", kZh, 10, 5, 0, 0, false, {kZh}, 5, 12.5},
        LayoutCase{"invalid byte counts one wide", "a\xFF" "b", 10, 0, 0, 0, false,
                   {"a\xFF" "b"}, 20, 12.5}));

TEST(TextMetrics, DecodeCountsCodePointsAndInvalidBytes) {
  // Each byte that is not part of a valid sequence counts as one character, so the three bytes of
  // a surrogate give 3 and the two of an overlong slash give 2.
  struct Case {
    std::string text;
    size_t chars;
  } cases[] = {
      {"", 0},
      {"abc", 3},
      {kZh + "x", 2},
      {"\xC3\xA9", 1},              // é
      {"\xF0\x9F\x98\x80", 1},      // a 4-byte emoji
      {"\xE4\xB8", 2},              // truncated sequence: two invalid bytes
      {"\xC0\xAF", 2},              // overlong slash
      {"\xED\xA0\x80", 3},          // a surrogate
      {"\x80" "a", 2},              // lone continuation
  };
  for (const Case& c : cases) EXPECT_EQ(TextMetrics::charCount(c.text), c.chars) << c.text;
}

TEST(TextMetrics, PrefixAndDropLastKeepWholeCharacters) {
  // Four characters in 1 + 3 + 1 + 3 = 8 bytes. The counts passed to prefix() are characters: 2
  // returns 4 bytes, and 9 is more than there are and returns the whole string.
  const std::string s = "a" + kZh + "b" + kWen;
  EXPECT_EQ(TextMetrics::prefix(s, 0), "");
  EXPECT_EQ(TextMetrics::prefix(s, 2), "a" + kZh);
  EXPECT_EQ(TextMetrics::prefix(s, 9), s);
  EXPECT_EQ(TextMetrics::dropLast(s), "a" + kZh + "b");
  EXPECT_EQ(TextMetrics::dropLast("a" + kZh), "a");
  EXPECT_EQ(TextMetrics::dropLast(""), "");
  // An invalid byte is dropped as one character, without taking the "a" before it.
  EXPECT_EQ(TextMetrics::dropLast("a\xFF"), "a");
}

TEST(TextMetrics, AdvancesAndLineHeight) {
  EXPECT_FLOAT_EQ(TextMetrics::advance(U' ', 20), 10);
  // The tilde is the last printable ASCII character; 0x7F right after it is a control character
  // with no width.
  EXPECT_FLOAT_EQ(TextMetrics::advance(U'~', 20), 10);
  EXPECT_FLOAT_EQ(TextMetrics::advance(0x7F, 20), 0);
  EXPECT_FLOAT_EQ(TextMetrics::advance(U'\n', 20), 0);
  EXPECT_FLOAT_EQ(TextMetrics::advance(0xE9, 20), 20);
  EXPECT_FLOAT_EQ(TextMetrics::lineHeight(24), 30);
}

}  // namespace
