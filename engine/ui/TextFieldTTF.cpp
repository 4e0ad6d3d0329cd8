/*
 * Keeps the typed text in input_ and puts either it or the placeholder on the label, so what is
 * drawn and what is stored differ while nothing has been typed. Keyboard text and deletions are
 * offered to the delegate first and, unless refused, reach setString, which stores the text and
 * redraws through showText.
 */
#include "engine/ui/TextFieldTTF.h"

#include "engine/scene/TextMetrics.h"

namespace engine {
namespace ui {

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder,
                                                     const std::string& font, float fontSize) {
  return textFieldWithPlaceHolder(placeholder, Size::ZERO, TextHAlignment::LEFT, font, fontSize);
}

TextFieldTTF* TextFieldTTF::textFieldWithPlaceHolder(const std::string& placeholder,
                                                     const Size& dimensions,
                                                     TextHAlignment alignment,
                                                     const std::string& font, float fontSize) {
  auto* t = new TextFieldTTF();
  if (!t->initWithFont("", font, fontSize, dimensions, alignment, TextVAlignment::TOP)) {
    delete t;
    return nullptr;
  }
  t->placeholder_ = placeholder;
  t->showText();
  t->autorelease();
  return t;
}

// Goes straight to the dispatcher, so the delegate is not asked and cannot refuse.
TextFieldTTF::~TextFieldTTF() { IMEDispatcher::getInstance()->detach(this); }

// The qualified call matters: the virtual setString would call showText again without end.
void TextFieldTTF::showText() { Label::setString(input_.empty() ? placeholder_ : input_); }

void TextFieldTTF::setString(const std::string& text) {
  input_ = text;
  showText();
}

int TextFieldTTF::getCharCount() const {
  return static_cast<int>(TextMetrics::charCount(input_));
}

void TextFieldTTF::setPlaceHolder(const std::string& placeholder) {
  placeholder_ = placeholder;
  showText();
}

bool TextFieldTTF::attachWithIME() {
  if (delegate_ && delegate_->onTextFieldAttachWithIME(this)) return false;
  IMEDispatcher::getInstance()->attach(this);
  return true;
}

bool TextFieldTTF::detachWithIME() {
  if (delegate_ && delegate_->onTextFieldDetachWithIME(this)) return false;
  IMEDispatcher::getInstance()->detach(this);
  return true;
}

void TextFieldTTF::insertText(const char* text, size_t length) {
  std::string in(text, length);
  const size_t newline = in.find('\n');
  // Cuts from the first newline to the end: "ab\ncd" inserts "ab" and drops "cd".
  if (newline != std::string::npos) in.erase(newline);
  if (!in.empty()) {
    if (!(delegate_ && delegate_->onTextFieldInsertText(this, in.data(), in.size()))) {
      // Through the virtual setter, so fields that follow their text (a
      // cursor, a scrolled label) see typing like any other change.
      setString(input_ + in);
    }
  }
  // Comes last so the text before the newline is handled first; a lone newline only detaches, and
  // the delegate may still refuse that.
  if (newline != std::string::npos) detachWithIME();
}

void TextFieldTTF::deleteBackward() {
  if (input_.empty()) return;
  const std::string kept = TextMetrics::dropLast(input_);
  // Takes the tail by length, so kept must be a prefix of input_: "abc" kept as "ab" removes "c".
  const std::string removed = input_.substr(kept.size());
  if (delegate_ && delegate_->onTextFieldDeleteBackward(this, removed.data(), removed.size())) {
    return;
  }
  setString(kept);
}

}  // namespace ui
}  // namespace engine
