/*
 * Edits a string held by the widget and uses the label only to display it or the placeholder.
 * Changes to the text pass through refreshLabel, which picks what to show and remeasures, and
 * keyboard edits then report through send. The IME dispatcher holds the attachment, so attaching
 * and detaching ask it for the current state instead of keeping a flag here.
 */
#include "engine/ui/TextField.h"

#include "engine/scene/TextMetrics.h"

namespace engine {
namespace ui {

TextField* TextField::create() {
  auto* t = new TextField();
  if (!t->init()) {
    delete t;
    return nullptr;
  }
  t->autorelease();
  return t;
}

TextField* TextField::create(const std::string& placeholder, const std::string& font,
                             float fontSize) {
  TextField* t = create();
  if (t) {
    t->setFontName(font);
    t->setFontSize(fontSize);
    t->setPlaceHolder(placeholder);
  }
  return t;
}

// Goes straight to the dispatcher, because detachWithIME could retain and call back with an object
// already being destroyed.
TextField::~TextField() { IMEDispatcher::getInstance()->detach(this); }

bool TextField::init() {
  if (!Widget::init()) return false;
  label_ = Label::create();
  addProtectedChild(label_, -1);
  ignoreContentAdaptWithSize(true);
  setTouchEnabled(true);
  return true;
}

void TextField::refreshLabel() {
  label_->setString(text_.empty() ? placeholder_ : text_);
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void TextField::setPlaceHolder(const std::string& placeholder) {
  placeholder_ = placeholder;
  refreshLabel();
}

// Text set by code is cut to the maximum length as typed text is, but sends no event.
void TextField::setString(const std::string& text) {
  text_ = text;
  if (maxLengthEnabled_ && maxLength_ >= 0) {
    text_ = TextMetrics::prefix(text_, static_cast<size_t>(maxLength_));
  }
  refreshLabel();
}

int TextField::getStringLength() const {
  return static_cast<int>(TextMetrics::charCount(text_));
}

void TextField::setFontSize(float size) {
  label_->setSystemFontSize(size);
  refreshLabel();
}

float TextField::getFontSize() const { return label_->getSystemFontSize(); }

void TextField::setFontName(const std::string& font) { label_->setSystemFontName(font); }

const std::string& TextField::getFontName() const { return label_->getSystemFontName(); }

void TextField::setTextAreaSize(const Size& size) {
  label_->setDimensions(size.width, size.height);
  refreshLabel();
}

void TextField::setTextHorizontalAlignment(TextHAlignment alignment) {
  label_->setHorizontalAlignment(alignment);
}

void TextField::setTextVerticalAlignment(TextVAlignment alignment) {
  label_->setVerticalAlignment(alignment);
}

// The retain lets a handler remove the field without destroying it while its callback is running.
void TextField::send(EventType type) {
  retain();
  if (callback_) callback_(this, type);
  release();
}

void TextField::attachWithIME() {
  // Attaching twice sends only one event. The dispatcher is updated before the event goes out.
  if (isAttachedWithIME()) return;
  IMEDispatcher::getInstance()->attach(this);
  send(EventType::ATTACH_WITH_IME);
}

void TextField::detachWithIME() {
  if (!isAttachedWithIME()) return;
  IMEDispatcher::getInstance()->detach(this);
  send(EventType::DETACH_WITH_IME);
}

void TextField::didDetachWithIME() { send(EventType::DETACH_WITH_IME); }

// Input ends at the first newline, which also closes the keyboard. With a maximum of 5 and 3
// characters present, "abcd\nx" becomes "abcd", is cut to "ab", sends INSERT_TEXT and then
// detaches. A lone newline only detaches.
void TextField::insertText(const char* text, size_t length) {
  std::string in(text, length);
  const size_t newline = in.find('\n');
  const bool detachAfter = newline != std::string::npos;
  if (detachAfter) in.erase(newline);
  if (!in.empty()) {
    if (maxLengthEnabled_) {
      const size_t have = TextMetrics::charCount(text_);
      // The comparison comes before the subtraction because size_t would wrap if the text were
      // already longer than the limit.
      const size_t room = maxLength_ > 0 && static_cast<size_t>(maxLength_) > have
                              ? static_cast<size_t>(maxLength_) - have
                              : 0;
      in = TextMetrics::prefix(in, room);
    }
    if (!in.empty()) {
      text_ += in;
      refreshLabel();
      send(EventType::INSERT_TEXT);
    }
  }
  if (detachAfter) detachWithIME();
}

// The label is refreshed before the event, so a handler sees the new text and size. Empty text
// sends nothing.
void TextField::deleteBackward() {
  if (text_.empty()) return;
  text_ = TextMetrics::dropLast(text_);
  refreshLabel();
  send(EventType::DELETE_BACKWARD);
}

// The base class reports the release first, and its handlers may drop the field, so the retain
// keeps it valid for attaching.
void TextField::releaseUpEvent() {
  retain();
  Widget::releaseUpEvent();
  attachWithIME();
  release();
}

Node* TextField::getVirtualRenderer() { return label_; }

Size TextField::getVirtualRendererSize() const {
  return label_ ? label_->getContentSize() : Size::ZERO;
}

void TextField::adaptRenderers() {
  if (label_ == nullptr) return;
  const Size& s = getContentSize();
  label_->setPosition(Vec2(s.width / 2, s.height / 2));
}

}  // namespace ui
}  // namespace engine
