#pragma once
// A label that takes keyboard input: placeholder shown while the string is
// empty (getString gives "" then), code point count, placeholder colour,
// attach and detach. A delegate may refuse attach, detach, insert and delete
// by returning true, and a refusal changes nothing. No length limit of its
// own. insertText and deleteBackward are virtual so game fields can filter
// input; both change the text through the virtual setString. Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/ui/IMEDispatcher.h"

namespace engine {
namespace ui {

class TextFieldTTF;

class TextFieldDelegate {
 public:
  virtual ~TextFieldDelegate() = default;
  // Return true to refuse.
  virtual bool onTextFieldAttachWithIME(TextFieldTTF*) { return false; }
  virtual bool onTextFieldDetachWithIME(TextFieldTTF*) { return false; }
  virtual bool onTextFieldInsertText(TextFieldTTF*, const char*, size_t) { return false; }
  virtual bool onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) { return false; }
};

class TextFieldTTF : public Label, public IMEDelegate {
 public:
  static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder,
                                                const std::string& font, float fontSize);
  static TextFieldTTF* textFieldWithPlaceHolder(const std::string& placeholder,
                                                const Size& dimensions, TextHAlignment alignment,
                                                const std::string& font, float fontSize);

  void setDelegate(TextFieldDelegate* delegate) { delegate_ = delegate; }
  TextFieldDelegate* getDelegate() const { return delegate_; }

  // The typed text; "" while the placeholder shows.
  void setString(const std::string& text) override;
  const std::string& getString() const { return input_; }
  int getCharCount() const;
  void setPlaceHolder(const std::string& placeholder);
  const std::string& getPlaceHolder() const { return placeholder_; }
  void setColorSpaceHolder(const Color3B& color) { placeholderColor_ = Color4B(color, 255); }
  void setColorSpaceHolder(const Color4B& color) { placeholderColor_ = color; }
  const Color4B& getColorSpaceHolder() const { return placeholderColor_; }

  // False when the delegate refuses.
  virtual bool attachWithIME();
  virtual bool detachWithIME();

  void insertText(const char* text, size_t length) override;
  void deleteBackward() override;
  void didDetachWithIME() override {}

 protected:
  TextFieldTTF() = default;
  ~TextFieldTTF() override;
  // Shows the input, or the placeholder when it is empty.
  void showText();

 private:
  TextFieldDelegate* delegate_ = nullptr;  // not owned
  std::string input_;
  std::string placeholder_;
  Color4B placeholderColor_ = Color4B::GRAY;
};

}  // namespace ui
}  // namespace engine
