/*
 * Measures and wraps UTF-8 text with a fixed advance model instead of a font. decode() splits the
 * bytes into characters that remember their offset and length, and the other functions cut or
 * measure by those. layout() splits the text at newlines and gives each paragraph to Wrapper,
 * which collects the lines and the widest width. Offsets refer to the original string, so it must
 * outlive the wrapper.
 */
#include "engine/scene/TextMetrics.h"

#include <algorithm>

namespace engine {

namespace {

// A tiny allowance so that a line that fills W exactly is never wrapped by
// float noise; the model's advances are binary fractions and sum exactly.
constexpr float kFitTolerance = 1e-4f;

bool isContinuation(unsigned char b) { return (b & 0xC0) == 0x80; }

bool isSpace(const TextChar& c) { return c.valid && c.codePoint == U' '; }
bool isNonAscii(const TextChar& c) { return !c.valid || c.codePoint >= 0x80; }

}  // namespace

std::vector<TextChar> TextMetrics::decode(const std::string& text) {
  std::vector<TextChar> out;
  out.reserve(text.size());
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    TextChar c;
    c.offset = i;
    unsigned char b0 = s[i];
    size_t len = 0;
    char32_t cp = 0;
    char32_t minCp = 0;
    // The lead byte gives the length, its payload bits and the smallest value that length may
    // encode. A stray continuation byte matches no case and leaves len at 0.
    if (b0 < 0x80) {
      len = 1;
      cp = b0;
    } else if ((b0 & 0xE0) == 0xC0) {
      len = 2;
      cp = b0 & 0x1F;
      minCp = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
      len = 3;
      cp = b0 & 0x0F;
      minCp = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
      len = 4;
      cp = b0 & 0x07;
      minCp = 0x10000;
    }
    // The length test comes first, so a sequence cut off by the end of the text is never read past
    // it.
    bool ok = len > 0 && i + len <= n;
    for (size_t k = 1; ok && k < len; ++k) {
      if (!isContinuation(s[i + k])) {
        ok = false;
      } else {
        // Each continuation byte adds six bits: C3 A9 starts with 3 and becomes 0xE9.
        cp = (cp << 6) | (s[i + k] & 0x3F);
      }
    }
    // Overlong forms, surrogates and values past U+10FFFF are not characters.
    if (ok && len > 1 && (cp < minCp || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) {
      ok = false;
    }
    if (ok) {
      c.codePoint = cp;
      c.length = len;
    } else {
      // A malformed sequence uses up one byte and decoding resumes at the next, so C0 80 yields
      // two invalid characters and no byte is skipped.
      c.codePoint = 0xFFFD;
      c.length = 1;
      c.valid = false;
    }
    out.push_back(c);
    i += c.length;
  }
  return out;
}

size_t TextMetrics::charCount(const std::string& text) { return decode(text).size(); }

std::string TextMetrics::prefix(const std::string& text, size_t count) {
  std::vector<TextChar> chars = decode(text);
  if (count >= chars.size()) return text;
  return text.substr(0, chars[count].offset);
}

// Cuts at a character start: "né" loses two bytes, while a malformed last byte goes alone.
std::string TextMetrics::dropLast(const std::string& text) {
  std::vector<TextChar> chars = decode(text);
  if (chars.empty()) return text;
  return text.substr(0, chars.back().offset);
}

// Control characters take no width, printable ASCII half the font size, all else the full size. At
// size 20, "A" is 10 wide and "é" 20.
float TextMetrics::advance(char32_t codePoint, float fontSize) {
  if (codePoint < 0x20 || codePoint == 0x7F) return 0.f;
  if (codePoint <= 0x7E) return 0.5f * fontSize;
  return fontSize;
}

float TextMetrics::lineWidth(const std::string& line, float fontSize) {
  float w = 0.f;
  for (const TextChar& c : decode(line)) w += advance(c.codePoint, fontSize);
  return w;
}

namespace {

struct Wrapper {
  const std::string& text;
  float size;
  float wrapWidth;
  bool anywhere;
  std::vector<std::string> lines;
  float widest = 0.f;

