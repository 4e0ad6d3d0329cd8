/*
 * Opens and closes pop-ups purely with engine actions, keeping no state of its own. A pending
 * close exists only as a tagged action on the screen: closeSelf starts it, closing looks for it,
 * and both touch helpers end in closeSelf, so repeated touches are harmless.
 */
#include "widgets/PanelFrame.h"

#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"
#include "engine/ui/Widget.h"

namespace PanelFrame {

namespace {
// Marks the pending removal, so that a second close queues no other; no
// other action of a pop-up carries it.
constexpr int kCloseActionTag = 9901;
}  // namespace

void runOpenAction(engine::Node* panel, float scale, std::function<void()> opened, float thenWait) {
  if (panel == nullptr) return;
  // Only x is flattened. For a purely sideways unfolding the panel's y scale must already equal
  // `scale`, since ScaleTo works on both axes.
  panel->setScaleX(0);
  engine::FiniteTimeAction* unfold = engine::Spawn::create(engine::ScaleTo::create(kOpenSeconds, scale, scale),
                                                           engine::FadeIn::create(kOpenSeconds));
  engine::FiniteTimeAction* then = engine::CallFunc::create(std::move(opened));
  panel->runAction(thenWait > 0 ? engine::Sequence::create(unfold, engine::DelayTime::create(thenWait), then)
                                : engine::Sequence::create(unfold, then));
}

void closeSelf(engine::Node* screen) {
  // A screen without a parent has already left, so there is nothing to remove.
  if (screen == nullptr || screen->getParent() == nullptr ||
      screen->getActionByTag(kCloseActionTag) != nullptr) {
    return;
  }
  // Removal runs as an action, not at once, so the touch handler that asked for it can finish
  // while its screen still exists.
  engine::Action* remove = engine::RemoveSelf::create();
  remove->setTag(kCloseActionTag);
  screen->runAction(remove);
}

bool closing(const engine::Node* screen) {
  return screen != nullptr && screen->getActionByTag(kCloseActionTag) != nullptr;
}

void closeOnAnyTouch(engine::ui::Widget* button, engine::Node* screen) {
  if (button == nullptr) return;
  // One tap raises several touch events; the first starts the removal and closeSelf ignores the
  // rest.
  button->addTouchEventListener(
      [screen](engine::Ref*, engine::ui::Widget::TouchEventType) { closeSelf(screen); });
}

void closeOnTouchOutside(engine::Node* screen, engine::Node* panel, engine::Touch* touch) {
  if (screen == nullptr || panel == nullptr || touch == nullptr) return;
  const engine::Vec2 at = screen->convertToNodeSpace(touch->getLocation());
  if (!panel->getBoundingBox().containsPoint(at)) closeSelf(screen);
}

}  // namespace PanelFrame
