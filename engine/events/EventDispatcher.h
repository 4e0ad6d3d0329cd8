#pragma once
// Delivers custom, touch, keyboard and mouse events to registered listeners.
// Main thread only; every dispatch is synchronous.
//
// Custom events: listeners of the name run in the order added; every one has
// run before dispatchCustomEvent returns; nested dispatch is allowed.
//
// Touch, keyboard and mouse listeners are ranked: fixed priorities below 0
// (ascending), then scene-graph listeners in reverse visit order of the
// running scene (the node drawn on top first; listeners of one node in the
// order added), then fixed priorities above 0 (ascending). A scene-graph
// listener whose node is not running or is paused gets nothing. Node
// visibility is not checked: widgets check it in their own hit test.
//
// Touches (see EventListenerTouchOneByOne / AllAtOnce for the claim and
// swallow rules): moves, ends and cancellations go only to the listeners that
// claimed at began, so a listener added during a touch never gets that touch.
// A listener removed during a touch, or whose node exits or dies, gets
// nothing further for it, not even a cancellation. Touches swallowed by a
// one-by-one listener never reach the all-at-once listeners.
//
// Safety: a listener added during a dispatch is first called by the next
// dispatch; one removed during a dispatch is never called again by it, and
// when added again it is called from the next dispatch on (a touch it had
// claimed is not its own any more). Listeners and their nodes are retained
// around each callback, and removed listeners are released after the
// outermost dispatch returns.

#include <functional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListener.h"

namespace engine {

class Event;
class EventCustom;
class EventListenerCustom;
class EventListenerTouchOneByOne;
class EventMouse;
class EventTouch;
class Node;
class Touch;

class EventDispatcher : public Ref {
 public:
  EventDispatcher();
  ~EventDispatcher() override;

  // Binds `listener` to `node` (misuse: null, or already registered).
  void addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node);
  // `priority` must not be 0 (the scene graph's place).
  void addEventListenerWithFixedPriority(EventListener* listener, int priority);
  // Registers a custom listener at fixed priority 1 and returns it.
  EventListenerCustom* addCustomEventListener(const std::string& eventName,
                                              const std::function<void(EventCustom*)>& callback);

  void removeEventListener(EventListener* listener);
  void removeCustomEventListeners(const std::string& eventName);
  // Every listener bound to `node` (and its descendants when `recursive`).
  void removeEventListenersForTarget(Node* node, bool recursive = false);
  void removeEventListenersForType(EventListener::Type type);
  void removeAllEventListeners();

  void dispatchEvent(Event* event);
  void dispatchCustomEvent(const std::string& eventName, void* userData = nullptr);

  // While disabled nothing is dispatched.
  void setEnabled(bool enabled) { enabled_ = enabled; }
  bool isEnabled() const { return enabled_; }

  // Diagnostics: registered listeners (of a type / bound to a node).
  size_t listenerCount() const;
  size_t listenerCount(EventListener::Type type) const;
  std::vector<EventListener*> listenersForTarget(const Node* node) const;
  bool hasCustomListeners(const std::string& eventName) const;

 private:
  void addListener(EventListener* listener);
  // `bindingGone`: its node's list of listeners is already dropped.
  void unregister(EventListener* listener, bool bindingGone = false);
  // A listener as a dispatch found it: its registration is told by the
  // sequence number it had then.
  struct Entry {
    EventListener* listener;
    long sequence;
  };
  struct Claim {
    EventListenerTouchOneByOne* listener;  // retained
    long sequence;
  };
  // Running, not paused (for scene-graph listeners), enabled, and registered
  // by the registration numbered `sequence`.
  bool isDeliverable(const EventListener* listener, long sequence) const;
  // Listeners of `type`, ranked for delivery.
  std::vector<Entry> rankedListeners(EventListener::Type type) const;
  void dispatchCustom(EventCustom* event);
  void dispatchTouch(EventTouch* event);
  void dispatchKeyboard(class EventKeyboard* event);
  void dispatchMouse(EventMouse* event);
  void beginDispatch() { ++depth_; }
  void endDispatch();
  void forgetClaim(Touch* touch);

  // Calls `f` on every registered listener, in the order added.
  template <class F>
  void forEachListener(F f) const;
  // Drops a registered listener from its node's list.
  void forgetBinding(EventListener* listener);
  // Packs the slots once the holes outnumber the listeners.
  void packIfSparse();

  bool enabled_ = true;
  int depth_ = 0;
  long sequence_ = 0;
  // The registered listeners (retained) in the order added. A removal leaves
  // a hole (null) instead of shifting the rest, and the holes are packed away
  // in one pass once they outnumber the listeners: a screen that drops
  // thousands of rows in a frame pays a constant per listener, not a scan.
  std::vector<EventListener*> listeners_;
  size_t holes_ = 0;
  // Where each registered listener sits in listeners_. Keyed by the pointer
  // alone, so a removal never reads a listener that is already gone.
  std::unordered_map<const EventListener*, size_t> slotOf_;
  // The listeners bound to each node, in the order added: every node asks on
  // its destruction, and most have none.
  std::unordered_map<const Node*, std::vector<EventListener*>> byNode_;
  std::vector<EventListener*> releaseAfterDispatch_;
  // The one-by-one listeners that claimed each live touch, in claim order.
  std::unordered_map<Touch*, std::vector<Claim>> claims_;
};

}  // namespace engine
