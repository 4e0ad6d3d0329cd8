#pragma once
// The base of every dispatched event. Events live for one dispatch; a
// listener that needs a value later copies it.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class Event : public Ref {
 public:
  enum class Type { TOUCH, KEYBOARD, MOUSE, CUSTOM };

  explicit Event(Type type) : type_(type) {}
  ~Event() override = default;

  Type getType() const { return type_; }
  // The node of the listener being called (null for listeners bound to no node).
  Node* getCurrentTarget() const { return currentTarget_; }
  void setCurrentTarget(Node* node) { currentTarget_ = node; }

 private:
  Type type_;
  Node* currentTarget_ = nullptr;
};

}  // namespace engine
