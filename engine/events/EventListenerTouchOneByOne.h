#pragma once
// Touches one finger at a time. onTouchBegan returning true claims the touch:
// only claimers get its moves, end and cancellation, in the order they
// claimed. After each claimer's callback its current swallow flag (which may
// change at any time, even inside the callback) decides whether later
// listeners see that event. A false return never swallows. Unset handlers do
// nothing (an unset onTouchBegan claims nothing).

#include <functional>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchOneByOne : public EventListener {
 public:
  static EventListenerTouchOneByOne* create() {
    auto* l = new EventListenerTouchOneByOne();
    l->autorelease();
    return l;
  }
  ~EventListenerTouchOneByOne() override = default;

  void setSwallowTouches(bool swallow) { swallow_ = swallow; }
  bool isSwallowTouches() const { return swallow_; }

  std::function<bool(Touch*, Event*)> onTouchBegan;
  std::function<void(Touch*, Event*)> onTouchMoved;
  std::function<void(Touch*, Event*)> onTouchEnded;
  std::function<void(Touch*, Event*)> onTouchCancelled;

 protected:
  EventListenerTouchOneByOne() : EventListener(Type::TOUCH_ONE_BY_ONE) {}

 private:
  bool swallow_ = false;
};

}  // namespace engine
