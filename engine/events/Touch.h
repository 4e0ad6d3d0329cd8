#pragma once
// One finger, in world points (the view's space: origin bottom-left, y up).
// The same object follows the finger from began to ended or cancelled.

#include "engine/base/Ref.h"
#include "engine/base/Vec2.h"

namespace engine {

class Touch : public Ref {
 public:
  Touch() = default;
  ~Touch() override = default;

  int getID() const { return id_; }
  Vec2 getLocation() const { return location_; }
  Vec2 getPreviousLocation() const { return previous_; }
  Vec2 getStartLocation() const { return start_; }
  // getLocation() - getPreviousLocation().
  Vec2 getDelta() const { return location_ - previous_; }
  // The same points: there is no separate screen space in the headless view.
  Vec2 getLocationInView() const { return location_; }

  // Starts a finger at `point` (previous and start are the point).
  void setTouchInfo(int id, const Vec2& point) {
    id_ = id;
    location_ = previous_ = start_ = point;
  }
  // Moves the finger: the old location becomes the previous one.
  void moveTo(const Vec2& point) {
    previous_ = location_;
    location_ = point;
  }

 private:
  int id_ = 0;
  Vec2 location_;
  Vec2 previous_;
  Vec2 start_;
};

}  // namespace engine
