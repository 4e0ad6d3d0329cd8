/*
 * Plays a queue of scripted touches and typed text against the running scene. The queueing methods
 * pass through add, which numbers an action and ties it to an earlier one. Each poll asks blocker
 * about the pending actions and makes the first that has stayed possible for kSettleTime, after
 * which the others must settle again. blocker finds the node or tile and checks that nothing drawn
 * later takes the touch first. Drags and holds continue in gesture_, which step advances on later
 * polls, and finish reports what was left over.
 */
#include "ScriptedPlayer.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <typeinfo>

#include "base/CBaseLayer.h"
#include "battlescreens/BossBattleLayer.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Scene.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "engine/scene/ClippingNode.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/Text.h"
#include "engine/ui/Widget.h"
#include "session/NetLoadingLayer.h"
#include "social/CChatLayer.h"
#include "widgets/GuideLayer.h"
#include "widgets/InputTextEx.h"

namespace {

enum Phase { BEGIN, MOVE, END };

// The finger id is always 0, so only one touch can be down at a time and a BEGIN must be closed by
// an END before the next. Without a view the touch is dropped.
void touchAt(Phase phase, const engine::Vec2& point) {
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  if (!view) return;
  const int id = 0;
  if (phase == BEGIN) view->handleTouchesBegin(1, &id, &point.x, &point.y);
  if (phase == MOVE) view->handleTouchesMove(1, &id, &point.x, &point.y);
  if (phase == END) view->handleTouchesEnd(1, &id, &point.x, &point.y);
}

void tap(const engine::Vec2& point) {
  touchAt(BEGIN, point);
  touchAt(END, point);
}

// %g leaves out trailing zeros: (3, 4) gives 3,4 and (2.5, 4) gives 2.5,4.
std::string tileText(const engine::Vec2& tile) {
  char text[64];
  std::snprintf(text, sizeof text, "%g,%g", tile.x, tile.y);
  return text;
}

engine::Vec2 centreOf(const engine::Node* node) {
  const engine::Size size = node->getContentSize();
  return node->convertToWorldSpace(engine::Vec2(size.width / 2, size.height / 2));
}

// A node does not count as its own ancestor; the walk starts at its parent.
bool isAncestor(const engine::Node* node, const engine::Node* of) {
  for (const engine::Node* n = of->getParent(); n; n = n->getParent())
    if (n == node) return true;
  return false;
}

std::string named(const engine::Node* node) {
  return node->getName().empty() ? std::string("(unnamed)") : node->getName();
}

// Empty parts are kept: a//b gives a, an empty string and b, and an empty text gives one empty
// part. The result therefore has at least one element, which find relies on when it reads
// steps[0].
std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  size_t from = 0;
  for (;;) {
    const size_t at = text.find(separator, from);
    parts.push_back(text.substr(from, at == std::string::npos ? at : at - from));
    if (at == std::string::npos) return parts;
    from = at + 1;
  }
}

// "#N" with N a whole int: true and the tag.
bool tagOf(const std::string& step, int& tag) {
  // #12 gives tag 12, while # alone and #12a are taken as plain names.
  if (step.size() < 2 || step[0] != '#') return false;
  // strtol reports overflow through errno but does not clear it on success, so an old error would
  // be mistaken for a new one.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(step.c_str() + 1, &end, 10);
  if (*end != '\0' || errno != 0 || v < INT_MIN || v > INT_MAX) return false;
  tag = static_cast<int>(v);
  return true;
}

// The first node, depth first, that the steps from `from` on name below
// `root`: a step that names several nodes tries each in turn until the rest
// of the path is found under one (a tag shared by a list node and an item
// of another list does not end the search).
engine::Node* findPath(engine::Node* root, const std::vector<std::string>& steps, size_t from) {
  // Needs from < steps.size(); the recursion moves on only when the step matched is not the last.
  int tag = 0;
  const bool byTag = tagOf(steps[from], tag);
  for (engine::Node* child : root->getChildren()) {
    if (byTag ? child->getTag() == tag : child->getName() == steps[from]) {
      if (from + 1 == steps.size()) return child;
      if (engine::Node* found = findPath(child, steps, from + 1)) return found;
    }
    // The same step is also looked for deeper down, whether or not this child matched. Steps
    // therefore need not be direct children: in a/b, b may lie at any depth below a.
    if (engine::Node* found = findPath(child, steps, from)) return found;
  }
  return nullptr;
}

