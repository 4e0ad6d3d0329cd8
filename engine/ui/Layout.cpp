/*
 * Manages a panel's optional background sprite, which exists only between setBackGroundImage and
 * removeBackGroundImage. The insets and the nine-slice flag live in the panel itself, so they can
 * be set before there is a picture and they survive its removal.
 */
#include "engine/ui/Layout.h"

#include "engine/scene/Scale9Sprite.h"

namespace engine {
namespace ui {

Layout* Layout::create() {
  auto* l = new Layout();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool Layout::init() {
  if (!Widget::init()) return false;
  setAnchorPoint(Vec2::ZERO);
  ignoreContentAdaptWithSize(false);
  return true;
}

void Layout::setBackGroundImage(const std::string& name, TextureResType type) {
  // An empty name removes the background, so the sprite code below always has a name to load.
  if (name.empty()) {
    removeBackGroundImage();
    return;
  }
  if (background_ == nullptr) {
    background_ = Scale9Sprite::create();
    addProtectedChild(background_, -1);
  }
  backgroundName_ = name;
  bool ok = type == TextureResType::LOCAL
                ? background_->initWithFile(name, Rect::ZERO, backgroundInsets_)
                : background_->initWithSpriteFrameName(name, backgroundInsets_);
  if (!ok) background_->clearPicture();
  background_->setCapInsets(backgroundInsets_);
  adaptRenderers();
}

void Layout::removeBackGroundImage() {
  if (background_ != nullptr) {
    // The pointer is cleared right after the child is removed, since the other methods take a
    // non-null background_ to mean a usable sprite.
    removeProtectedChild(background_);
    background_ = nullptr;
  }
  backgroundName_.clear();
}

void Layout::setBackGroundImageScale9Enabled(bool enabled) {
  backgroundScale9_ = enabled;
  adaptRenderers();
}

void Layout::setBackGroundImageCapInsets(const Rect& insets) {
  backgroundInsets_ = insets;
  if (background_) background_->setCapInsets(insets);
}

Size Layout::getBackGroundImageTextureSize() const {
  return background_ ? background_->getOriginalSize() : Size::ZERO;
}

void Layout::adaptRenderers() {
  if (background_ == nullptr) return;
  const Size& s = getContentSize();
  background_->setPosition(Vec2(s.width / 2, s.height / 2));
  // With nine-slice the picture fills the panel; without it, it keeps its own size and is only
  // centred. A 50 x 50 picture in a 200 x 100 panel stays 50 x 50, at (100, 50).
  background_->setPreferredSize(backgroundScale9_ ? s : background_->getOriginalSize());
}

}  // namespace ui
}  // namespace engine
