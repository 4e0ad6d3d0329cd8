/*
 * Builds the common parts of the older legion screens out of the legion sheet's pictures. addPanel
 * also loads that sheet, so a screen calls it before titledButton, which takes its picture from
 * the same sheet without loading it.
 */
#include "legion/OlderLegionPanel.h"

#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "legion/LegionBaseLayer.h"
#include "widgets/CNodeButton.h"
#include "widgets/SheetSprites.h"

namespace olderlegion {

Panel addPanel(engine::Node* screen, const char* owner, const std::string& picture, float closeDrop,
               const Handler& onClose) {
  Panel panel;
  loadSheet(LegionBaseLayer::sheet(), owner);
  panel.visible = engine::Director::getInstance()->getVisibleSize();
  // A design width of 0 would divide by zero, so the scale falls back to 1. A view 960 wide over a
  // design of 640 gives 1.5.
  panel.scaleX = DEFAULT_RESOLUTION.width > 0 ? panel.visible.width / DEFAULT_RESOLUTION.width : 1;
  panel.bg = frameSprite(picture);
  panel.bg->setPosition(engine::Vec2(panel.visible.width / 2, panel.visible.height / 2));
  panel.bg->setScale(panel.scaleX);
  screen->addChild(panel.bg);
  if (CNodeButton* close = CNodeButton::create(frameSprite("universal_close.png"), nullptr, nullptr)) {
    close->setName("close_btn");
    close->setAnchorPoint(engine::Vec2(1, 1));
    // The close button is a child of the picture, so it is placed in the unscaled size and scales
    // along. In a 400 by 300 picture with closeDrop 20 its corner lies at (400, 280).
    const engine::Size own = panel.bg->getContentSize();
    close->setPosition(engine::Vec2(own.width, own.height - closeDrop));
    close->addTouchEventListener(onClose);
    panel.bg->addChild(close);
  }
  return panel;
}

CNodeButton* titledButton(const std::string& title, const std::string& name, const Handler& handler) {
  CNodeButton* button = CNodeButton::create(frameSprite("universal_button.png"), nullptr, nullptr);
  if (button == nullptr) return nullptr;
  button->setName(name);
  auto* caption = engine::ui::Text::create(title, "Microsoft YaHei", uiScaled(50));
  caption->setName("title");
  caption->setPosition(engine::Vec2(button->getContentSize().width / 2, button->getContentSize().height / 2));
  button->addChild(caption);
  button->addTouchEventListener(handler);
  return button;
}

}  // namespace olderlegion