// Looks only at listeners registered for the node itself, not for its ancestors, and returns the
// first enabled one that swallows.
const engine::EventListenerTouchOneByOne* swallowingListener(const engine::Node* node) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  for (engine::EventListener* l : dispatcher->listenersForTarget(node)) {
    auto* one = dynamic_cast<const engine::EventListenerTouchOneByOne*>(l);
    if (one && one->isEnabled() && one->isSwallowTouches()) return one;
  }
  return nullptr;
}

// Climbs the parents because a touch on a plain node may be handled by a listener on the screen
// that holds it. Unlike swallowingListener, it also accepts listeners that do not swallow.
bool listensToTouches(const engine::Node* node) {
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  for (const engine::Node* n = node; n; n = n->getParent())
    for (engine::EventListener* l : dispatcher->listenersForTarget(n))
      if (l->isEnabled() && (l->getType() == engine::EventListener::Type::TOUCH_ONE_BY_ONE ||
                             l->getType() == engine::EventListener::Type::TOUCH_ALL_AT_ONCE))
        return true;
  return false;
}

// Declared ahead because coverBy calls it for the chat panel.
bool shown(const engine::Node* node);

// Why `layer`, drawn after the pressed node, takes a touch at `point`
// before it; empty when it lets the touch through.
std::string coverBy(const engine::Layer* layer, const engine::Vec2& point) {
  if (!layer->isRunning()) return std::string();
  // A layer can claim touches through its own touch settings or through a listener registered for
  // it; either is enough to go on to the special cases below.
  const bool ownTouch = layer->isTouchEnabled() && layer->isSwallowsTouches() &&
                        layer->getTouchMode() == engine::Layer::TouchMode::ONE_BY_ONE;
  if (!ownTouch && swallowingListener(layer) == nullptr) return std::string();
  if (auto* wait = dynamic_cast<const NetLoadingLayer*>(layer)) {
    // A command of 0 is treated as no reply awaited, so the overlay lets the touch through.
    if (wait->waitCmd() == 0) return std::string();
    return "it is covered by the wait overlay (reply " + std::to_string(wait->waitCmd()) +
           " awaited)";
  }
  // The text input's listener only moves the focus; it never claims.
  if (dynamic_cast<const CInputText*>(layer) != nullptr) return std::string();
  // The chat panel claims touches only while it is open and shown: a battle
  // or replay started from it hides it, open, above the battle's screen.
  if (auto* chat = dynamic_cast<const CChatLayer*>(layer)) {
    if (!chat->isOpen() || !shown(chat)) return std::string();
  }
  if (auto* guide = dynamic_cast<const GuideLayer*>(layer)) {
    // The answer depends on the point, so a node whose centre the guide claims may still be
    // touchable elsewhere, which whyNotPressable tries.
    if (!guide->claimsTouchAt(point)) return std::string();
    return "it is covered by the guide overlay (step " + std::to_string(guide->getStep()) + ")";
  }
  return "it is covered by the swallowing layer " + named(layer);
}

// Reads visibility flags only: a node that is off the screen or clipped still counts as shown.
bool shown(const engine::Node* node) {
  for (const engine::Node* n = node; n; n = n->getParent())
    if (!n->isVisible()) return false;
  return true;
}

// The edges count as visible, and the origin is added because the visible area need not start at
// (0, 0).
bool onVisibleScreen(const engine::Vec2& point) {
  engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  return point.x >= origin.x && point.x <= origin.x + visible.width && point.y >= origin.y &&
         point.y <= origin.y + visible.height;
}

