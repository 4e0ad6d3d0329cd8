#pragma once
// A panel: background picture (optionally nine-sliced, insets kept exactly as
// set), background colour (NONE or SOLID with its opacity), and optional
// clipping of its children's hit tests to its rectangle. Touch is off and
// the anchor is (0, 0) by default; the size is explicit. Used as list rows
// with name, tag and user data. Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
namespace ui {

class Layout : public Widget {
 public:
  enum class BackGroundColorType { NONE = 0, SOLID = 1, GRADIENT = 2 };
  enum class Type { ABSOLUTE = 0, VERTICAL, HORIZONTAL, RELATIVE };

  static Layout* create();
  bool init() override;

  // A missing picture leaves the background empty (one log line).
  void setBackGroundImage(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void removeBackGroundImage();
  const std::string& getBackGroundImageName() const { return backgroundName_; }
  void setBackGroundImageScale9Enabled(bool enabled);
  bool isBackGroundImageScale9Enabled() const { return backgroundScale9_; }
  void setBackGroundImageCapInsets(const Rect& insets);
  const Rect& getBackGroundImageCapInsets() const { return backgroundInsets_; }
  Size getBackGroundImageTextureSize() const;
  Scale9Sprite* getBackGroundImageRenderer() const { return background_; }

  void setBackGroundColorType(BackGroundColorType type) { colorType_ = type; }
  BackGroundColorType getBackGroundColorType() const { return colorType_; }
  void setBackGroundColor(const Color3B& color) { backgroundColor_ = color; }
  const Color3B& getBackGroundColor() const { return backgroundColor_; }
  void setBackGroundColorOpacity(uint8_t opacity) { backgroundOpacity_ = opacity; }
  uint8_t getBackGroundColorOpacity() const { return backgroundOpacity_; }

  virtual void setClippingEnabled(bool enabled) { clipping_ = enabled; }
  bool isClippingEnabled() const { return clipping_; }
  bool isClippingChildren() const override { return clipping_; }

  void setLayoutType(Type type) { layoutType_ = type; }
  Type getLayoutType() const { return layoutType_; }

 protected:
  Layout() = default;
  void adaptRenderers() override;

 private:
  Scale9Sprite* background_ = nullptr;  // protected child
  std::string backgroundName_;
  bool backgroundScale9_ = false;
  Rect backgroundInsets_;
  BackGroundColorType colorType_ = BackGroundColorType::NONE;
  Color3B backgroundColor_ = Color3B::WHITE;
  uint8_t backgroundOpacity_ = 255;
  bool clipping_ = false;
  Type layoutType_ = Type::ABSOLUTE;
};

}  // namespace ui
}  // namespace engine
