#pragma once
// How a framed pop-up whose window is one centred panel opens and closes:
// the panel unfolds sideways from its middle line while it fades in, and
// the pop-up closes by removing itself, on any touch of its close button or
// on a touch that ends outside the panel. Main thread only.
#include <functional>

namespace engine {
class Node;
class Touch;
namespace ui {
class Widget;
}
}  // namespace engine

namespace PanelFrame {

constexpr float kOpenSeconds = 0.25f;

// Sets the panel's x scale to 0, then scales it to `scale` on both axes and
// fades it in over kOpenSeconds; then, after `thenWait` more seconds (none
// when 0), runs `opened`. The action runs on the panel, so `opened` runs
// only while the panel, and the pop-up holding it, are alive.
void runOpenAction(engine::Node* panel, float scale, std::function<void()> opened, float thenWait = 0);

// Removes `screen` from its parent at the next action step. Once: a call
// while that removal is pending, or after the screen has left, does nothing.
void closeSelf(engine::Node* screen);

// Whether a closeSelf of `screen` waits for its action step: the screen is
// still on the scene but going, and acts on nothing more.
bool closing(const engine::Node* screen);

// Any touch event on `button` closes `screen`: the touch's beginning is
// enough. `button` lies inside `screen`.
void closeOnAnyTouch(engine::ui::Widget* button, engine::Node* screen);

// Closes `screen` when `touch` ends outside `panel`'s bounding box, the
// point taken in `screen`'s space (the panel is its child).
void closeOnTouchOutside(engine::Node* screen, engine::Node* panel, engine::Touch* touch);

}  // namespace PanelFrame
