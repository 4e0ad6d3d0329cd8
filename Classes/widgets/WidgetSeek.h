#pragma once
// Finds a named widget of a screen's layout tree as the type the screen uses
// it as, once, when the screen is built. A widget that is missing or of
// another type gives one log line naming the screen and the widget, and null;
// the screen decides whether it can work without it. Main thread.
#include "engine/core/Log.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"

template <class T>
T* seekWidget(engine::Node* root, const char* name, const char* screen) {
  T* widget = dynamic_cast<T*>(engine::ui::Helper::seekWidgetByName(root, name));
  if (widget == nullptr) engine::log("%s: no widget %s", screen, name);
  return widget;
}
