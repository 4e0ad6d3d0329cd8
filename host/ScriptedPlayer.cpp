#include "ScriptedPlayer.h"

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"

namespace {

bool isPressable(const engine::ui::Widget* widget) {
  if (!widget->isEnabled() || !widget->isTouchEnabled()) return false;
  for (const engine::Node* n = widget; n; n = n->getParent()) {
    if (!n->isVisible()) return false;
  }
  return true;
}

void tap(const engine::Vec2& point) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!view) return;
  const int id = 0;
  view->handleTouchesBegin(1, &id, &point.x, &point.y);
  view->handleTouchesEnd(1, &id, &point.x, &point.y);
}

}  // namespace

void ScriptedPlayer::poll() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  for (size_t i = 0; i < pending_.size();) {
    engine::ui::Widget* widget = engine::ui::Helper::seekWidgetByName(scene, pending_[i]);
    if (!widget || !isPressable(widget)) {
      ++i;
      continue;
    }
    const engine::Size size = widget->getContentSize();
    const engine::Vec2 centre =
        widget->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
    engine::log("host: pressing %s at (%.0f, %.0f)", pending_[i].c_str(), centre.x, centre.y);
    pending_.erase(pending_.begin() + static_cast<long>(i));
    // The tap may remove the widget's screen; nothing of it is used after.
    tap(centre);
    return;  // one press per frame, so each screen reacts before the next
  }
}