// Why a touch at `point` meant for `node` is taken by a layer first; empty
// when it reaches the node.
std::string coveredAt(engine::Node* root, engine::Node* node, const engine::Vec2& point) {
  // The dispatcher asks scene-graph listeners from the last visited node
  // backwards, so a swallowing layer visited after the node takes the touch.
  bool after = false;
  // Holds the first cover met after the node. If the node is not visited under root, after stays
  // false and the result is empty.
  std::string cover;
  root->visit([&](engine::Node* n) {
    if (n == node) {
      after = true;
      return;
    }
    if (!after || !cover.empty()) return;
    const auto* layer = dynamic_cast<const engine::Layer*>(n);
    // A layer that holds the node is no cover, since the node belongs to it.
    if (layer && !isAncestor(layer, node)) cover = coverBy(layer, point);
    // A button or list drawn over the node answers the touch first.
    auto* widget = dynamic_cast<engine::ui::Widget*>(n);
    // Widgets above or below the node in its own branch are left out, so a button is not reported
    // as covered by its own child.
    if (cover.empty() && widget != nullptr && !isAncestor(widget, node) &&
        !isAncestor(node, widget) && widget->isEnabled() && widget->isTouchEnabled() &&
        widget->isSwallowTouches() && shown(widget) && widget->hitTest(point))
      cover = "it is covered by the widget " + named(widget);
  });
  return cover;
}

}  // namespace

// Alternatives are split first, so each may be a whole path, and they are tried from left to
// right: in a|b/c, the path b/c is searched only when a is not found.
engine::Node* ScriptedPlayer::find(engine::Node* root, const std::string& target) {
  if (target.find('|') != std::string::npos) {
    for (const std::string& alternative : split(target, '|')) {
      if (alternative.empty()) continue;
      if (engine::Node* found = find(root, alternative)) return found;
    }
    return nullptr;
  }
  const std::vector<std::string> steps = split(target, '/');
  int tag = 0;
  // A single plain name is looked up among widgets first; when that finds none, findPath below
  // searches all nodes, which also reaches those that are not widgets.
  if (steps.size() == 1 && !tagOf(steps[0], tag)) {
    if (engine::ui::Widget* widget = engine::ui::Helper::seekWidgetByName(root, target))
      return widget;
  }
  // An empty step would match a node without a name, so a//b must find nothing.
  for (const std::string& step : steps)
    if (step.empty()) return nullptr;
  return findPath(root, steps, 0);
}

// Returns an empty string when the node can be pressed and otherwise the reason. The place to
// touch is written to at, if given, only on success.
std::string ScriptedPlayer::whyNotPressable(engine::Node* root, engine::Node* node,
                                            engine::Vec2* at) {
  for (const engine::Node* n = node; n; n = n->getParent()) {
    if (!n->isVisible())
      return n == node ? std::string("it is hidden") : "its ancestor " + named(n) + " is hidden";
  }
  const engine::Vec2 centre = centreOf(node);
  // A widget slid out of a clipping window (a card's buy side) does not show.
  for (const engine::Node* n = node->getParent(); n; n = n->getParent()) {
    // Both kinds of clipping window are tested at the node's centre alone; a node whose centre is
    // clipped is refused even if an edge shows.
    const auto* clip = dynamic_cast<const engine::ClippingNode*>(n);
    const auto* layout = dynamic_cast<const engine::ui::Layout*>(n);
    if ((clip != nullptr && !clip->containsWorldPoint(centre)) ||
        (layout != nullptr && layout->isClippingEnabled() && !layout->isHitByPoint(centre)))
      return "it is clipped away by " + named(n);
  }
  engine::Director* director = engine::Director::getInstance();
  const engine::Vec2 origin = director->getVisibleOrigin();
  const engine::Size visible = director->getVisibleSize();
  char where[96];
  std::snprintf(where, sizeof where, "its centre (%.0f, %.0f)", centre.x, centre.y);
  if (!onVisibleScreen(centre)) {
    char screen[96];
    std::snprintf(screen, sizeof screen, " is off the visible screen (%.0f, %.0f)-(%.0f, %.0f)",
                  origin.x, origin.y, origin.x + visible.width, origin.y + visible.height);
    return where + std::string(screen);
  }
  const std::string cover = coveredAt(root, node, centre);
  // With no at to fill, only the state of the centre is wanted and no other points are tried.
  if (cover.empty() || at == nullptr) {
    if (at != nullptr) *at = centre;
    return cover;
  }
  // A player touches the part of it that shows.
  const engine::Size size = node->getContentSize();
  auto* widget = dynamic_cast<engine::ui::Widget*>(node);
  // Tries nine points, middle first. On a 120 by 60 node these are x = 60, 20, 100 at y = 30, then
  // the same x at y = 10 and at y = 50.
  for (float fy : {0.5f, 1.0f / 6, 5.0f / 6}) {
    for (float fx : {0.5f, 1.0f / 6, 5.0f / 6}) {
      const engine::Vec2 p = node->convertToWorldSpace(engine::Vec2(size.width * fx, size.height * fy));
      // A widget has its own hit test, so a point inside its size can still be passed over.
      if (!onVisibleScreen(p) || (widget != nullptr && !widget->hitTest(p))) continue;
      if (coveredAt(root, node, p).empty()) {
        *at = p;
        return std::string();
      }
    }
  }
  // All nine points failed, so the reason found at the centre is the one reported.
  return cover;
}

