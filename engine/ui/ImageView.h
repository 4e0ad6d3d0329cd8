#pragma once
// A picture widget (file or sheet frame), optionally nine-sliced with cap
// insets kept exactly as set. Its size is the picture's unless content
// adaptation is off. Touch is off by default. Main thread.

#include <string>

#include "engine/base/Rect.h"
#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
namespace ui {

class ImageView : public Widget {
 public:
  static ImageView* create();
  static ImageView* create(const std::string& name, TextureResType type = TextureResType::LOCAL);
  bool init() override;

  // A missing picture leaves the renderer empty (one log line).
  void loadTexture(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getTextureName() const { return textureName_; }
  bool isTextureLoaded() const { return loaded_; }
  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(const Rect& insets);
  const Rect& getCapInsets() const { return insets_; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  Scale9Sprite* getImageRenderer() const { return renderer_; }

 protected:
  ImageView() = default;
  void adaptRenderers() override;

 private:
  Scale9Sprite* renderer_ = nullptr;
  std::string textureName_;
  bool loaded_ = false;
  bool scale9_ = false;
  bool prevIgnoreSize_ = true;
  Rect insets_;
};

}  // namespace ui
}  // namespace engine
