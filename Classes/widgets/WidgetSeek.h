#pragma once
// Finds a named widget of a screen's layout tree as the type the screen uses
// it as, once, when the screen is built. A widget that is missing or of
// another type gives one log line naming the screen and the widget, and null;
// the screen decides whether it can work without it. The same for a
// placement of the layout table. Main thread.
#include <string>

#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"

template <class T>
T* seekWidget(engine::Node* root, const char* name, const char* screen) {
  T* widget = dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
  if (widget == nullptr) engine::log("%s: no widget %s", screen, name);
  return widget;
}

// A placement of `layer` in the layout table, for the current resolution
// class, looked up once when the screen is built. A missing one gives one
// line "<screen>: no placement <item>" ("<layer>/<item>" with `namingLayer`,
// for a screen whose layer is shared) and false, `out` untouched; the screen
// decides whether it can stand without it.
inline bool seekPlacement(const std::string& layer, const std::string& item, UIConfig::Placement& out,
                          const char* screen, bool namingLayer = false) {
  if (UIConfig::placement(layer, item, out)) return true;
  if (namingLayer) {
    engine::log("%s: no placement %s/%s", screen, layer.c_str(), item.c_str());
  } else {
    engine::log("%s: no placement %s", screen, item.c_str());
  }
  return false;
}

// A button of the layout the screen handles itself: found as above, its
// pressed (zoom) effect on and its touches sent to the screen's
// selectEvent(sender, type). Null (one line) when missing.
template <class Screen>
engine::ui::Button* seekButton(engine::Node* root, const char* name, const char* screenName,
                               Screen* screen) {
  auto* button = seekWidget<engine::ui::Button>(root, name, screenName);
  if (button == nullptr) return nullptr;
  button->setPressedActionEnabled(true);
  button->addTouchEventListener(
      [screen](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
        screen->selectEvent(sender, type);
      });
  return button;
}
