#pragma once
// The frame both arena battle screens share (the battle and its replay):
// the end button, the countdown label and the map touch.
// Main thread only.

#include <deque>
#include <functional>
#include <vector>

#include "battlescreens/CBattleBaseLayer.h"
#include "engine/base/Vec2.h"
#include "engine/ui/Widget.h"
#include "widgets/LayerTouch.h"

namespace engine {
class EventListenerTouchOneByOne;
class Layer;
class Node;
class Touch;
namespace ui {
class Text;
}
}  // namespace engine

class CNodeButton;

namespace ArenaFrame {

constexpr int kCountdownTag = 1000;

// A button on `picture` captioned with text `textId`, at `point` with
// `anchor`; its touches go to `onTouch`.
CNodeButton* makeButton(
    const char* picture, int textId, const engine::Vec2& anchor, const engine::Vec2& point,
    const std::function<void(engine::Ref*, engine::ui::Widget::TouchEventType)>& onTouch);
// The empty countdown label (tag 1000) at the top middle of the screen,
// added to `parent` at z-order 1000.
engine::ui::Text* makeCountdown(engine::Node* parent, float scale);
// The clock (never below 0) as minutes and seconds on `owner`'s label
// tagged 1000, set only when the text changes.
void drawCountDown(engine::Node* owner, float clock);

// Where a side's general-skill show rises: left of the middle for the
// player's generals, right of it for the others'.
engine::Vec2 showPoint(bool own);
// Queues a general's skill show {uid, skill, gid} on its side: the own
// queue when `uid` is the player's. At most one per skill id while it waits
// or plays when `oncePerSkill`. An empty queue starts its show at once
// (`start`, with whether it is the player's side).
void addShow(int uid, int skillId, int gid, std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& own,
             std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& other, bool oncePerSkill,
             const std::function<void(const CBattleBaseLayer::GENERAL_SKILL_SHOW&, bool)>& start);
// A side's show has ended: the side's queue moves on (`start` gets its
// next entry) and the picture becomes a badge under its general's portrait
// "<uid>_<gid>" on `owner` (once per skill; without the portrait it stays
// where its show ended).
void endShow(engine::Node* owner, engine::Node* picture,
             std::deque<CBattleBaseLayer::GENERAL_SKILL_SHOW>& queue,
             const std::function<void(const CBattleBaseLayer::GENERAL_SKILL_SHOW&)>& start);

// The arena map under the fingers: a single touch is claimed and swallowed
// while it stays within `slop` points per move step; a larger step lets the
// all-at-once listener see it, which pans the map by one finger (in y only
// unless `panX`) and remembers the tiles under two or more.
class ArenaTouch {
 public:
  ArenaTouch(float slop, bool panX) : m_fSlop(slop), m_bPanX(panX) {}
  // Registers the listeners with `owner`'s scene-graph priority; they call
  // the owner's touch handlers. `swallow`: the single touch is swallowed
  // from the start.
  void attach(engine::Layer* owner, bool swallow);
  // Removes the listeners from the event dispatcher.
  void detach();

  bool began(engine::Touch* touch);
  void moved(engine::Touch* touch);
  void ended(engine::Touch* touch);
  void touchesMoved(const std::vector<engine::Touch*>& touches);
  void touchesEnded(const std::vector<engine::Touch*>& touches);

  engine::EventListenerTouchOneByOne* listener() const { return m_listeners.single; }
  bool isMoved() const { return m_bMoved; }
  const engine::Vec2& point() const { return m_point; }
  const std::vector<engine::Vec2>& tiles() const { return m_tiles; }

 private:
  float m_fSlop;
  bool m_bPanX;
  LayerTouch m_listeners;
  engine::Vec2 m_point;
  bool m_bMoved = false;
  std::vector<engine::Vec2> m_tiles;
};

}  // namespace ArenaFrame
