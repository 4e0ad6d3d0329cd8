#pragma once
// The centred panel of a full-screen pop-up, read from its layout file and
// fitted to the device the one way the pop-ups share: fonts scaled by the
// resolution class; in the high classes (2 and more) the panel's size and its
// background's cap insets times FSCALE; anchored at its middle, placed at the
// centre of the visible area (plus an offset) and scaled by the smaller of
// the visible width and height over the design size. Main thread only.
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace engine {
class Node;
namespace ui {
class ListView;
class Widget;
}
}  // namespace engine

struct PopupPanel {
  engine::ui::Widget* panel = nullptr;  // owned by the tree once added
  engine::Size visible;
  float scaleX = 1;  // visible width over the design width
  float scaleY = 1;  // visible height over the design height
  float scale = 1;   // the smaller of the two

  // Loads `layout`, fits it and adds it to `owner`. False, with one line
  // naming `ownerName`, when the file gives no panel.
  bool load(engine::Node* owner, const char* layout, const char* ownerName,
            const engine::Vec2& offset = engine::Vec2::ZERO);
  // The list `name` of the loaded panel, its item margin scaled by the
  // resolution class (uiScale) as the fonts are; null, with seekWidget's one
  // line, when the panel has no such list.
  engine::ui::ListView* seekList(const char* name, const char* ownerName) const;
};
