/*
 * Builds text and atlas labels and keeps their content size in step with their text. Both init
 * paths store their settings and end in relayout(), and so does each setter here that changes the
 * text or a layout option. relayout() picks the measuring rule from charMap_, which is set once an
 * atlas picture has loaded. The line list and content size are therefore derived state and should
 * not be changed elsewhere.
 */
#include "engine/scene/Label.h"

#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"

namespace engine {

Label::Label() { setAnchorPoint(Vec2(0.5f, 0.5f)); }

Label* Label::create() { return createWithSystemFont("", "", kDefaultFontSize); }

Label* Label::createWithSystemFont(const std::string& text, const std::string& font,
                                   float fontSize, const Size& dimensions, TextHAlignment hAlign,
                                   TextVAlignment vAlign) {
  auto* l = new Label();
  if (!l->initWithFont(text, font, fontSize, dimensions, hAlign, vAlign)) {
    // Deleted directly because the label has not been given to the autorelease pool yet.
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

Label* Label::createWithTTF(const std::string& text, const std::string& fontFile, float fontSize,
                            const Size& dimensions, TextHAlignment hAlign,
                            TextVAlignment vAlign) {
  return createWithSystemFont(text, fontFile, fontSize, dimensions, hAlign, vAlign);
}

Label* Label::createWithCharMap(const std::string& charMapFile, int itemWidth, int itemHeight,
                                int startChar) {
  auto* l = new Label();
  if (!l->initWithCharMap(charMapFile, itemWidth, itemHeight, startChar)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool Label::initWithFont(const std::string& text, const std::string& font, float fontSize,
                         const Size& dimensions, TextHAlignment h, TextVAlignment v) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  fontName_ = font;
  fontSize_ = fontSize;
  // The size is kept twice: fontSize_ answers the getter and options_ feeds the metrics, so both
  // must change together, as in setSystemFontSize().
  options_.fontSize = fontSize;
  options_.width = dimensions.width;
  options_.height = dimensions.height;
  hAlign_ = h;
  vAlign_ = v;
  text_ = text;
  relayout();
  return true;
}

bool Label::initWithCharMap(const std::string& file, int itemWidth, int itemHeight,
                            int startChar) {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // Loaded before charMap_ is set, so a missing picture fails the init without switching the label
  // to atlas mode.
  if (TextureCache::getInstance()->addImage(file) == nullptr) return false;  // cache logged
  charMap_ = true;
  charMapFile_ = file;
  itemWidth_ = itemWidth;
  itemHeight_ = itemHeight;
  startChar_ = startChar;
  relayout();
  return true;
}

void Label::setString(const std::string& text) {
  // Unchanged text keeps the current layout and skips the measuring.
  if (text == text_) return;
  text_ = text;
  relayout();
}

void Label::setSystemFontSize(float size) {
  fontSize_ = size;
  options_.fontSize = size;
  relayout();
}

void Label::setDimensions(float width, float height) {
  options_.width = width;
  options_.height = height;
  relayout();
}

void Label::setMaxLineWidth(float width) {
  options_.maxLineWidth = width;
  relayout();
}

void Label::setLineBreakWithoutSpace(bool breakAnywhere) {
  options_.lineBreakWithoutSpace = breakAnywhere;
  relayout();
}

// Counts characters, not bytes: a two-byte UTF-8 letter adds 1 here but two cells to the width of
// an atlas label.
int Label::getStringLength() const {
  return static_cast<int>(TextMetrics::charCount(text_));
}

// In atlas mode the layout options are ignored, so font size, dimensions and line width have no
// effect on the size. Three bytes with 16 x 24 cells give 48 x 24 and one line; a newline is just
// another cell. Empty text gives no lines and width 0 but keeps the cell height.
void Label::relayout() {
  if (charMap_) {
    // One cell per byte, as the atlas indexes bytes from the start char.
    layout_ = TextLayout();
    if (!text_.empty()) layout_.lines.push_back(text_);
    setContentSize(Size(static_cast<float>(text_.size()) * static_cast<float>(itemWidth_),
                        static_cast<float>(itemHeight_)));
    return;
  }
  layout_ = TextMetrics::layout(text_, options_);
  setContentSize(Size(layout_.contentWidth, layout_.contentHeight));
}

}  // namespace engine
