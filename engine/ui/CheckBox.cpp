/*
 * Draws a check box by stacking five sprites and switching their visibility. The press-state
 * handlers show one of the three box pictures and then call showCross, which picks the cross from
 * selected_ and isBright(). The sprites are created once in init, and later loads only refill them
 * through load. A finished touch runs releaseUpEvent, which toggles through setSelected and then
 * reports to callback_.
 */
#include "engine/ui/CheckBox.h"

#include "engine/scene/Scale9Sprite.h"

namespace engine {
namespace ui {

CheckBox* CheckBox::create() {
  auto* c = new CheckBox();
  if (!c->init()) {
    delete c;
    return nullptr;
  }
  c->autorelease();
  return c;
}

CheckBox* CheckBox::create(const std::string& box, const std::string& boxSelected,
                           const std::string& cross, const std::string& boxDisabled,
                           const std::string& crossDisabled, TextureResType type) {
  CheckBox* c = create();
  if (c) c->loadTextures(box, boxSelected, cross, boxDisabled, crossDisabled, type);
  return c;
}

bool CheckBox::init() {
  if (!Widget::init()) return false;
  // The state handlers test only box_, and showCross only cross_, before touching the other
  // sprites. All five pointers must therefore be set before anything below can trigger those
  // methods.
  box_ = Scale9Sprite::create();
  boxSelected_ = Scale9Sprite::create();
  cross_ = Scale9Sprite::create();
  boxDisabled_ = Scale9Sprite::create();
  crossDisabled_ = Scale9Sprite::create();
  addProtectedChild(box_, -1);
  addProtectedChild(boxSelected_, -1);
  addProtectedChild(cross_, -1);
  addProtectedChild(boxDisabled_, -1);
  addProtectedChild(crossDisabled_, -1);
  boxSelected_->setVisible(false);
  boxDisabled_->setVisible(false);
  crossDisabled_->setVisible(false);
  showCross();
  ignoreContentAdaptWithSize(true);
  setTouchEnabled(true);
  return true;
}

// An empty name leaves the renderer as it was, so loadTextures can skip a picture by passing "". A
// name that fails to load clears the renderer instead.
void CheckBox::load(Scale9Sprite* renderer, const std::string& name, TextureResType type) {
  if (name.empty()) return;
  const bool ok = type == TextureResType::LOCAL
                      ? renderer->initWithFile(name, Rect::ZERO, Rect::ZERO)
                      : renderer->initWithSpriteFrameName(name, Rect::ZERO);
  if (!ok) renderer->clearPicture();
}

void CheckBox::loadTextures(const std::string& box, const std::string& boxSelected,
                            const std::string& cross, const std::string& boxDisabled,
                            const std::string& crossDisabled, TextureResType type) {
  loadTextureBackGround(box, type);
  loadTextureBackGroundSelected(boxSelected, type);
  loadTextureFrontCross(cross, type);
  loadTextureBackGroundDisabled(boxDisabled, type);
  loadTextureFrontCrossDisabled(crossDisabled, type);
}

void CheckBox::loadTextureBackGround(const std::string& name, TextureResType type) {
  load(box_, name, type);
  // Only the box picture is measured for the widget's size, since getVirtualRendererSize reads
  // box_ alone. The other four loaders just recentre the sprites.
  updateContentSizeWithTextureSize(getVirtualRendererSize());
}
void CheckBox::loadTextureBackGroundSelected(const std::string& name, TextureResType type) {
  load(boxSelected_, name, type);
  adaptRenderers();
}
void CheckBox::loadTextureFrontCross(const std::string& name, TextureResType type) {
  load(cross_, name, type);
  adaptRenderers();
}
void CheckBox::loadTextureBackGroundDisabled(const std::string& name, TextureResType type) {
  load(boxDisabled_, name, type);
  adaptRenderers();
}
void CheckBox::loadTextureFrontCrossDisabled(const std::string& name, TextureResType type) {
  load(crossDisabled_, name, type);
  adaptRenderers();
}

void CheckBox::setSelected(bool selected) {
  selected_ = selected;
  showCross();
}

// Shows at most one cross: selected and bright gives cross_, selected and not bright gives
// crossDisabled_, unselected hides both. It must run after each change of selected_ or of the
// look.
void CheckBox::showCross() {
  if (cross_ == nullptr) return;
  cross_->setVisible(selected_ && isBright());
  crossDisabled_->setVisible(selected_ && !isBright());
}

void CheckBox::releaseUpEvent() {
  // Callbacks run below may drop the last outside reference; this one keeps the object alive until
  // the final line.
  retain();
  Widget::releaseUpEvent();
  // Tested after the base call, so a touch callback that disables the box also stops the toggle
  // and the event.
  if (isEnabled()) {
    setSelected(!selected_);
    // selected_ already holds the new value here: a box that was false is now true and sends
    // SELECTED.
    if (callback_) callback_(this, selected_ ? EventType::SELECTED : EventType::UNSELECTED);
  }
  release();
}

void CheckBox::onPressStateChangedToNormal() {
  if (box_ == nullptr) return;  // the base sets the look before our init
  box_->setVisible(true);
  boxSelected_->setVisible(false);
  boxDisabled_->setVisible(false);
  showCross();
}

void CheckBox::onPressStateChangedToPressed() {
  if (box_ == nullptr) return;  // the base sets the look before our init
  box_->setVisible(false);
  boxSelected_->setVisible(true);
  boxDisabled_->setVisible(false);
  showCross();
}

void CheckBox::onPressStateChangedToDisabled() {
  if (box_ == nullptr) return;  // the base sets the look before our init
  box_->setVisible(false);
  boxSelected_->setVisible(false);
  boxDisabled_->setVisible(true);
  showCross();
}

Node* CheckBox::getVirtualRenderer() { return box_; }

Size CheckBox::getVirtualRendererSize() const {
  return box_ ? box_->getOriginalSize() : Size::ZERO;
}

// Centres the sprites without scaling them: a 40 x 30 content size puts all five at (20, 15).
void CheckBox::adaptRenderers() {
  if (box_ == nullptr) return;
  const Size& s = getContentSize();
  for (Scale9Sprite* r : {box_, boxSelected_, cross_, boxDisabled_, crossDisabled_}) {
    r->setPosition(Vec2(s.width / 2, s.height / 2));
  }
}

}  // namespace ui
}  // namespace engine
