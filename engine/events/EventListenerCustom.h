#pragma once
// Receives the custom events of one name.

#include <functional>
#include <string>

#include "engine/events/EventListener.h"

namespace engine {

class EventCustom;

class EventListenerCustom : public EventListener {
 public:
  using Callback = std::function<void(EventCustom*)>;

  static EventListenerCustom* create(const std::string& eventName, const Callback& callback) {
    auto* l = new EventListenerCustom(eventName, callback);
    l->autorelease();
    return l;
  }
  ~EventListenerCustom() override = default;

  const std::string& getEventName() const { return eventName_; }
  // Runs the callback; the callback's captured values live until the
  // listener dies.
  void invoke(EventCustom* event) {
    if (callback_) callback_(event);
  }

 protected:
  EventListenerCustom(const std::string& name, const Callback& cb)
      : EventListener(Type::CUSTOM), eventName_(name), callback_(cb) {}

 private:
  std::string eventName_;
  Callback callback_;
};

}  // namespace engine
