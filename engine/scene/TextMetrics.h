#pragma once
// The deterministic text metrics shared by every text node (labels, widget
// texts, text fields, button titles). Nothing is drawn headless, so sizes come
// from this fixed model instead of a font rasteriser:
//   - text is UTF-8; an invalid byte counts as one character;
//   - "\n" forces a line break, other control characters advance 0,
//     printable ASCII (U+0020..U+007E) advances 0.5 x size, every other code
//     point 1.0 x size;
//   - a line is 1.25 x size high (a binary fraction, so sums stay exact);
//   - wrapping is greedy and applies only for a width W > 0. A line breaks
//     after a space (the space is dropped) or next to a non-ASCII code point,
//     anywhere when breaking without spaces is allowed; a word wider than W is
//     broken inside. No line exceeds W except a single code point wider than W.
// Pure functions; any thread.

#include <cstddef>
#include <string>
#include <vector>

namespace engine {

// One decoded character: its code point and the bytes it came from.
struct TextChar {
  char32_t codePoint = 0;
  size_t offset = 0;  // first byte in the source string
  size_t length = 0;  // bytes used (1 for an invalid byte)
  bool valid = true;
};

struct TextLayoutOptions {
  float fontSize = 20.f;
  // Dimensions; a width > 0 wraps and fixes the width, a height > 0 fixes it.
  float width = 0.f;
  float height = 0.f;
  // Wrapping width used only when `width` is 0.
  float maxLineWidth = 0.f;
  bool lineBreakWithoutSpace = false;
};

struct TextLayout {
  std::vector<std::string> lines;  // UTF-8, without the break characters
  float widestLine = 0.f;
  float contentWidth = 0.f;
  float contentHeight = 0.f;
};

class TextMetrics {
 public:
  static constexpr float kLineHeightFactor = 1.25f;

  static std::vector<TextChar> decode(const std::string& text);
  // Characters as counted by the model (an invalid byte is one).
  static size_t charCount(const std::string& text);
  // The first `count` whole characters of `text`.
  static std::string prefix(const std::string& text, size_t count);
  // `text` without its last whole character ("" stays "").
  static std::string dropLast(const std::string& text);

  static float advance(char32_t codePoint, float fontSize);
  static float lineHeight(float fontSize) { return fontSize * kLineHeightFactor; }
  static float lineWidth(const std::string& line, float fontSize);

  static TextLayout layout(const std::string& text, const TextLayoutOptions& options);
};

}  // namespace engine
