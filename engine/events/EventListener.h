#pragma once
// The base of every listener. A listener is registered once with the
// EventDispatcher, either bound to a node (scene-graph priority: ranked by the
// node's place in the visit of the running scene, top first) or at a fixed
// priority (below 0 before every scene-graph listener, above 0 after,
// ascending). The dispatcher retains it while registered.
//
// A listener bound to a node receives nothing while its node is not running
// or is paused; it is removed when its node is destroyed.

#include "engine/base/Ref.h"

namespace engine {

class Node;

class EventListener : public Ref {
 public:
  enum class Type { CUSTOM, TOUCH_ONE_BY_ONE, TOUCH_ALL_AT_ONCE, KEYBOARD, MOUSE };

  ~EventListener() override = default;

  Type getType() const { return type_; }
  // A disabled listener is skipped (and keeps its registration).
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }
  // Bound node (scene-graph priority), or null.
  Node* getAssociatedNode() const { return node_; }
  int getFixedPriority() const { return fixedPriority_; }
  bool isRegistered() const { return registered_; }

 protected:
  explicit EventListener(Type type) : type_(type) {}

 private:
  friend class EventDispatcher;
  Type type_;
  bool enabled_ = true;
  bool registered_ = false;
  Node* node_ = nullptr;
  int fixedPriority_ = 0;
  long sequence_ = 0;  // registration order
};

}  // namespace engine
