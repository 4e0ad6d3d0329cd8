/*
 * Runs item callbacks and keeps each item's look and size matched to its child nodes. The sprite
 * item shows one of up to three images according to its enabled and selected state, while the
 * label item takes its size from its label. Both init paths go through initWithCallback() before
 * adding children.
 */
#include "engine/scene/MenuItem.h"

#include <cassert>

#include "engine/scene/Label.h"

namespace engine {

MenuItem::MenuItem() { setAnchorPoint(Vec2::ANCHOR_MIDDLE); }

MenuItem::~MenuItem() = default;

bool MenuItem::initWithCallback(const Callback& callback) {
  if (!Node::init()) return false;
  callback_ = callback;
  return true;
}

void MenuItem::activate() {
  // A disabled item or an empty callback makes this a no-op.
  if (!enabled_ || !callback_) return;
  // The callback may close the menu that holds this item.
  retain();
  // A local copy, so the function being run survives even if callback_ is replaced or cleared
  // during the call.
  Callback callback = callback_;
  callback(this);
  // May delete the item, so nothing may use it after this line.
  release();
}

MenuItemSprite* MenuItemSprite::create(Node* normal, Node* selected, Node* disabled,
                                       const Callback& callback) {
  auto* item = new MenuItemSprite();
  if (item->initWithImages(normal, selected, disabled, callback)) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItemSprite::initWithImages(Node* normal, Node* selected, Node* disabled,
                                    const Callback& callback) {
  assert(normal && "a menu item needs its normal image");
  // Repeats the assert's check for builds where asserts are compiled out; create() then returns
  // null.
  if (!normal || !initWithCallback(callback)) return false;
  normal_ = normal;
  selectedImage_ = selected;
  disabled_ = disabled;
  // The selected and disabled images are optional. All images share the bottom-left corner, so
  // switching between them does not shift the item.
  for (Node* image : {normal_, selectedImage_, disabled_}) {
    if (!image) continue;
    image->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
    image->setPosition(Vec2::ZERO);
    addChild(image);
  }
  // The normal image alone sets the size, so the item's bounds stay the same whichever image is
  // shown.
  setContentSize(normal_->getContentSize());
  updateLook();
  return true;
}

void MenuItemSprite::selected() {
  // The base call comes first because updateLook() reads the state it changes.
  MenuItem::selected();
  updateLook();
}

void MenuItemSprite::unselected() {
  MenuItem::unselected();
  updateLook();
}

void MenuItemSprite::setEnabled(bool enabled) {
  MenuItem::setEnabled(enabled);
  updateLook();
}

// Disabled wins over selected. A disabled item without a disabled image shows the normal one, even
// while selected, and so does a selected item without a selected image.
void MenuItemSprite::updateLook() {
  Node* shown = normal_;
  if (!isEnabled()) {
    if (disabled_) shown = disabled_;
  } else if (isSelected() && selectedImage_) {
    shown = selectedImage_;
  }
  for (Node* image : {normal_, selectedImage_, disabled_}) {
    if (image) image->setVisible(image == shown);
  }
}

MenuItemLabel* MenuItemLabel::create(Label* label, const Callback& callback) {
  auto* item = new MenuItemLabel();
  if (item->initWithLabel(label, callback)) {
    item->autorelease();
    return item;
  }
  delete item;
  return nullptr;
}

bool MenuItemLabel::initWithLabel(Label* label, const Callback& callback) {
  assert(label && "a menu item needs its label");
  if (!label || !initWithCallback(callback)) return false;
  label_ = label;
  label_->setAnchorPoint(Vec2::ANCHOR_BOTTOM_LEFT);
  label_->setPosition(Vec2::ZERO);
  addChild(label_);
  fitToLabel();
  return true;
}

void MenuItemLabel::setString(const std::string& text) {
  label_->setString(text);
  // New text can change the label's size, and the item's own size must follow it.
  fitToLabel();
}

std::string MenuItemLabel::getDumpText() const { return label_->getString(); }

void MenuItemLabel::fitToLabel() { setContentSize(label_->getContentSize()); }

}  // namespace engine
