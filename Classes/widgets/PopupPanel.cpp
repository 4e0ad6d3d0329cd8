/*
 * Loads a pop-up's panel from its layout file, fits it to the device and hangs it under its owner;
 * lists inside it are then looked up by name. load must succeed first, because until then panel is
 * null and each list lookup gives null.
 */
#include "widgets/PopupPanel.h"

#include <algorithm>

#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/ListView.h"
#include "widgets/ShareFunction.h"
#include "widgets/WidgetSeek.h"

// Each successful call multiplies the list's current margin again, so look a list up once per
// loaded panel and keep the pointer.
engine::ui::ListView* PopupPanel::seekList(const char* name, const char* ownerName) const {
  auto* list = panel != nullptr ? seekWidget<engine::ui::ListView>(panel, name, ownerName) : nullptr;
  if (list != nullptr) list->setItemsMargin(list->getItemsMargin() * uiScale());
  return list;
}

bool PopupPanel::load(engine::Node* owner, const char* layout, const char* ownerName,
                      const engine::Vec2& offset) {
  visible = engine::Director::getInstance()->getVisibleSize();
  // Guards the divisions: without a design size both ratios keep their former values, 1 in a new
  // object.
  if (DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0) {
    scaleX = visible.width / DEFAULT_RESOLUTION.width;
    scaleY = visible.height / DEFAULT_RESOLUTION.height;
  }
  scale = std::min(scaleX, scaleY);
  panel = engine::ui::LayoutReader::widgetFromFile(layout);
  // On failure nothing has been added to the owner, though visible and the ratios are already set.
  if (panel == nullptr) {
    engine::log("%s: no layout %s", ownerName, layout);
    return false;
  }
  ShareFunction::scaleUIEditWordsSizeByResolution(panel, RESOLUTION);
  if (RESOLUTION >= 2) {
    const float s = uiScale();
    const engine::Size size = panel->getContentSize();
    panel->setContentSize(engine::Size(size.width * s, size.height * s));
    if (auto* background = dynamic_cast<engine::ui::Layout*>(panel)) {
      const engine::Rect in = background->getBackGroundImageCapInsets();
      background->setBackGroundImageCapInsets(
          engine::Rect(in.origin.x * s, in.origin.y * s, in.size.width * s, in.size.height * s));
    }
  }
  panel->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  panel->setPosition(engine::Vec2(visible.width / 2, visible.height / 2) + offset);
  panel->setScale(scale);
  owner->addChild(panel);
  return true;
}
