/*
 * Supplies the arena screens with their button, countdown, skill-show queues and map touch. The
 * free functions keep no state: the queues belong to the caller, and the countdown label is found
 * again by its tag. A show stays at the front of its queue while it plays, so addShow starts one
 * only on an idle side and endShow must be called once per finished show to start the next.
 * ArenaTouch keeps the state of the gesture and switches swallowing on its listener, which decides
 * whether the all-at-once handlers get to move the map.
 */
#include "battlescreens/ArenaFrame.h"

#include <algorithm>
#include <cmath>

#include "battlesim/CTileMap.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"

namespace ArenaFrame {

namespace {
const char* const kFont = "Microsoft YaHei";
}

CNodeButton* makeButton(
    const char* picture, int textId, const engine::Vec2& anchor, const engine::Vec2& point,
    const std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>& onTouch) {
  CNodeButton* button = CBattleBaseLayer::makeBtn(picture, textId, anchor, point, 0, "");
  if (button != nullptr) button->addTouchEventListener(onTouch);
  return button;
}

engine::ui::Text* makeCountdown(engine::Node* parent, float scale) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  engine::ui::Text* countdown = engine::ui::Text::create("", kFont, 75 * uiScale());
  countdown->setPosition(engine::Vec2(visible.width / 2, visible.height - 40));
  countdown->setTextColor(engine::Color4B(255, 255, 255, 255));
  countdown->setTag(kCountdownTag);
  countdown->setScale(scale);
  parent->addChild(countdown, 1000);
  return countdown;
}

// Does nothing when the owner has no text label under the tag. The cast drops the fraction, so
// 59.9 and 59.2 both read as 59 seconds and the second call leaves the label alone.
void drawCountDown(engine::Node* owner, float clock) {
  auto* label = dynamic_cast<engine::ui::Text*>(owner->getChildByTag(kCountdownTag));
  if (label == nullptr) return;
  const float left = clock > 0 ? clock : 0;
  const std::string text = ShareFunction::formatTime2(static_cast<long>(left));
  if (label->getString() != text) label->setString(text);
}

// On a screen 1280 wide the own side gets x = 640 - 200 = 440 and the other side 640 + 150 = 790.
engine::Vec2 showPoint(bool own) {
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  return engine::Vec2(own ? visible.width / 2 - 200 : visible.width / 2 + 150, 50);
}

void addShow(int uid, int skillId, int gid, std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& own,
             std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& other, bool oncePerSkill,
             const std::function<void(const CBattleBaseLayer::GENERAL_SKILL_SHOW&, bool)>& start) {
  const bool mine = uid == IPublicData::m_nUID;
  std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& queue = mine ? own : other;
  CBattleBaseLayer::GENERAL_SKILL_SHOW show;
  show.camp = uid;
  show.skillId = skillId;
  show.extra = gid;
  // A show queued behind another is not started here; it waits until endShow brings it to the
  // front.
  if (CBattleBaseLayer::queueShow(queue, show, true, oncePerSkill)) start(queue.front(), mine);
}

void endShow(engine::Node* owner, engine::Node* picture,
             std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& queue,
             const std::function<void(const CBattleBaseLayer::GENERAL_SKILL_SHOW&)>& start) {
  if (queue.empty()) return;
  // Copied before the pop, which destroys the entry, because the badge step below still needs its
  // camp, general and skill.
  const CBattleBaseLayer::GENERAL_SKILL_SHOW done = queue.front();
  queue.pop_front();
  if (!queue.empty()) start(queue.front());
  std::string name;
  // Camp 12 with general 3 looks for a child named "12_3".
  ShareFunction::formatInts("%d_%d", {done.camp, done.extra}, name);
  CBattleBaseLayer::badgeShow(picture, owner->getChildByName(name), done.skillId, 0.3f);
}

// ---- the map touch ------------------------------------------------------------------

void ArenaTouch::attach(engine::Layer* owner, bool swallow) { m_listeners.attach(owner, swallow); }

void ArenaTouch::detach() { m_listeners.detach(); }

bool ArenaTouch::began(engine::Touch* touch) {
  m_point = touch->getLocation();
  return true;
}

void ArenaTouch::moved(engine::Touch* touch) {
  const engine::Vec2 at = touch->getLocation();
  // Each step is measured from the last accepted point, which follows the finger. With a slop of
  // 10, moving from x 0 to 8 to 16 is two steps of 8 and still counts as a tap, while a jump from
  // 0 to 15 is a drag.
  if (std::abs(at.x - m_point.x) <= m_fSlop && std::abs(at.y - m_point.y) <= m_fSlop) {
    m_point = at;
    if (m_listeners.single != nullptr) m_listeners.single->setSwallowTouches(true);
    return;
  }
  // The flag lasts until the finger lifts, so coming back near the old point turns swallowing on
  // again but does not make the drag a tap.
  m_bMoved = true;
  if (m_listeners.single != nullptr) m_listeners.single->setSwallowTouches(false);
}

void ArenaTouch::ended(engine::Touch* touch) {
  // A tap has no effect on the arena screens.
  if (!m_bMoved) m_point = touch->getLocation();
  m_bMoved = false;
}

void ArenaTouch::touchesMoved(const std::vector<engine::Touch*>& touches) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || touches.empty()) return;
  if (touches.size() == 1) {
    const engine::Vec2 d = touches[0]->getDelta();
    // Without sideways panning the x part is dropped: a step of (12, 5) moves the map by (0, 5).
    engine::Vec2 delta(m_bPanX ? d.x : 0, d.y);
    map->updatePosition(delta);
    return;
  }
  m_tiles.clear();
  for (engine::Touch* t : touches) m_tiles.push_back(map->getTileCoordByScreen(t->getLocation()));
}

void ArenaTouch::touchesEnded(const std::vector<engine::Touch*>& touches) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->touchesEnded();
  if (!touches.empty()) {
    const engine::Vec2 tile = map->getTileCoordByScreen(touches[0]->getLocation());
    auto it = std::find(m_tiles.begin(), m_tiles.end(), tile);
    if (it != m_tiles.end()) {
      // Other fingers may still be down, so swallowing stays off and the remaining tiles are kept.
      m_tiles.erase(it);
      return;
    }
  }
  m_tiles.clear();
  if (m_listeners.single != nullptr) m_listeners.single->setSwallowTouches(true);
}

}  // namespace ArenaFrame
