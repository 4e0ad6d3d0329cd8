#pragma once
// A text widget over a Label (same metrics): string, font size and name, text
// area (the label's dimensions), alignments and colour. Its size is the
// text's unless content adaptation is off. Touch is off by default; when
// enabled it takes touches and calls back like any widget. Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/scene/Label.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {

class Text : public Widget {
 public:
  static Text* create();
  static Text* create(const std::string& text, const std::string& font, float fontSize);
  bool init() override;

  void setString(const std::string& text);
  const std::string& getString() const;
  void setFontSize(float size);
  float getFontSize() const;
  void setFontName(const std::string& font);
  const std::string& getFontName() const;
  // A width > 0 wraps; a height > 0 fixes the height (0 follows the lines).
  void setTextAreaSize(const Size& size);
  Size getTextAreaSize() const;
  void setTextHorizontalAlignment(TextHAlignment alignment);
  TextHAlignment getTextHorizontalAlignment() const;
  void setTextVerticalAlignment(TextVAlignment alignment);
  TextVAlignment getTextVerticalAlignment() const;
  void setTextColor(const Color4B& color);
  const Color4B& getTextColor() const;
  void enableOutline(const Color4B& color, int size = 1);
  void enableShadow(const Color4B& color = Color4B(0, 0, 0, 128), const Size& offset = Size(2, -2),
                    int blur = 0);
  int getStringLength() const;

  std::string getDumpText() const override { return getString(); }
  Label* getLabelRenderer() const { return label_; }
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

 protected:
  Text() = default;
  void adaptRenderers() override;
  void textChanged();

 private:
  Label* label_ = nullptr;
};

}  // namespace ui
}  // namespace engine
