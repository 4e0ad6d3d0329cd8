#include "ScriptedPlayer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"
#include "session/NetLoadingLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/InputTextEx.h"

namespace {

void tap(const engine::Vec2& point) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!view) return;
  const int id = 0;
  view->handleTouchesBegin(1, &id, &point.x, &point.y);
  view->handleTouchesEnd(1, &id, &point.x, &point.y);
}

engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

bool isAncestor(const engine::Node* node, const engine::Node* of) {
  for (const engine::Node* n = of->getParent(); n; n = n->getParent())
    if (n == node) return true;
  return false;
}

std::string named(const engine::Node* node) {
  return node->getName().empty() ? std::string("(unnamed)") : node->getName();
}

std::vector<std::string> stepsOf(const std::string& target) {
  std::vector<std::string> steps;
  size_t from = 0;
  for (;;) {
    const size_t slash = target.find('/', from);
    steps.push_back(target.substr(from, slash == std::string::npos ? slash : slash - from));
    if (slash == std::string::npos) return steps;
    from = slash + 1;
  }
}

// "#N" with N a whole int: true and the tag.
bool tagOf(const std::string& step, int& tag) {
  if (step.size() < 2 || step[0] != '#') return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(step.c_str() + 1, &end, 10);
  if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  tag = static_cast<int>(v);
  return true;
}

// The first descendant of `root` (not `root` itself) the step names.
engine::Node* findStep(engine::Node* root, const std::string& step) {
  int tag = 0;
  const bool byTag = tagOf(step, tag);
  for (engine::Node* child : root->getChildren()) {
    if (byTag ? child->getTag() == tag : child->getName() == step) return child;
    if (engine::Node* found = findStep(child, step)) return found;
  }
  return nullptr;
}

const engine::EventListenerTouchOneByOne* swallowingListener(const engine::Node* node) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  for (engine::EventListener* l : dispatcher->listenersForTarget(node)) {
    auto* one = dynamic_cast<const engine::EventListenerTouchOneByOne*>(l);
    if (one && one->isEnabled() && one->isSwallowTouches()) return one;
  }
  return nullptr;
}

bool listensToTouches(const engine::Node* node) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  for (const engine::Node* n = node; n; n = n->getParent())
    for (engine::EventListener* l : dispatcher->listenersForTarget(n))
      if (l->isEnabled() && (l->getType() == engine::EventListener::Type::TOUCH_ONE_BY_ONE ||
                             l->getType() == engine::EventListener::Type::TOUCH_ALL_AT_ONCE))
        return true;
  return false;
}

// Why `layer`, drawn after the pressed node, takes a touch at `point`
// before it; empty when it lets the touch through.
std::string coverBy(const engine::Layer* layer, const engine::Vec2& point) {
  if (!layer->isRunning()) return std::string();
  const bool ownTouch = layer->isTouchEnabled() && layer->isSwallowsTouches() &&
                        layer->getTouchMode() == engine::Layer::TouchMode::ONE_BY_ONE;
  if (!ownTouch && swallowingListener(layer) == nullptr) return std::string();
  if (auto* wait = dynamic_cast<const NetLoadingLayer*>(layer)) {
    if (wait->waitCmd() == 0) return std::string();
    return "it is covered by the wait overlay (reply " + std::to_string(wait->waitCmd()) +
           " awaited)";
  }
  // The text input's listener only moves the focus; it never claims.
  if (dynamic_cast<const CInputText*>(layer) != nullptr) return std::string();
  if (auto* guide = dynamic_cast<const GuideLayer*>(layer)) {
    if (!guide->claimsTouchAt(point)) return std::string();
    return "it is covered by the guide overlay (step " + std::to_string(guide->getStep()) + ")";
  }
  return "it is covered by the swallowing layer " + named(layer);
}

}  // namespace

engine::Node* ScriptedPlayer::find(engine::Node* root, const std::string& target) {
  const std::vector<std::string> steps = stepsOf(target);
  int tag = 0;
  if (steps.size() == 1 && !tagOf(steps[0], tag)) {
    if (engine::ui::Widget* widget = engine::ui::Helper::seekWidgetByName(root, target))
      return widget;
  }
  engine::Node* node = root;
  for (const std::string& step : steps) {
    if (step.empty()) return nullptr;
    node = findStep(node, step);
    if (node == nullptr) return nullptr;
  }
  return node;
}

std::string ScriptedPlayer::whyNotPressable(engine::Node* root, engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible())
      return n == node ? std::string("it is hidden") : "its ancestor " + named(n) + " is hidden";
  }
  const engine::Vec2 centre = centreOf(node);
  engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  char where[96];
  std::snprintf(where, sizeof where, "its centre (%.0f, %.0f)", centre.x, centre.y);
  if (!(centre.x >= origin.x && centre.x <= origin.x + visible.width && centre.y >= origin.y &&
        centre.y <= origin.y + visible.height)) {
    char screen[96];
    std::snprintf(screen, sizeof screen, " is off the visible screen (%.0f, %.0f)-(%.0f, %.0f)",
                  origin.x, origin.y, origin.x + visible.width, origin.y + visible.height);
    return where + std::string(screen);
  }
  // The dispatcher asks scene-graph listeners from the last visited node
  // backwards, so a swallowing layer visited after the node takes the touch.
  bool after = false;
  std::string cover;
  root->visit([&](engine::Node* n) {
    if (n == node) {
      after = true;
      return;
    }
    if (!after || !cover.empty()) return;
    const auto* layer = dynamic_cast<const engine::Layer*>(n);
    if (layer && !isAncestor(layer, node)) cover = coverBy(layer, centre);
  });
  return cover;
}

void ScriptedPlayer::poll() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  for (size_t i = 0; i < pending_.size(); ++i) {
    const std::string target = pending_[i];
    engine::Node* node = find(scene, target);
    if (!node) continue;
    if (auto* widget = dynamic_cast<engine::ui::Widget*>(node)) {
      if (!widget->isEnabled() || !widget->isTouchEnabled()) continue;
    } else if (!listensToTouches(node)) {
      refusals_[target] = "nothing listens to touches on it or an ancestor";
      continue;
    }
    const std::string why = whyNotPressable(scene, node);
    if (!why.empty()) {
      refusals_[target] = why;
      continue;
    }
    const engine::Vec2 centre = centreOf(node);
    engine::log("host: pressing %s at (%.0f, %.0f)", target.c_str(), centre.x, centre.y);
    pending_.erase(pending_.begin() + static_cast<long>(i));
    refusals_.erase(target);
    // The tap may remove the node's screen; nothing of it is used after.
    tap(centre);
    return;  // one press per frame, so each screen reacts before the next
  }
}

int ScriptedPlayer::finish() const {
  int refused = 0;
  for (const std::string& target : pending_) {
    auto it = refusals_.find(target);
    if (it == refusals_.end()) {
      engine::log("host: never pressed %s", target.c_str());
    } else {
      engine::log("host: refused to press %s: %s", target.c_str(), it->second.c_str());
      ++refused;
    }
  }
  return refused;
}
