#pragma once
// A text input widget: placeholder (and its colour), string, font size and
// name, text area, alignments, and an optional maximum length counted in
// UTF-8 code points (an insertion is cut to the whole characters that fit).
// A touch that ends inside attaches it to the keyboard. When empty its size
// is measured on the placeholder. Events: ATTACH_WITH_IME, DETACH_WITH_IME,
// INSERT_TEXT, DELETE_BACKWARD. Touch is on by default. Main thread.

#include <functional>
#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class TextField : public Widget, public IMEDelegate {
 public:
  enum class EventType {
    ATTACH_WITH_IME = 0,
    DETACH_WITH_IME = 1,
    INSERT_TEXT = 2,
    DELETE_BACKWARD = 3
  };
  using ccTextFieldCallback = std::function<void(Ref*, EventType)>;

  static TextField* create();
  static TextField* create(const std::string& placeholder, const std::string& font,
                           float fontSize);
  bool init() override;

  void setPlaceHolder(const std::string& placeholder);
  const std::string& getPlaceHolder() const { return placeholder_; }
  void setPlaceHolderColor(const Color4B& color) { placeholderColor_ = color; }
  const Color4B& getPlaceHolderColor() const { return placeholderColor_; }
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  int getStringLength() const;
  void setFontSize(float size);
  float getFontSize() const;
  void setFontName(const std::string& font);
  const std::string& getFontName() const;
  void setTextColor(const Color4B& color) { textColor_ = color; }
  const Color4B& getTextColor() const { return textColor_; }
  void setTextAreaSize(const Size& size);
  void setTextHorizontalAlignment(TextHAlignment alignment);
  void setTextVerticalAlignment(TextVAlignment alignment);

  void setMaxLengthEnabled(bool enabled) { maxLengthEnabled_ = enabled; }
  bool isMaxLengthEnabled() const { return maxLengthEnabled_; }
  void setMaxLength(int length) { maxLength_ = length; }
  int getMaxLength() const { return maxLength_; }
  void setPasswordEnabled(bool enabled) { password_ = enabled; }
  bool isPasswordEnabled() const { return password_; }

  void attachWithIME();
  void detachWithIME();
  void addEventListener(const ccTextFieldCallback& callback) { callback_ = callback; }

  // Keyboard input.
  void insertText(const char* text, size_t length) override;
  void deleteBackward() override;
  void didDetachWithIME() override;

  Label* getLabelRenderer() const { return label_; }
  std::string getDumpText() const override { return text_.empty() ? placeholder_ : text_; }
  // True while the placeholder is what shows.
  bool isShowingPlaceHolder() const { return text_.empty(); }
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

 protected:
  TextField() = default;
  ~TextField() override;
  void releaseUpEvent() override;
  void adaptRenderers() override;
  void refreshLabel();
  void send(EventType type);

 private:
  Label* label_ = nullptr;
  std::string text_;
  std::string placeholder_;
  Color4B placeholderColor_ = Color4B::GRAY;
  Color4B textColor_ = Color4B::WHITE;
  bool maxLengthEnabled_ = false;
  int maxLength_ = 0;
  bool password_ = false;
  ccTextFieldCallback callback_;
};

}  // namespace ui
}  // namespace engine
