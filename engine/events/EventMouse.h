#pragma once
// A mouse event; the game reads the wheel (scroll) only.

#include "engine/base/Vec2.h"
#include "engine/events/Event.h"

namespace engine {

class EventMouse : public Event {
 public:
  enum class MouseEventType { MOUSE_NONE, MOUSE_DOWN, MOUSE_UP, MOUSE_MOVE, MOUSE_SCROLL };

  explicit EventMouse(MouseEventType type) : Event(Type::MOUSE), mouseType_(type) {}
  ~EventMouse() override = default;

  MouseEventType getMouseEventType() const { return mouseType_; }
  float getScrollX() const { return scrollX_; }
  float getScrollY() const { return scrollY_; }
  void setScrollData(float x, float y) {
    scrollX_ = x;
    scrollY_ = y;
  }
  // World point of the cursor.
  Vec2 getLocation() const { return location_; }
  void setCursorPosition(const Vec2& p) { location_ = p; }

 private:
  MouseEventType mouseType_;
  float scrollX_ = 0;
  float scrollY_ = 0;
  Vec2 location_;
};

}  // namespace engine
