#include "ScriptedPlayer.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Widget.h"

namespace {

void tap(const engine::Vec2& point) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!view) return;
  const int id = 0;
  view->handleTouchesBegin(1, &id, &point.x, &point.y);
  view->handleTouchesEnd(1, &id, &point.x, &point.y);
}

engine::Vec2 centreOf(const engine::ui::Widget* widget) {
  const engine::Size size = widget->getContentSize();
  return widget->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

bool isAncestor(const engine::Node* node, const engine::Node* of) {
  for (const engine::Node* n = of->getParent(); n; n = n->getParent())
    if (n == node) return true;
  return false;
}

std::string named(const engine::Node* node) {
  return node->getName().empty() ? std::string("(unnamed)") : node->getName();
}

}  // namespace

std::string ScriptedPlayer::whyNotPressable(engine::Node* root, engine::ui::Widget* widget) {
  for (const engine::Node* n = widget; n; n = n->getParent()) {
    if (!n->isVisible())
      return n == widget ? std::string("it is hidden") : "its ancestor " + named(n) + " is hidden";
  }
  const engine::Vec2 centre = centreOf(widget);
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
  // backwards, so a swallowing layer visited after the widget takes the touch.
  bool after = false;
  std::string cover;
  root->visit([&](engine::Node* n) {
    if (n == widget) {
      after = true;
      return;
    }
    if (!after || !cover.empty()) return;
    const auto* layer = dynamic_cast<const engine::Layer*>(n);
    if (layer && layer->isRunning() && layer->isTouchEnabled() && layer->isSwallowsTouches() &&
        layer->getTouchMode() == engine::Layer::TouchMode::ONE_BY_ONE && !isAncestor(layer, widget))
      cover = named(layer);
  });
  if (!cover.empty()) return "it is covered by the swallowing layer " + cover;
  return std::string();
}

void ScriptedPlayer::poll() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return;
  for (size_t i = 0; i < pending_.size(); ++i) {
    const std::string name = pending_[i];
    engine::ui::Widget* widget = lookUp(scene, name);
    if (!widget || !widget->isEnabled() || !widget->isTouchEnabled()) {
      pressableFor_.erase(name);
      continue;
    }
    const std::string why = whyNotPressable(scene, widget);
    if (!why.empty()) {
      refusals_[name] = why;
      pressableFor_.erase(name);
      continue;
    }
    if (isPath(name) && !settled(scene, name)) continue;
    const engine::Vec2 centre = centreOf(widget);
    engine::log("host: pressing %s at (%.0f, %.0f)", name.c_str(), centre.x, centre.y);
    pending_.erase(pending_.begin() + static_cast<long>(i));
    refusals_.erase(name);
    // The tap may remove the widget's screen; nothing of it is used after.
    tap(centre);
    return;  // one press per frame, so each screen reacts before the next
  }
}

bool ScriptedPlayer::isPath(const std::string& name) {
  return name.find('/') != std::string::npos || (!name.empty() && name[0] == '#');
}

engine::Node* ScriptedPlayer::findByPath(engine::Node* root, const std::string& path) {
  engine::Node* at = root;
  size_t from = 0;
  while (at != nullptr && from <= path.size()) {
    const size_t end = std::min(path.find('/', from), path.size());
    const std::string step = path.substr(from, end - from);
    from = end + 1;
    if (step.empty()) return nullptr;
    int tag = 0;
    const bool byTag = step[0] == '#';
    if (byTag) {
      char* rest = nullptr;
      const long value = std::strtol(step.c_str() + 1, &rest, 10);
      if (step.size() < 2 || *rest != '\0' || value < INT_MIN || value > INT_MAX) return nullptr;
      tag = static_cast<int>(value);
    }
    engine::Node* found = nullptr;
    // Depth first, below the node found by the step before.
    std::vector<engine::Node*> stack;
    auto pushChildren = [&stack](engine::Node* n) {
      const auto children = n->getChildren();
      for (size_t k = children.size(); k > 0; --k) stack.push_back(children.at(k - 1));
    };
    pushChildren(at);
    while (!stack.empty()) {
      engine::Node* n = stack.back();
      stack.pop_back();
      if (byTag ? n->getTag() == tag : n->getName() == step) {
        found = n;
        break;
      }
      pushChildren(n);
    }
    at = found;
    if (end == path.size()) return at;
  }
  return nullptr;
}

engine::ui::Widget* ScriptedPlayer::lookUp(engine::Node* scene, const std::string& name) const {
  if (!isPath(name)) return engine::ui::Helper::seekWidgetByName(scene, name);
  return dynamic_cast<engine::ui::Widget*>(findByPath(scene, name));
}

bool ScriptedPlayer::settled(engine::Node* scene, const std::string& name) {
  if (scene->getChildByTag(kTransitionTag) != nullptr) {
    pressableFor_.erase(name);
    return false;
  }
  float& seconds = pressableFor_[name];
  const bool due = seconds >= kSettleSeconds;
  seconds += engine::Director::getInstance()->getDeltaTime();
  return due;
}

int ScriptedPlayer::finish() const {
  int refused = 0;
  for (const std::string& name : pending_) {
    auto it = refusals_.find(name);
    if (it == refusals_.end()) {
      engine::log("host: never pressed %s", name.c_str());
    } else {
      engine::log("host: refused to press %s: %s", name.c_str(), it->second.c_str());
      ++refused;
    }
  }
  return refused;
}
