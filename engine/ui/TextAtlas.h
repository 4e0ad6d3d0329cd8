#pragma once
// A character-atlas text widget: size (bytes x item width, item height). A
// missing picture leaves it empty with one log line. Touch is off by default.
// Main thread.

#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Label;
namespace ui {

class TextAtlas : public Widget {
 public:
  static TextAtlas* create();
  static TextAtlas* create(const std::string& text, const std::string& charMapFile,
                           int itemWidth, int itemHeight, const std::string& startChar);
  bool init() override;

  void setProperty(const std::string& text, const std::string& charMapFile, int itemWidth,
                   int itemHeight, const std::string& startChar);
  void setString(const std::string& text);
  const std::string& getString() const { return text_; }
  int getStringLength() const { return static_cast<int>(text_.size()); }
  Label* getAtlasRenderer() const { return atlas_; }
  std::string getDumpText() const override { return text_; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

 protected:
  TextAtlas() = default;
  void adaptRenderers() override;

 private:
  Label* atlas_ = nullptr;  // null until a picture loads
  std::string text_;
};

}  // namespace ui
}  // namespace engine
