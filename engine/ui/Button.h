#pragma once
// A push button: normal, pressed and disabled pictures (files or sheet
// frames, optionally nine-sliced) and a title. A missing picture leaves that
// renderer empty and logs one line; the button still exists. Its size is the
// normal picture's (or, without one, the title's) unless content adaptation is
// off. Disabled shows the disabled picture, or the normal picture greyed when
// there is none.
//
// With the pressed action on, the pictures (not the widget's scale, box or hit
// area) scale to 1.1 over 0.05 s while pressed and back to 1.0 over 0.05 s on
// release. Touch is on by default. Main thread.

#include <string>

#include "engine/base/Color.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Scale9Sprite;
namespace ui {

class Button : public Widget {
 public:
  static constexpr float kZoomScale = 1.1f;
  static constexpr float kZoomDuration = 0.05f;

  static Button* create(const std::string& normal = "", const std::string& pressed = "",
                        const std::string& disabled = "",
                        TextureResType type = TextureResType::LOCAL);
  bool init() override;

  void loadTextures(const std::string& normal, const std::string& pressed,
                    const std::string& disabled, TextureResType type = TextureResType::LOCAL);
  void loadTextureNormal(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTexturePressed(const std::string& name, TextureResType type = TextureResType::LOCAL);
  void loadTextureDisabled(const std::string& name, TextureResType type = TextureResType::LOCAL);
  const std::string& getNormalTextureName() const { return normalName_; }
  bool isNormalTextureLoaded() const { return normalLoaded_; }
  bool isPressedTextureLoaded() const { return pressedLoaded_; }
  bool isDisabledTextureLoaded() const { return disabledLoaded_; }

  void setScale9Enabled(bool enabled);
  bool isScale9Enabled() const { return scale9_; }
  void setCapInsets(const Rect& insets);
  void setCapInsetsNormalRenderer(const Rect& insets);
  void setCapInsetsPressedRenderer(const Rect& insets);
  void setCapInsetsDisabledRenderer(const Rect& insets);
  const Rect& getCapInsetsNormalRenderer() const { return insetsNormal_; }
  const Rect& getCapInsetsPressedRenderer() const { return insetsPressed_; }
  const Rect& getCapInsetsDisabledRenderer() const { return insetsDisabled_; }

  void setTitleText(const std::string& text);
  const std::string& getTitleText() const;
  void setTitleFontSize(float size);
  float getTitleFontSize() const;
  void setTitleFontName(const std::string& font);
  const std::string& getTitleFontName() const;
  void setTitleColor(const Color3B& color);
  const Color3B& getTitleColor() const;
  Label* getTitleRenderer() const { return title_; }
  std::string getDumpText() const override { return getTitleText(); }

  // Renderers accept added children (badges, counts).
  Scale9Sprite* getRendererNormal() const { return normal_; }
  Scale9Sprite* getRendererClicked() const { return pressed_; }
  Scale9Sprite* getRendererDisabled() const { return disabled_; }

  void setPressedActionEnabled(bool enabled) { pressedAction_ = enabled; }
  bool isPressedActionEnabled() const { return pressedAction_; }
  void setZoomScale(float scale) { zoomScale_ = scale; }
  float getZoomScale() const { return zoomScale_; }
  // The normal picture shown in grey (disabled without a disabled picture).
  bool isNormalRendererGrey() const { return grey_; }

  Node* getVirtualRenderer() override;
  Size getVirtualRendererSize() const override;
  void ignoreContentAdaptWithSize(bool ignore) override;

 protected:
  Button() = default;
  void onPressStateChangedToNormal() override;
  void onPressStateChangedToPressed() override;
  void onPressStateChangedToDisabled() override;
  void adaptRenderers() override;

 private:
  bool loadInto(Scale9Sprite* renderer, const std::string& name, TextureResType type,
                const Rect& insets);
  void zoomPictures(float zoom, bool animate);
  void fit(Scale9Sprite* renderer, bool loaded, Vec2* fitScale);

  Scale9Sprite* normal_ = nullptr;
  Scale9Sprite* pressed_ = nullptr;
  Scale9Sprite* disabled_ = nullptr;
  Label* title_ = nullptr;
  std::string normalName_;
  bool normalLoaded_ = false;
  bool pressedLoaded_ = false;
  bool disabledLoaded_ = false;
  bool scale9_ = false;
  bool prevIgnoreSize_ = true;
  Rect insetsNormal_, insetsPressed_, insetsDisabled_;
  bool pressedAction_ = false;
  float zoomScale_ = kZoomScale;
  float zoom_ = 1.f;
  bool grey_ = false;
  Color3B titleColor_ = Color3B::WHITE;
  Vec2 fitNormal_{1, 1}, fitPressed_{1, 1}, fitDisabled_{1, 1};
};

}  // namespace ui
}  // namespace engine
