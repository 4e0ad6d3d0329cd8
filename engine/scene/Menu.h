#pragma once
// A layer of MenuItems that take taps.
//
// The menu sits at the centre of the window by default (its anchor is
// ignored for position, as for every layer), so item positions are relative
// to the window's centre. It listens with one swallowing scene-graph
// listener: a touch is claimed only when it begins over a visible, enabled
// item (topmost first) of a visible menu; moving selects the item under the
// finger; ending activates the selected item once, if it is still under the
// finger. A cancelled touch activates nothing.

#include <initializer_list>
#include <vector>

#include "engine/scene/Layer.h"

namespace engine {

class MenuItem;

class Menu : public Layer {
 public:
  static constexpr float kDefaultPadding = 5;

  static Menu* create();
  // Null entries are skipped.
  static Menu* create(std::initializer_list<MenuItem*> items);
  static Menu* createWithArray(const std::vector<MenuItem*>& items);

  bool init() override;

  // Stacks the items top to bottom, centred at x = 0: the column is
  // Σ(height × scaleY) + padding × (n − 1) high and runs from y = h/2 down.
  void alignItemsVertically() { alignItemsVerticallyWithPadding(kDefaultPadding); }
  void alignItemsVerticallyWithPadding(float padding);

  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void onExit() override;

  std::string getDescription() const override { return "Menu"; }

 protected:
  Menu() = default;

 private:
  MenuItem* itemForTouch(const Vec2& worldPoint) const;
  void clearSelection();

  bool enabled_ = true;
  MenuItem* selectedItem_ = nullptr;  // a child while set
};

}  // namespace engine
