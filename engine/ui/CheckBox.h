#pragma once
// A check box with five pictures (box, box selected, cross, box disabled,
// cross disabled). setSelected is silent. A touch released inside calls back
// the touch callback (ENDED), then toggles, then sends SELECTED or
// UNSELECTED. A disabled box takes no touches; turning touch off changes no
// look. Touch is on by default. Main thread.

#include <functional>
#include <string>

#include "engine/ui/Widget.h"

namespace engine {
class Scale9Sprite;
namespace ui {

class CheckBox : public Widget {
 public:
  enum class EventType { SELECTED = 0, UNSELECTED = 1 };
  using ccCheckBoxCallback = std::function<void(Ref*, EventType)>;

  static CheckBox* create();
  static CheckBox* create(const std::string& box, const std::string& boxSelected,
                          const std::string& cross, const std::string& boxDisabled,
                          const std::string& crossDisabled,
                          TextureResType type = TextureResType::LOCAL);
  bool init() override;

  void loadTextures(const std::string& box, const std::string& boxSelected,
                    const std::string& cross, const std::string& boxDisabled,
                    const std::string& crossDisabled, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGround(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGroundSelected(const std::string& name,
                                     TextureResType type = TextureResType::LOCAL);
  void loadTextureFrontCross(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureBackGroundDisabled(const std::string& name,
                                     TextureResType type = TextureResType::LOCAL);
  void loadTextureFrontCrossDisabled(const std::string& name,
                                     TextureResType type = TextureResType::LOCAL);

  void setSelected(bool selected);
  bool isSelected() const { return selected_; }
  void addEventListener(const ccCheckBoxCallback& callback) { callback_ = callback; }

  Scale9Sprite* getBackGroundRenderer() const { return box_; }
  Scale9Sprite* getFrontCrossRenderer() const { return cross_; }
  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;

 protected:
  CheckBox() = default;
  void releaseUpEvent() override;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;

 private:
  void load(Scale9Sprite* renderer, const std::string& name, TextureResType type);
  void showCross();

  Scale9Sprite* box_ = nullptr;
  Scale9Sprite* boxSelected_ = nullptr;
  Scale9Sprite* cross_ = nullptr;
  Scale9Sprite* boxDisabled_ = nullptr;
  Scale9Sprite* crossDisabled_ = nullptr;
  bool selected_ = false;
  ccCheckBoxCallback callback_;
};

}  // namespace ui
}  // namespace engine
