#pragma once
// A progress bar picture with a direction (LEFT fills from the left, RIGHT
// from the right), optional nine-slicing, and a percentage clamped to 0..100
// where a non-finite value gives 0. Touch is off by default. Main thread.

#include <string>

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
namespace ui {

class LoadingBar : public Widget {
 public:
  enum class Direction { LEFT = 0, RIGHT = 1 };

  static LoadingBar* create();
  static LoadingBar* create(const std::string& texture, float percentage = 0.f);
  static LoadingBar* create(const std::string& texture, TextureResType type,
                            float percentage = 0.f);
  bool init() override;

  void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool isTextureLoaded() const { return loaded_; }
  void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return insets_; }

  void setPercent(float percent);
  float getPercent() const { return percent_; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

 protected:
  LoadingBar() = default;
  void adaptRenderers() override;

 private:
  Scale9Sprite* renderer_ = nullptr;
  bool loaded_ = false;
  Direction direction_ = Direction::LEFT;
  bool scale9_ = false;
  bool prevIgnoreSize_ = true;
  Rect insets_;
  float percent_ = 100.f;
};

}  // namespace ui
}  // namespace engine
