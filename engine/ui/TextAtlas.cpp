/*
 * Shows a string through a character-map Label that is built anew whenever the picture or cell
 * size is set. The widget keeps its own copy of the text, so the string survives while there is no
 * label, and the size is then zero.
 */
#include "engine/ui/TextAtlas.h"

#include "engine/scene/Label.h"

namespace engine {
namespace ui {

TextAtlas* TextAtlas::create() {
  auto* t = new TextAtlas();
  if (!t->init()) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

TextAtlas* TextAtlas::create(const std::string& text, const std::string& charMapFile,
                             int itemWidth, int itemHeight, const std::string& startChar) {
  TextAtlas* t = create();
  if (t) t->setProperty(text, charMapFile, itemWidth, itemHeight, startChar);
  return t;
}

bool TextAtlas::init() {
  if (!Widget::init()) return false;
  ignoreContentAdaptWithSize(true);
  return true;
}

// May be called repeatedly: the old label is removed before its replacement is made, and setString
// then fills and measures the new one.
void TextAtlas::setProperty(const std::string& text, const std::string& charMapFile,
                            int itemWidth, int itemHeight, const std::string& startChar) {
  if (atlas_ != nullptr) {
    removeProtectedChild(atlas_);
    atlas_ = nullptr;
  }
  // Only the first byte counts: "0" gives 48. The cast keeps bytes above 127 positive where char
  // is signed.
  const int first = startChar.empty() ? 0 : static_cast<unsigned char>(startChar[0]);
  atlas_ = Label::createWithCharMap(charMapFile, itemWidth, itemHeight, first);
  if (atlas_ != nullptr) addProtectedChild(atlas_, -1);
  setString(text);
}

void TextAtlas::setString(const std::string& text) {
  text_ = text;
  if (atlas_) atlas_->setString(text);
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}

Node* TextAtlas::getVirtualRenderer() { return atlas_; }

Size TextAtlas::getVirtualRendererSize() const {
  return atlas_ ? atlas_->getContentSize() : Size::ZERO;
}

// Centres the label in the widget, if there is one.
void TextAtlas::adaptRenderers() {
  if (atlas_ == nullptr) return;
  const Size& s = getContentSize();
  atlas_->setPosition(Vec2(s.width / 2, s.height / 2));
}

}  // namespace ui
}  // namespace engine