// Returns an empty string when the tile can be touched. blocker compares two of the reasons, no
// map shown and troop bar not shown, by their text, so a change of wording here must be made there
// too.
std::string ScriptedPlayer::tilePoint(engine::Node* root, const engine::Vec2& tile,
                                      engine::Vec2& point) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || !map->isRunning() || map->getMapNode() == nullptr)
    return "no map is shown";
  bool inScene = false;
  // The current map may belong to another scene; it counts only when its chain of parents reaches
  // root.
  for (const engine::Node* n = map; n; n = n->getParent()) inScene = inScene || n == root;
  if (!inScene) return "no map is shown";
  // The map's parent decides what else is required: both battle screens need a visible troop bar,
  // another CBaseLayer needs nothing more, and other parents count as no map.
  engine::Node* screen = map->getParent();
  if (auto* battle = dynamic_cast<CBattleBaseLayer*>(screen)) {
    engine::Node* bar = battle->getTroopPanel();
    if (bar == nullptr || !bar->isVisible()) return "the battle's troop bar is not shown";
  } else if (auto* boss = dynamic_cast<BossBattleLayer*>(screen)) {
    // The world-boss fight has a troop bar of its own.
    engine::Node* bar = boss->getTroopPanel();
    if (bar == nullptr || !bar->isVisible()) return "the battle's troop bar is not shown";
  } else if (dynamic_cast<CBaseLayer*>(screen) == nullptr) {
    return "no map is shown";
  }
  for (const engine::Node* n = map; n; n = n->getParent())
    if (!n->isVisible()) return "the map is hidden";
  if (!map->isLicitTile(tile)) return "tile " + tileText(tile) + " is not on the map";
  // point is written before the last two checks, so it can be set even when a reason is returned.
  point = map->getMapNode()->convertToWorldSpace(map->convertTileToMapCoord(tile));
  if (!onVisibleScreen(point)) {
    char where[96];
    std::snprintf(where, sizeof where, " is at (%.0f, %.0f), off the visible screen", point.x,
                  point.y);
    return "tile " + tileText(tile) + where;
  }
  return coveredAt(root, map, point);
}

void ScriptedPlayer::press(const std::string& target) {
  Action action;
  action.target = target;
  add(action);
}

// Waits for the action directly before it, where a plain press waits only for the last action that
// was not a press.
void ScriptedPlayer::pressAfter(const std::string& target) {
  Action action;
  action.target = target;
  action.afterPrevious = true;
  add(action);
}

// If a later press is made first, or no refusal was recorded, finish logs this one as optional and
// does not count it.
void ScriptedPlayer::pressIfShown(const std::string& target) {
  Action action;
  action.target = target;
  action.optional = true;
  add(action);
}

// The tile is kept as map coordinates and turned into a screen point only in poll, so it follows a
// map that has moved in the meantime.
void ScriptedPlayer::tapTile(const engine::Vec2& tile) {
  Action action;
  action.kind = Action::TAP;
  action.from = tile;
  add(action);
}

void ScriptedPlayer::dragTile(const engine::Vec2& from, const engine::Vec2& to) {
  Action action;
  action.kind = Action::DRAG;
  action.from = from;
  action.to = to;
  add(action);
}

