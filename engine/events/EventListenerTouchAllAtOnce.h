#pragma once
// Touches several fingers at once: after the one-by-one listeners have seen
// an event, gets the event's touches that none of them swallowed, in injected
// order, even if it never saw their began.

#include <functional>
#include <vector>

#include "engine/events/EventListener.h"

namespace engine {

class Event;
class Touch;

class EventListenerTouchAllAtOnce : public EventListener {
 public:
  using Handler = std::function<void(const std::vector<Touch*>&, Event*)>;

  static EventListenerTouchAllAtOnce* create() {
    auto* l = new EventListenerTouchAllAtOnce();
    l->autorelease();
    return l;
  }
  ~EventListenerTouchAllAtOnce() override = default;

  Handler onTouchesBegan;
  Handler onTouchesMoved;
  Handler onTouchesEnded;
  Handler onTouchesCancelled;

 protected:
  EventListenerTouchAllAtOnce() : EventListener(Type::TOUCH_ALL_AT_ONCE) {}
};

}  // namespace engine
