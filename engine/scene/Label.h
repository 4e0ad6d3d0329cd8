#pragma once
// A text node measured by the deterministic text metrics (TextMetrics.h), or
// a character-atlas label whose size is (bytes x item width, item height).
//
// Text nodes not given a font use font "" and size 20. The font name is
// stored and ignored by the metrics. Alignment changes no size. Outline,
// shadow and text colour are recorded. The default anchor is the middle.
// Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Size.h"
#include "engine/scene/Node.h"
#include "engine/scene/TextMetrics.h"

namespace engine {

enum class TextHAlignment { LEFT, CENTER, RIGHT };
enum class TextVAlignment { TOP, CENTER, BOTTOM };

class Label : public Node {
 public:
  static constexpr float kDefaultFontSize = 20.f;

  static Label* create();
  static Label* createWithSystemFont(const std::string& text, const std::string& font,
                                     float fontSize, const Size& dimensions = Size::ZERO,
                                     TextHAlignment hAlign = TextHAlignment::LEFT,
                                     TextVAlignment vAlign = TextVAlignment::TOP);
  // Treated exactly like a system font: the font file is only recorded.
  static Label* createWithTTF(const std::string& text, const std::string& fontFile,
                              float fontSize, const Size& dimensions = Size::ZERO,
                              TextHAlignment hAlign = TextHAlignment::LEFT,
                              TextVAlignment vAlign = TextVAlignment::TOP);
  // Null, with one log line, when the picture is missing.
  static Label* createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                  int startChar);

  virtual void setString(const std::string& text);
  const std::string& getString() const { return text_; }

  void setSystemFontSize(float size);
  float getSystemFontSize() const { return fontSize_; }
  void setSystemFontName(const std::string& font) { fontName_ = font; }
  const std::string& getSystemFontName() const { return fontName_; }

  void setDimensions(float width, float height);
  Size getDimensions() const { return Size(options_.width, options_.height); }
  void setWidth(float width) { setDimensions(width, options_.height); }
  void setHeight(float height) { setDimensions(options_.width, height); }
  void setMaxLineWidth(float width);
  float getMaxLineWidth() const { return options_.maxLineWidth; }
  void setLineBreakWithoutSpace(bool breakAnywhere);

  void setAlignment(TextHAlignment h, TextVAlignment v) {
    hAlign_ = h;
    vAlign_ = v;
  }
  void setHorizontalAlignment(TextHAlignment h) { hAlign_ = h; }
  void setVerticalAlignment(TextVAlignment v) { vAlign_ = v; }
  TextHAlignment getHorizontalAlignment() const { return hAlign_; }
  TextVAlignment getVerticalAlignment() const { return vAlign_; }

  void setTextColor(const Color4B& color) { textColor_ = color; }
  const Color4B& getTextColor() const { return textColor_; }
  void enableOutline(const Color4B& color, int size = -1) {
    outline_ = true;
    outlineColor_ = color;
    outlineSize_ = size;
  }
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2),
                    int blur = 0) {
    shadow_ = true;
    shadowColor_ = color;
    shadowOffset_ = offset;
    (void)blur;
  }
  void disableEffect() { outline_ = shadow_ = false; }
  bool isOutlineEnabled() const { return outline_; }
  const Color4B& getOutlineColor() const { return outlineColor_; }
  int getOutlineSize() const { return outlineSize_; }
  bool isShadowEnabled() const { return shadow_; }
  const Color4B& getShadowColor() const { return shadowColor_; }
  const Size& getShadowOffset() const { return shadowOffset_; }

  // Code points (an invalid byte counts as one).
  int getStringLength() const;
  int getStringNumLines() const { return static_cast<int>(layout_.lines.size()); }
  // The wrapped lines, for tests and the tree dump.
  const std::vector<std::string>& getLines() const { return layout_.lines; }

  std::string getDumpText() const override { return text_; }
  bool isCharMap() const { return charMap_; }
  const std::string& getCharMapFile() const { return charMapFile_; }

 protected:
  Label();
  bool initWithFont(const std::string& text, const std::string& font, float fontSize,
                    const Size& dimensions, TextHAlignment h, TextVAlignment v);
  bool initWithCharMap(const std::string& file, int itemWidth, int itemHeight, int startChar);
  void relayout();

 private:
  std::string text_;
  std::string fontName_;
  float fontSize_ = kDefaultFontSize;
  TextLayoutOptions options_;
  TextLayout layout_;
  TextHAlignment hAlign_ = TextHAlignment::LEFT;
  TextVAlignment vAlign_ = TextVAlignment::TOP;
  Color4B textColor_ = Color4B::WHITE;
  bool outline_ = false;
  Color4B outlineColor_;
  int outlineSize_ = -1;
  bool shadow_ = false;
  Color4B shadowColor_;
  Size shadowOffset_;
  // Character atlas mode.
  bool charMap_ = false;
  std::string charMapFile_;
  int itemWidth_ = 0;
  int itemHeight_ = 0;
  int startChar_ = 0;
};

}  // namespace engine