void ScriptedPlayer::holdTile(const engine::Vec2& tile, float seconds) {
  Action action;
  action.kind = Action::HOLD;
  action.from = tile;
  action.seconds = seconds;
  add(action);
}

// For this kind, target holds the text to insert and not the name of a node.
void ScriptedPlayer::type(const std::string& text) {
  Action action;
  action.kind = Action::TYPE;
  action.target = text;
  add(action);
}

// A plain press waits only for the last action of another kind; the rest wait for the action just
// before them. With tap 3 followed by presses 4 and 5, both wait for 3, so 5 may be made before 4.
// If 5 came from pressAfter, it would wait for 4.
void ScriptedPlayer::add(Action action) {
  action.id = nextId_++;
  action.after =
      action.kind == Action::PRESS && !action.afterPrevious ? lastTileAction_ : action.id - 1;
  // TYPE counts here as well, so presses queued after a typed text wait until it is typed.
  if (action.kind != Action::PRESS) lastTileAction_ = action.id;
  pending_.push_back(action);
}

bool ScriptedPlayer::isPending(int id) const {
  for (const Action& a : pending_)
    if (a.id == id) return true;
  return false;
}

std::string ScriptedPlayer::describe(const Action& action) const {
  switch (action.kind) {
    case Action::PRESS:
      return action.target;
    case Action::TAP:
      return "tap tile " + tileText(action.from);
    case Action::DRAG:
      return "drag tile " + tileText(action.from) + " to " + tileText(action.to);
    case Action::HOLD: {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, " for %g s", action.seconds);
      return "hold tile " + tileText(action.from) + seconds;
    }
    case Action::TYPE:
      return "type \"" + action.target + "\"";
  }
  return std::string();
}

std::vector<std::string> ScriptedPlayer::pending() const {
  std::vector<std::string> lines;
  for (const Action& a : pending_) lines.push_back(describe(a));
  return lines;
}

// An empty result means the action can be made now, with point set unless it is TYPE. waiting
// tells a reason that may pass with time from a refusal; poll records only the latter.
std::string ScriptedPlayer::blocker(engine::Node* root, const Action& action, engine::Vec2& point,
                                    bool& waiting) const {
  waiting = true;
  // An after of 0 means there is nothing to wait for.
  if (action.after != 0 && isPending(action.after)) return "the action before it is not made";
  if (action.kind == Action::TYPE) {
    if (engine::ui::IMEDispatcher::getInstance()->getAttachedDelegate() == nullptr)
      return "no text field takes the keyboard";
    waiting = false;
    return std::string();
  }
  if (action.kind != Action::PRESS) {
    std::string why = tilePoint(root, action.from, point);
    // Without a map on show the action waits for one; a map that is shown
    // but cannot be touched there is a refusal.
    waiting = why == "no map is shown" || why == "the battle's troop bar is not shown";
    // The end of a drag is examined only once its start can be touched, and a bad end refuses the
    // whole drag.
    if (why.empty() && action.kind == Action::DRAG) {
      engine::Vec2 end;
      why = tilePoint(root, action.to, end);
      waiting = false;
    }
    return why;
  }
  engine::Node* node = find(root, action.target);
  if (!node) return "not found";
  // A text is no button: a player touches it for the screen it is on.
  auto* widget = dynamic_cast<engine::ui::Widget*>(node);
  if (widget != nullptr && dynamic_cast<engine::ui::Text*>(widget) == nullptr) {
    // waiting is still true here, so a disabled widget is waited for and not recorded as a
    // refusal.
    if (!widget->isEnabled() || !widget->isTouchEnabled()) return "not enabled";
  } else if (!listensToTouches(node)) {
    waiting = false;
    return "nothing listens to touches on it or an ancestor";
  }
  waiting = false;
  point = centreOf(node);
  // Passing point lets the centre be replaced by a part of the node that is free.
  return whyNotPressable(root, node, &point);
}

