#pragma once
// The small pieces every row of the chat panel's lists is made of: its
// placements of screen "chat", its labels, its buttons, the separator under
// a legion row, and the list operations the inserters share. Main thread
// only.

#include <cstdint>
#include <functional>
#include <string>

#include "data/UIConfig.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
class Node;
namespace ui {
class Button;
class ListView;
}  // namespace ui
}  // namespace engine

namespace chatrows {

extern const char* const kScreen;  // "chat"
extern const char* const kFont;    // "Microsoft YaHei"

// The placement `key` of screen "chat"; false, with one line, when missing.
bool place(const char* key, UIConfig::Placement& out);
// Whole seconds of the monotonic clock; never 0, so that a stored 0 can
// mean "never" (the send button's last press).
int64_t monotonicSeconds();
// A system-font label of design size `designSize` (scaled by the class).
engine::Label* label(const std::string& text, float designSize);
// A button of one frame for its three states, titled `title` (design size
// 36), named and tagged; its touches go to `handler`.
engine::ui::Button* button(const char* frame, const std::string& title, const char* name, int tag,
                           const std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>& handler);
// The separator at the bottom of a legion row `width` wide: "jzsd_x.png",
// flipped vertically, stretched to the width of the size of `line`.
void addSeparator(engine::Node* row, float width, const UIConfig::Placement& line);
// The first item of `list` tagged `tag`, or null (also for a null list).
engine::ui::Widget* itemByTag(engine::ui::ListView* list, int tag);
// Drops the last items of `list` until there is room for one more.
void makeRoom(engine::ui::ListView* list, size_t max);
// Inserts at `index`, a position past the end appending; `toTop` scrolls.
void insertAt(engine::ui::ListView* list, engine::ui::Widget* item, int index, bool toTop);

}  // namespace chatrows
