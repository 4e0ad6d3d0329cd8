#pragma once
// Key presses and releases; every running keyboard listener gets every key
// (there is no swallowing).

#include <functional>

#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace engine {

class EventListenerKeyboard : public EventListener {
 public:
  using Handler = std::function<void(EventKeyboard::KeyCode, Event*)>;

  static EventListenerKeyboard* create() {
    auto* l = new EventListenerKeyboard();
    l->autorelease();
    return l;
  }
  ~EventListenerKeyboard() override = default;

  Handler onKeyPressed;
  Handler onKeyReleased;

 protected:
  EventListenerKeyboard() : EventListener(Type::KEYBOARD) {}
};

}  // namespace engine
