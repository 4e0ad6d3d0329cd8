#pragma once
// The game's single-line text entry box.
//
// CTextFieldTTFEx: an editable label that keeps at most a set number of
// UTF-8 characters (30 until set) and keeps the end of a long text in view
// (a text wider than the maximum shown length slides left in its clip).
// CInputText: the field in a clipped box with a blinking cursor; a tap
// inside the box attaches the keyboard, a tap outside detaches it, and the
// tap always goes on to what lies below.
//
// Text from the keyboard is untrusted: characters are stepped by their lead
// byte but never past the end of the bytes given, so a truncated or invalid
// sequence cannot make the field read beyond its input. Main thread only.

#include <string>

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/TextFieldTTF.h"

namespace engine {
class Sprite;
}

class CTextFieldTTFEx : public engine::ui::TextFieldTTF {
 public:
  // The size is not used. Null only when allocation fails.
  static CTextFieldTTFEx* createTextFieldWithPlaceHolder(const std::string& placeHolder,
                                                         const std::string& fontName,
                                                         float fontSize, const engine::Size& size);
  bool initWithPlaceHolder(const std::string& placeHolder, const std::string& fontName,
                           float fontSize, const engine::Size& size);

  void setMaxShowLen(int n) { m_nMaxShowLen = n; }
  int getMaxShowLen() const { return m_nMaxShowLen; }
  void setMaxCount(int n) { m_nMaxCount = n; }
  int getMaxCount() const { return m_nMaxCount; }
  // Label back to x = 10, y kept (the beginning of the text shows).
  void restoreLabelPos();

  // Places the label and the box's cursor after the text changed.
  void setString(const std::string& text) override;
  // Takes `length` bytes of `text`; of what passes the maximum count only
  // whole characters up to the maximum remain.
  void insertText(const char* text, size_t length) override;

  // Byte length of the UTF-8 character at `p`, told by its lead byte and
  // never more than `remaining` (at least 1 while remaining > 0).
  static size_t charLength(const unsigned char* p, size_t remaining);
  // Characters of the bytes, stepped as above.
  static int countChars(const char* text, size_t length);

 protected:
  CTextFieldTTFEx() = default;

 private:
  int m_nMaxShowLen = 0;  // points
  int m_nMaxCount = 30;   // characters
};

class CInputText : public engine::Layer {
 public:
  // Null when the layer's set-up fails or the cursor picture
  // ("tytb_cursor.png") is not in the frame cache.
  static CInputText* createWithPlaceHolder(const std::string& placeHolder,
                                           const std::string& fontName, float fontSize,
                                           const engine::Size& size);
  bool initWithPlaceHolder(const std::string& placeHolder, const std::string& fontName,
                           float fontSize, const engine::Size& size);

  // "" when the parts are missing.
  std::string getString() const;
  // The text with its beginning in view.
  void setString(const std::string& text);
  void setMaxCount(int n);
  void setMaxLineWidth(float width);

  // Always false: the tap goes on to the screens below.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;

  CTextFieldTTFEx* getField() const;

 protected:
  CInputText() = default;

 private:
  engine::Size m_size;
  engine::Sprite* m_pCursorSp = nullptr;  // child of the input
};
