/*
 * Holds one replaceable callback per kind of mouse action; create() returns an autoreleased
 * listener with all four unset.
 */
#pragma once
// Mouse buttons, movement and the wheel.

#include <functional>

#include "engine/events/EventListener.h"
#include "engine/events/EventMouse.h"

namespace engine {

class EventListenerMouse : public EventListener {
 public:
  using Handler = std::function<void(EventMouse*)>;

  static EventListenerMouse* create() {
    auto* l = new EventListenerMouse();
    l->autorelease();
    return l;
  }
  ~EventListenerMouse() override = default;

  // Calling an empty std::function throws, so whoever invokes a handler has to test it first.
  Handler onMouseDown;
  Handler onMouseUp;
  Handler onMouseMove;
  Handler onMouseScroll;

 protected:
  EventListenerMouse() : EventListener(Type::MOUSE) {}
};

}  // namespace engine
