#pragma once
// What the older legion screens built in code share: the picture panel in
// the middle of the view, scaled by the view's width over the design width,
// with "close_btn" at its top right, and the titled button they make their
// buttons from. Main thread only.
#include <functional>
#include <string>

#include "engine/base/Size.h"
#include "engine/ui/Widget.h"

namespace engine {
class Node;
class Sprite;
}  // namespace engine
class CNodeButton;

namespace olderlegion {

using Handler = std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>;

struct Panel {
  engine::Sprite* bg = nullptr;
  engine::Size visible;  // the view at the time
  float scaleX = 1;      // the view's width over the design width
};

// Loads the legion sheet (naming `owner` when it is missing), adds the
// sheet picture `picture` to `screen` in the middle of the view and a close
// button `closeDrop` below its top right corner whose touches go to
// `onClose`.
Panel addPanel(engine::Node* screen, const char* owner, const std::string& picture, float closeDrop,
               const Handler& onClose);

// A button of the sheet picture "universal_button.png" named `name`, with
// `title` (size 50 before the class's scale) as its child "title" in its
// middle; touches go to `handler`. Null when the button cannot be made.
CNodeButton* titledButton(const std::string& title, const std::string& name, const Handler& handler);

}  // namespace olderlegion
