#pragma once
// A single-line edit box: size, nine-slice background (a sprite or a file),
// placeholder, maximum length in code points, text, and font and input
// settings (stored). A touch that ends inside makes it the keyboard's target.
// Touch is on by default. Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
namespace ui {

class EditBox : public Widget, public IMEDelegate {
 public:
  enum class InputMode { ANY = 0, EMAIL_ADDRESS, NUMERIC, PHONE_NUMBER, URL, DECIMAL, SINGLE_LINE };
  enum class InputFlag { PASSWORD = 0, SENSITIVE, INITIAL_CAPS_WORD, INITIAL_CAPS_SENTENCE,
                         INITIAL_CAPS_ALL_CHARACTERS };
  enum class KeyboardReturnType { DEFAULT = 0, DONE, SEND, SEARCH, GO };

  // Takes a reference to `background` (may be null).
  static EditBox* create(const Size& size, Scale9Sprite* background);
  // Null, with one log line, when the file is missing.
  static EditBox* create(const Size& size, const std::string& backgroundFile,
                         TextureResType type = TextureResType::LOCAL);

  void setText(const std::string& text);
  const std::string& getText() const { return text_; }
  void setPlaceHolder(const std::string& placeholder) { placeholder_ = placeholder; }
  const std::string& getPlaceHolder() const { return placeholder_; }
  // 0 or less means no limit.
  void setMaxLength(int length);
  int getMaxLength() const { return maxLength_; }

  void setFontName(const std::string& font) { fontName_ = font; }
  const std::string& getFontName() const { return fontName_; }
  void setFontSize(int size) { fontSize_ = size; }
  int getFontSize() const { return fontSize_; }
  void setFontColor(const Color3B& color) { fontColor_ = color; }
  const Color3B& getFontColor() const { return fontColor_; }
  void setPlaceholderFontColor(const Color3B& color) { placeholderColor_ = color; }
  const Color3B& getPlaceholderFontColor() const { return placeholderColor_; }
  void setInputMode(InputMode mode) { inputMode_ = mode; }
  InputMode getInputMode() const { return inputMode_; }
  void setInputFlag(InputFlag flag) { inputFlag_ = flag; }
  InputFlag getInputFlag() const { return inputFlag_; }
  void setReturnType(KeyboardReturnType type) { returnType_ = type; }
  KeyboardReturnType getReturnType() const { return returnType_; }

  Scale9Sprite* getBackgroundSprite() const { return background_; }
  std::string getDumpText() const override { return text_.empty() ? placeholder_ : text_; }
  void openKeyboard() { IMEDispatcher::getInstance()->attach(this); }
  void closeKeyboard() { IMEDispatcher::getInstance()->detach(this); }

  void insertText(const char* text, size_t length) override;
  void deleteBackward() override;

 protected:
  EditBox() = default;
  ~EditBox() override;
  bool initWithSizeAndBackground(const Size& size, Scale9Sprite* background);
  void releaseUpEvent() override;
  void adaptRenderers() override;

 private:
  Scale9Sprite* background_ = nullptr;
  std::string text_;
  std::string placeholder_;
  int maxLength_ = 0;
  std::string fontName_;
  int fontSize_ = 20;
  Color3B fontColor_ = Color3B::WHITE;
  Color3B placeholderColor_ = Color3B::GRAY;
  InputMode inputMode_ = InputMode::SINGLE_LINE;
  InputFlag inputFlag_ = InputFlag::INITIAL_CAPS_ALL_CHARACTERS;
  KeyboardReturnType returnType_ = KeyboardReturnType::DEFAULT;
};

}  // namespace ui
}  // namespace engine