void ScriptedPlayer::step(float dt) {
  gesture_.elapsed += dt;
  if (gesture_.drag) {
    // At 0.2 s of a 0.5 s drag t is 0.4, so a drag from x = 100 to x = 200 is at 140. Comparing
    // first also keeps a length of 0 from being divided by.
    const float t = gesture_.elapsed >= gesture_.seconds ? 1.0f : gesture_.elapsed / gesture_.seconds;
    const engine::Vec2 at = gesture_.from + (gesture_.to - gesture_.from) * t;
    touchAt(MOVE, at);
    if (t < 1.0f) return;
    gesture_.active = false;
    touchAt(END, at);
    return;
  }
  // A hold keeps the finger still until its time is up.
  if (gesture_.elapsed + 1e-4f < gesture_.seconds) return;
  gesture_.active = false;
  touchAt(END, gesture_.from);
}

// True for a press that never settled long enough before an action with a higher id was made. One
// that was pressable once is still owed, whatever was made after it.
bool ScriptedPlayer::isPassedOver(const Action& action) const {
  return action.kind == Action::PRESS && !action.pressable && action.id < lastMade_;
}

// Passed-over presses stay in pending_ but do not hold up the end of the script; a finger still
// down does.
bool ScriptedPlayer::isScriptOver() const {
  for (const Action& a : pending_)
    if (!isPassedOver(a)) return false;
  return !gesture_.active;
}

// The small margin absorbs rounding in the summed frame times, which could otherwise fall just
// short of the limit and cost another frame.
bool ScriptedPlayer::isDone() const { return isScriptOver() && quiet_ + 1e-4f >= kQuietTime; }

void ScriptedPlayer::watchScreen(engine::Node* scene, float dt) {
  // The scene's direct children serve as a fingerprint of what is on show. The type name is kept
  // with the address because a new screen may be allocated where an old one was.
  std::vector<std::pair<const engine::Node*, std::string>> screens;
  if (scene != nullptr)
    for (const engine::Node* child : scene->getChildren())
      screens.emplace_back(child, typeid(*child).name());
  const NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer();
  // Each of these conditions sets the quiet time back to 0, so isDone needs an unbroken stretch of
  // kQuietTime without them.
  const bool busy = scene == nullptr || gesture_.active ||
                    scene->getChildByTag(kTransitionTag) != nullptr ||
                    (wait != nullptr && wait->waitCmd() != 0) || screens != screens_;
  screens_ = std::move(screens);
  quiet_ = busy ? 0 : quiet_ + dt;
}

// Makes at most one action per call. While a gesture is active, only that gesture advances and no
// pending action is examined.
void ScriptedPlayer::poll(float dt) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  watchScreen(scene, dt);
  if (gesture_.active) {
    step(dt);
    // The pending actions were not examined while the finger was down, so time settled before the
    // gesture no longer counts.
    if (!gesture_.active)
      for (Action& a : pending_) a.settled = 0;
    return;
  }
  if (!scene) return;
  // Nothing is touched while one screen gives way to the next.
  if (scene->getChildByTag(kTransitionTag) != nullptr) {
    for (Action& a : pending_) a.settled = 0;
    return;
  }
  // An index equal to the size stands for none ready.
  size_t ready = pending_.size();
  engine::Vec2 readyPoint;
  // The loop goes on after the first ready action so that later ones still gain their pressable
  // mark or their refusal on this poll.
  for (size_t i = 0; i < pending_.size(); ++i) {
    Action& action = pending_[i];
    engine::Vec2 point;
    bool waiting = false;
    const std::string why = blocker(scene, action, point, waiting);
    if (!why.empty()) {
      // Settling has to be unbroken: one poll with a blocker starts the count again.
      action.settled = 0;
      // The last refusal is kept even if the action becomes possible later; finish prints it if
      // the action is never made.
      if (!waiting) action.refusal = why;
      continue;
    }
    action.settled += dt;
    if (action.settled + 1e-4f >= kSettleTime) action.pressable = true;
    if (ready == pending_.size() && action.settled + 1e-4f >= kSettleTime) {
      ready = i;
      readyPoint = point;
    }
  }
  if (ready == pending_.size()) return;
  // Copied because the erase below destroys the element, and the touch may run game code.
  const Action action = pending_[ready];
  // A drag or hold leaves the list when the finger goes down. Actions that depend on it still
  // wait, because poll returns early until the gesture ends.
  pending_.erase(pending_.begin() + static_cast<long>(ready));
  // Presses can be made out of order, so the highest id is kept: after 5 and then 4 it stays 5.
  if (action.id > lastMade_) lastMade_ = action.id;
  // Every screen settles again after the touch.
  for (Action& a : pending_) a.settled = 0;
  quiet_ = 0;
  switch (action.kind) {
    case Action::PRESS:
      engine::log("host: pressing %s at (%.0f, %.0f)", action.target.c_str(), readyPoint.x,
                  readyPoint.y);
      // The tap may remove the node's screen; nothing of it is used after.
      tap(readyPoint);
      return;
    case Action::TAP:
      engine::log("host: %s at (%.0f, %.0f)", describe(action).c_str(), readyPoint.x,
                  readyPoint.y);
      tap(readyPoint);
      return;
    case Action::TYPE:
      engine::log("host: typing \"%s\"", action.target.c_str());
      // blocker saw an attached delegate earlier in this same poll, so the text has a receiver.
      engine::ui::IMEDispatcher::getInstance()->dispatchInsertText(action.target.data(),
                                                                    action.target.size());
      return;
    case Action::DRAG:
    case Action::HOLD: {
      gesture_ = Gesture{};
      gesture_.active = true;
      gesture_.drag = action.kind == Action::DRAG;
      gesture_.from = readyPoint;
      // Gives a hold, or a drag whose end cannot be worked out, an end at its starting point.
      gesture_.to = readyPoint;
      gesture_.seconds = gesture_.drag ? kDragTime : action.seconds;
      // The end is fixed as a screen point before the finger goes down, so a map that scrolls
      // under the drag does not shift it.
      if (gesture_.drag) tilePoint(scene, action.to, gesture_.to);
      engine::log("host: %s from (%.0f, %.0f)", describe(action).c_str(), readyPoint.x,
                  readyPoint.y);
      touchAt(BEGIN, readyPoint);
      return;
    }
  }
}

