#pragma once
// A named event with an untyped payload (an int may travel in the pointer).

#include <string>

#include "engine/events/Event.h"

namespace engine {

class EventCustom : public Event {
 public:
  explicit EventCustom(const std::string& name) : Event(Type::CUSTOM), name_(name) {}
  ~EventCustom() override = default;

  const std::string& getEventName() const { return name_; }
  void* getUserData() const { return userData_; }
  void setUserData(void* data) { userData_ = data; }

 private:
  std::string name_;
  void* userData_ = nullptr;
};

}  // namespace engine
