/*
 * Keeps the text of an edit box and connects the box to the keyboard. A finished touch attaches it
 * to the IMEDispatcher, which then feeds insertText and deleteBackward until the box detaches or
 * another delegate takes over. Both setText and insertText hold text_ to maxLength_ when that is
 * above 0.
 */
#include "engine/ui/EditBox.h"

#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/TextMetrics.h"

namespace engine {
namespace ui {

EditBox* EditBox::create(const Size& size, Scale9Sprite* background) {
  auto* e = new EditBox();
  if (!e->initWithSizeAndBackground(size, background)) {
    delete e;
    return nullptr;
  }
  e->autorelease();
  return e;
}

EditBox* EditBox::create(const Size& size, const std::string& backgroundFile,
                         TextureResType type) {
  Scale9Sprite* bg = type == TextureResType::LOCAL
                         ? Scale9Sprite::create(backgroundFile)
                         : Scale9Sprite::createWithSpriteFrameName(backgroundFile);
  if (bg == nullptr) return nullptr;  // the loader logged the fault
  return create(size, bg);
}

EditBox::~EditBox() { IMEDispatcher::getInstance()->detach(this); }

bool EditBox::initWithSizeAndBackground(const Size& size, Scale9Sprite* background) {
  if (!Widget::init()) return false;
  background_ = background;
  if (background_) addProtectedChild(background_, -1);
  ignoreContentAdaptWithSize(false);
  setContentSize(size);
  setTouchEnabled(true);
  return true;
}

void EditBox::setText(const std::string& text) {
  text_ = maxLength_ > 0 ? TextMetrics::prefix(text, static_cast<size_t>(maxLength_)) : text;
}

// Running the stored text through setText applies a lower limit at once: "hello" with limit 3
// becomes "hel". Raising the limit later does not bring the lost characters back.
void EditBox::setMaxLength(int length) {
  maxLength_ = length;
  setText(text_);
}

// Keeps what precedes the first newline, cuts it to the room left, and appends it. With limit 5
// and text "abc", typing "defg\nxy" adds "de" and closes the keyboard.
void EditBox::insertText(const char* text, size_t length) {
  std::string in(text, length);
  const size_t newline = in.find('\n');
  if (newline != std::string::npos) in.erase(newline);
  if (maxLength_ > 0) {
    const size_t have = TextMetrics::charCount(text_);
    // The comparison comes first because the subtraction is unsigned and would wrap if the text
    // were longer than the limit.
    const size_t room = static_cast<size_t>(maxLength_) > have ? maxLength_ - have : 0;
    in = TextMetrics::prefix(in, room);
  }
  text_ += in;
  if (newline != std::string::npos) closeKeyboard();
}

void EditBox::deleteBackward() { text_ = TextMetrics::dropLast(text_); }

void EditBox::releaseUpEvent() {
  // Holds the box through the base call, whose callbacks may release it, so openKeyboard still has
  // a live object.
  retain();
  Widget::releaseUpEvent();
  openKeyboard();
  release();
}

void EditBox::adaptRenderers() {
  if (background_ == nullptr) return;
  const Size& s = getContentSize();
  background_->setPosition(Vec2(s.width / 2, s.height / 2));
  background_->setPreferredSize(s);
}

}  // namespace ui
}  // namespace engine
