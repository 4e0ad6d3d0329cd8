/*
 * Wraps a Label and keeps the widget's size in step with it. Setters forward to the label, which
 * holds the text and style, so no second copy can drift. Those for string, font size and text area
 * then go through textChanged, which hands the label's new size to the base class; adaptRenderers
 * places the label within the final size.
 */
#include "engine/ui/Text.h"

namespace engine {
namespace ui {

Text* Text::create() {
  auto* t = new Text();
  if (!t->init()) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

// The font name goes in first because the two calls after it remeasure, so the final size reflects
// all three values.
Text* Text::create(const std::string& text, const std::string& font, float fontSize) {
  Text* t = create();
  if (t) {
    t->setFontName(font);
    t->setFontSize(fontSize);
    t->setString(text);
  }
  return t;
}

bool Text::init() {
  if (!Widget::init()) return false;
  label_ = Label::create();
  addProtectedChild(label_, -1);
  ignoreContentAdaptWithSize(true);
  return true;
}

// Call this after a label change that alters its measured size; otherwise the widget keeps the old
// one.
void Text::textChanged() { updateContentSizeWithTextureSize(getVirtualRendererSize()); }

void Text::setString(const std::string& text) {
  label_->setString(text);
  textChanged();
}

const std::string& Text::getString() const { return label_->getString(); }

void Text::setFontSize(float size) {
  label_->setSystemFontSize(size);
  textChanged();
}

float Text::getFontSize() const { return label_->getSystemFontSize(); }

void Text::setFontName(const std::string& font) { label_->setSystemFontName(font); }

const std::string& Text::getFontName() const { return label_->getSystemFontName(); }

// New dimensions can change the wrapping and so the height, hence the remeasure.
void Text::setTextAreaSize(const Size& size) {
  label_->setDimensions(size.width, size.height);
  textChanged();
}

Size Text::getTextAreaSize() const { return label_->getDimensions(); }

void Text::setTextHorizontalAlignment(TextHAlignment alignment) {
  label_->setHorizontalAlignment(alignment);
}

TextHAlignment Text::getTextHorizontalAlignment() const {
  return label_->getHorizontalAlignment();
}

void Text::setTextVerticalAlignment(TextVAlignment alignment) {
  label_->setVerticalAlignment(alignment);
}

TextVAlignment Text::getTextVerticalAlignment() const { return label_->getVerticalAlignment(); }

void Text::setTextColor(const Color4B& color) { label_->setTextColor(color); }

const Color4B& Text::getTextColor() const { return label_->getTextColor(); }

void Text::enableOutline(const Color4B& color, int size) { label_->enableOutline(color, size); }

void Text::enableShadow(const Color4B& color, const Size& offset, int blur) {
  label_->enableShadow(color, offset, blur);
}

int Text::getStringLength() const { return label_->getStringLength(); }

Node* Text::getVirtualRenderer() { return label_; }

Size Text::getVirtualRendererSize() const {
  // The size may be asked for before init has made the label.
  return label_ ? label_->getContentSize() : Size::ZERO;
}

// Puts the label at the middle of the widget: a size of 200 x 50 gives (100, 25).
void Text::adaptRenderers() {
  if (label_ == nullptr) return;
  const Size& s = getContentSize();
  label_->setPosition(Vec2(s.width / 2, s.height / 2));
}

}  // namespace ui
}  // namespace engine
