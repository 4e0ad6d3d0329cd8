/*
 * Shows one picture through a single Scale9Sprite. Loading refills that sprite and passes its
 * original size on to the widget, while adaptRenderers decides whether the picture is nine-sliced,
 * scaled or left at its own size.
 */
#include "engine/ui/ImageView.h"

#include "engine/scene/Scale9Sprite.h"

namespace engine {
namespace ui {

ImageView* ImageView::create() {
  auto* v = new ImageView();
  if (!v->init()) {
    delete v;
    return nullptr;
  }
  v->autorelease();
  return v;
}

ImageView* ImageView::create(const std::string& name, TextureResType type) {
  ImageView* v = create();
  if (v) v->loadTexture(name, type);
  return v;
}

bool ImageView::init() {
  if (!Widget::init()) return false;
  renderer_ = Scale9Sprite::create();
  addProtectedChild(renderer_, -1);
  ignoreContentAdaptWithSize(true);
  return true;
}

void ImageView::loadTexture(const std::string& name, TextureResType type) {
  // An empty name changes nothing: the old picture, textureName_ and loaded_ all stay. A failed
  // load does store the new name, so loaded_ is what tells the two apart.
  if (name.empty()) return;
  textureName_ = name;
  loaded_ = type == TextureResType::LOCAL ? renderer_->initWithFile(name, Rect::ZERO, insets_)
                                          : renderer_->initWithSpriteFrameName(name, insets_);
  if (!loaded_) renderer_->clearPicture();
  renderer_->setCapInsets(insets_);
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}

void ImageView::setScale9Enabled(bool enabled) {
  // Without this return, a second enable would save the false set by the first as prevIgnoreSize_,
  // and disabling could no longer restore the earlier mode.
  if (enabled == scale9_) return;
  scale9_ = enabled;
  if (enabled) {
    prevIgnoreSize_ = isIgnoreContentAdaptWithSize();
    ignoreContentAdaptWithSize(false);
  } else {
    ignoreContentAdaptWithSize(prevIgnoreSize_);
  }
}

void ImageView::setCapInsets(const Rect& insets) {
  insets_ = insets;
  renderer_->setCapInsets(insets);
}

Node* ImageView::getVirtualRenderer() { return renderer_; }

Size ImageView::getVirtualRendererSize() const {
  return renderer_ ? renderer_->getOriginalSize() : Size::ZERO;
}

// For a 100 x 50 picture in a 200 x 150 widget, nine-slice sets the preferred size to 200 x 150 at
// scale 1. Otherwise, with content adaptation off, the scales are 2 and 3. An empty picture skips
// the division and gets scale 1.
void ImageView::adaptRenderers() {
  if (renderer_ == nullptr) return;
  const Size& s = getContentSize();
  renderer_->setPosition(Vec2(s.width / 2, s.height / 2));
  const Size& o = renderer_->getOriginalSize();
  if (scale9_) {
    renderer_->setPreferredSize(s);
    renderer_->setScale(1.f);
  } else {
    renderer_->setPreferredSize(o);
    if (!isIgnoreContentAdaptWithSize() && o.width > 0 && o.height > 0) {
      renderer_->setScaleX(s.width / o.width);
      renderer_->setScaleY(s.height / o.height);
    } else {
      renderer_->setScale(1.f);
    }
  }
}

}  // namespace ui
}  // namespace engine
