/*
 * Turns touches into the selection and activation of menu items. init() switches on the touch
 * listener inherited from Layer, whose callbacks arrive at the overrides here. selectedItem_
 * carries the state from one touch event to the next, and itemForTouch() decides which item a
 * point belongs to.
 */
#include "engine/scene/Menu.h"

#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/MenuItem.h"

namespace engine {

Menu* Menu::create() { return createWithArray({}); }

Menu* Menu::create(std::initializer_list<MenuItem*> items) {
  return createWithArray(std::vector<MenuItem*>(items));
}

Menu* Menu::createWithArray(const std::vector<MenuItem*>& items) {
  auto* menu = new Menu();
  if (!menu->init()) {
    delete menu;
    return nullptr;
  }
  int z = 0;
  for (MenuItem* item : items) {
    // z grows only for items that are added, so {a, null, b} gives a 0 and b 1.
    if (item) menu->addChild(item, z++);
  }
  menu->autorelease();
  return menu;
}

bool Menu::init() {
  if (!Layer::init()) return false;
  const Size win = Director::getInstance()->getWinSize();
  setPosition(Vec2(win.width / 2, win.height / 2));
  setSwallowsTouches(true);
  setTouchEnabled(true);
  return true;
}

// Works in scaled heights from the top edge down. Two unscaled items 40 high with padding 5 make a
// column of 85: y starts at 42.5, the first centre is 22.5, y drops to -2.5 and the second centre
// is -22.5.
void Menu::alignItemsVerticallyWithPadding(float padding) {
  std::vector<MenuItem*> items;
  for (Node* child : getChildrenView()) {
    if (auto* item = dynamic_cast<MenuItem*>(child)) items.push_back(item);
  }
  // Also keeps size() - 1 below from wrapping round.
  if (items.empty()) return;
  float height = padding * static_cast<float>(items.size() - 1);
  for (MenuItem* item : items) height += item->getContentSize().height * item->getScaleY();
  float y = height / 2;
  for (MenuItem* item : items) {
    const float h = item->getContentSize().height * item->getScaleY();
    item->setPosition(Vec2(0, y - h / 2));
    y -= h + padding;
  }
}

MenuItem* Menu::itemForTouch(const Vec2& worldPoint) const {
  const auto& children = getChildrenView();
  // Topmost first: later in drawing order is hit first.
  for (auto it = children.rbegin(); it != children.rend(); ++it) {
    auto* item = dynamic_cast<MenuItem*>(*it);
    // Skipped items do not block the touch, so an enabled item beneath a disabled one can still be
    // hit.
    if (!item || !item->isVisible() || !item->isEnabled()) continue;
    if (item->hitTest(worldPoint)) return item;
  }
  return nullptr;
}

void Menu::clearSelection() {
  if (selectedItem_) selectedItem_->unselected();
  selectedItem_ = nullptr;
}

bool Menu::onTouchBegan(Touch* touch, Event*) {
  if (!enabled_ || selectedItem_) return false;
  // An item's own flag says nothing about its ancestors, so the whole chain up from the menu is
  // checked.
  for (const Node* n = this; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  MenuItem* item = itemForTouch(touch->getLocation());
  if (!item) return false;
  selectedItem_ = item;
  selectedItem_->selected();
  return true;
}

void Menu::onTouchMoved(Touch* touch, Event*) {
  MenuItem* item = itemForTouch(touch->getLocation());
  // Sliding off every item gives null here, which clears the selection; sliding back on selects
  // again.
  if (item == selectedItem_) return;
  clearSelection();
  selectedItem_ = item;
  if (selectedItem_) selectedItem_->selected();
}

void Menu::onTouchEnded(Touch* touch, Event*) {
  MenuItem* item = selectedItem_;
  const bool stillUnder = item && itemForTouch(touch->getLocation()) == item;
  // Done before activate(), whose callback may close this menu; no member is touched after it.
  clearSelection();
  if (stillUnder) item->activate();
}

void Menu::onTouchCancelled(Touch*, Event*) { clearSelection(); }

void Menu::onExit() {
  // Leaves no item looking pressed if the menu goes away in the middle of a touch.
  clearSelection();
  Layer::onExit();
}

}  // namespace engine