// With a count of 2, the text 3,4 gives 3 and 4, while 3 and 3,4,5 fail. After a failure out may
// hold the numbers read before the bad part.
bool ScriptedPlayer::parseNumbers(const std::string& text, size_t count, std::vector<float>& out) {
  out.clear();
  const std::vector<std::string> parts = split(text, ',');
  if (parts.size() != count) return false;
  for (const std::string& part : parts) {
    errno = 0;
    char* end = nullptr;
    const double v = std::strtod(part.c_str(), &end);
    // An empty part needs its own test, since strtod leaves end at the terminator there too. The
    // range test is negated so that not-a-number, for which comparisons are false, is rejected.
    if (part.empty() || *end != '\0' || errno != 0 || !(v > -1e6 && v < 1e6)) return false;
    out.push_back(static_cast<float>(v));
  }
  return true;
}

// Returns how many actions were refused. Those that never became possible without a recorded
// refusal, and presses the game passed over, are logged but not counted.
int ScriptedPlayer::finish() const {
  int refused = 0;
  for (const Action& action : pending_) {
    // Only chooses the verb for the messages below.
    const bool press = action.kind == Action::PRESS || action.kind == Action::TYPE;
    // A press the script marks as shown only on some runs: this run went on
    // without it, which is no fault.
    if (action.optional && (isPassedOver(action) || action.refusal.empty())) {
      engine::log("host: optional %s not pressed: %s", describe(action).c_str(),
                  action.refusal.empty() ? "it never showed" : action.refusal.c_str());
    } else if (isPassedOver(action) && !action.refusal.empty()) {
      // The game went on without it: a later press was made.
      engine::log("host: passed over %s: %s", describe(action).c_str(), action.refusal.c_str());
    } else if (action.refusal.empty()) {
      engine::log("host: never %s %s", press ? "pressed" : "touched", describe(action).c_str());
    } else {
      engine::log("host: refused to %s %s: %s", press ? "press" : "touch",
                  describe(action).c_str(), action.refusal.c_str());
      ++refused;
    }
  }
  // The action of an unfinished gesture has already left pending_, so it is mentioned here and
  // does not add to the count.
  if (gesture_.active) engine::log("host: the last touch was still down at the end");
  return refused;
}