  float width(const std::vector<TextChar>& chars, size_t from, size_t to) const {
    float w = 0.f;
    for (size_t i = from; i < to; ++i) w += TextMetrics::advance(chars[i].codePoint, size);
    return w;
  }

  // Copies the original bytes, so malformed input stays as it was although it is measured as
  // U+FFFD. An empty range still adds a line.
  void emit(const std::vector<TextChar>& chars, size_t from, size_t to) {
    std::string line;
    for (size_t i = from; i < to; ++i) line.append(text, chars[i].offset, chars[i].length);
    widest = std::max(widest, width(chars, from, to));
    lines.push_back(std::move(line));
  }

  // Greedy wrap of one paragraph (no "\n" inside).
  void paragraph(const std::vector<TextChar>& para) {
    std::vector<TextChar> cur;
    float curW = 0.f;
    for (const TextChar& c : para) {
      const float a = TextMetrics::advance(c.codePoint, size);
      bool dropped = false;
      // An empty line takes any character, so one wider than the wrap width still gets placed. The
      // test repeats because the rest carried over may again be too wide with `c` added.
      while (wrapWidth > 0.f && !cur.empty() && curW + a > wrapWidth + kFitTolerance) {
        // A space that does not fit ends the line and is swallowed instead of opening the next.
        if (isSpace(c)) {
          emit(cur, 0, cur.size());
          cur.clear();
          curW = 0.f;
          dropped = true;
          break;
        }
        // Latest break opportunity in the line: k chars stay, `drop` of them
        // (a trailing space) are not shown.
        size_t k = 0;
        size_t drop = 0;
        if (anywhere) {
          k = cur.size();
        } else {
          // At size 20 and width 50, "ab cde" overflows at "e": the search back finds the space at
          // k = 3, emits "ab" and carries "cd" over.
          for (size_t j = cur.size(); j >= 1; --j) {
            const TextChar& prev = cur[j - 1];
            const TextChar& next = j < cur.size() ? cur[j] : c;
            // With j > 1, a space at the line's start is not taken as a break, which would emit an
            // empty line.
            if (isSpace(prev) && j > 1) {
              k = j;
              drop = 1;
              break;
            }
            // Lines may break on either side of a non-ASCII character, without a space.
            if (isNonAscii(prev) || isNonAscii(next)) {
              k = j;
              break;
            }
          }
          if (k == 0) k = cur.size();  // one word wider than W: break inside
        }
        emit(cur, 0, k - drop);
        cur.erase(cur.begin(), cur.begin() + static_cast<std::ptrdiff_t>(k));
        curW = width(cur, 0, cur.size());
      }
      if (dropped) continue;
      cur.push_back(c);
      curW += a;
    }
    // Also runs for an empty paragraph, so "a\n\nb" keeps its blank middle line.
    emit(cur, 0, cur.size());
  }
};

}  // namespace

TextLayout TextMetrics::layout(const std::string& text, const TextLayoutOptions& options) {
  TextLayout out;
  // A fixed width wins over the maximum line width; with neither above 0 the result is 0, which
  // turns wrapping off.
  const float wrapWidth = options.width > 0.f ? options.width : std::max(0.f, options.maxLineWidth);
  Wrapper w{text, options.fontSize, wrapWidth, options.lineBreakWithoutSpace, {}, 0.f};
  // Empty text gives no lines at all, while a single newline gives two empty ones.
  if (!text.empty()) {
    std::vector<TextChar> para;
    for (const TextChar& c : decode(text)) {
      if (c.valid && c.codePoint == U'\n') {
        w.paragraph(para);
        para.clear();
      } else {
        para.push_back(c);
      }
    }
    w.paragraph(para);
  }
  out.lines = std::move(w.lines);
  out.widestLine = w.widest;
  const float textHeight = static_cast<float>(out.lines.size()) * lineHeight(options.fontSize);
  // A fixed width or height is reported as given, even when the lines take more or less room.
  out.contentWidth = options.width > 0.f ? options.width : out.widestLine;
  out.contentHeight = options.height > 0.f ? options.height : textHeight;
  return out;
}

}  // namespace engine
