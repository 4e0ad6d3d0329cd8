/*
 * A progress bar drawn by one Scale9Sprite child, with the insets and percentage kept beside it.
 * By default the bar takes its picture's size; in scale9 mode the picture is stretched to the
 * bar's size instead. init must have made the renderer before a picture or insets are set.
 */
#include "engine/ui/LoadingBar.h"

#include <cmath>

#include "engine/scene/Scale9Sprite.h"

namespace engine {
namespace ui {

LoadingBar* LoadingBar::create() {
  auto* b = new LoadingBar();
  if (!b->init()) {
    delete b;
    return nullptr;
  }
  b->autorelease();
  return b;
}

LoadingBar* LoadingBar::create(const std::string& texture, float percentage) {
  return create(texture, TextureResType::LOCAL, percentage);
}

LoadingBar* LoadingBar::create(const std::string& texture, TextureResType type,
                               float percentage) {
  LoadingBar* b = create();
  if (b) {
    b->loadTexture(texture, type);
    b->setPercent(percentage);
  }
  return b;
}

bool LoadingBar::init() {
  if (!Widget::init()) return false;
  renderer_ = Scale9Sprite::create();
  addProtectedChild(renderer_, -1);
  ignoreContentAdaptWithSize(true);
  return true;
}

void LoadingBar::loadTexture(const std::string& name, TextureResType type) {
  if (name.empty()) return;
  loaded_ = type == TextureResType::LOCAL ? renderer_->initWithFile(name, Rect::ZERO, insets_)
                                          : renderer_->initWithSpriteFrameName(name, insets_);
  if (!loaded_) renderer_->clearPicture();
  renderer_->setCapInsets(insets_);
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void LoadingBar::setScale9Enabled(bool enabled) {
  // More than a shortcut: a second true would save the false set below as the earlier value, and
  // switching scale9 off could no longer restore a true.
  if (enabled == scale9_) return;
  scale9_ = enabled;
  if (enabled) {
    prevIgnoreSize_ = isIgnoreContentAdaptWithSize();
    ignoreContentAdaptWithSize(false);
  } else {
    ignoreContentAdaptWithSize(prevIgnoreSize_);
  }
}

void LoadingBar::setCapInsets(const Rect& insets) {
  insets_ = insets;
  renderer_->setCapInsets(insets);
}

void LoadingBar::setPercent(float percent) {
  // NaN would pass both comparisons below unclamped. Infinity becomes 0 as well, not 100.
  if (!std::isfinite(percent)) percent = 0.f;
  percent_ = percent < 0.f ? 0.f : (percent > 100.f ? 100.f : percent);
}

Node* LoadingBar::getVirtualRenderer() { return renderer_; }

Size LoadingBar::getVirtualRendererSize() const {
  return renderer_ ? renderer_->getOriginalSize() : Size::ZERO;
}

void LoadingBar::adaptRenderers() {
  if (renderer_ == nullptr) return;
  const Size& s = getContentSize();
  renderer_->setPosition(Vec2(s.width / 2, s.height / 2));
  // For a bar 300 by 20 and a picture 100 by 20, the picture is 300 wide in scale9 mode, otherwise
  // 100 wide and centred.
  renderer_->setPreferredSize(scale9_ ? s : renderer_->getOriginalSize());
}

}  // namespace ui
}  // namespace engine
