/*
 * Registers event listeners and delivers each event to those that match its type. A registration
 * sits in three tables kept in step: listeners_ holds the pointers in registration order, slotOf_
 * maps a listener to its index there, and byNode_ groups those bound to a node. A dispatch
 * collects (listener, sequence) entries first, then checks each with isDeliverable just before its
 * callback, since earlier callbacks may have removed, disabled or paused it. Removal during a
 * dispatch parks the listener's reference until the outermost endDispatch, so collected pointers
 * stay valid. Touches also use claims_, which links a touch to the listeners that accepted its
 * beginning.
 */
#include "engine/events/EventDispatcher.h"

#include <algorithm>
#include <cassert>
#include <unordered_map>

#include "engine/core/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerMouse.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/EventMouse.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"
#include "engine/scene/Node.h"
#include "engine/scene/Scene.h"

namespace engine {
namespace {

// Retains a listener and its node around one callback, and tells the event
// which node is being served.
class CallGuard {
 public:
  // The node is read once and kept here, because the callback may unregister the listener, which
  // sets its node_ to null; the destructor must still release the same node it retained.
  CallGuard(EventListener* listener, Event* event)
      : listener_(listener), node_(listener->getAssociatedNode()), event_(event) {
    listener_->retain();
    if (node_) node_->retain();
    event_->setCurrentTarget(node_);
  }
  // Runs after the callback returns or throws. The current target is cleared before the releases,
  // either of which may destroy its object.
  ~CallGuard() {
    event_->setCurrentTarget(nullptr);
    if (node_) node_->release();
    listener_->release();
  }
  // A copy would release the listener and node a second time.
  CallGuard(const CallGuard&) = delete;
  CallGuard& operator=(const CallGuard&) = delete;

 private:
  EventListener* listener_;
  Node* node_;
  Event* event_;
};

}  // namespace

EventDispatcher::EventDispatcher() = default;

// Gives back the three kinds of reference held: one per claim, one per registration, and one per
// listener removed during a dispatch.
EventDispatcher::~EventDispatcher() {
  for (auto& claim : claims_)
    for (const Claim& c : claim.second) c.listener->release();
  claims_.clear();
  std::vector<EventListener*> registered;
  // The tables are emptied before any release, so a removal made from a listener's destruction
  // finds no slot in unregister and returns instead of releasing again.
  registered.swap(listeners_);
  slotOf_.clear();
  byNode_.clear();
  for (EventListener* l : registered) {
    if (!l) continue;
    l->registered_ = false;
    l->node_ = nullptr;
    l->release();
  }
  for (EventListener* l : releaseAfterDispatch_) l->release();
}

// Skips the null holes left by unregister. Callers that remove gather the pointers first and
// unregister afterwards, because packIfSparse may shift and shrink the vector this loop walks.
template <class F>
void EventDispatcher::forEachListener(F f) const {
  for (EventListener* l : listeners_)
    if (l) f(l);
}

// Takes the dispatcher's own reference and records the listener in the tables. The caller must
// have set node_ already, as it decides whether a byNode_ entry is made.
void EventDispatcher::addListener(EventListener* listener) {
  listener->retain();
  listener->registered_ = true;
  // Each registration gets a fresh number. It breaks ties in ranking, and lets isDeliverable and
  // claims tell a listener added again from its earlier registration.
  listener->sequence_ = sequence_++;
  slotOf_[listener] = listeners_.size();
  listeners_.push_back(listener);
  if (Node* node = listener->node_) {
    node->hadListeners_ = true;
    byNode_[node].push_back(listener);
  }
}

void EventDispatcher::addEventListenerWithSceneGraphPriority(EventListener* listener, Node* node) {
  assert(listener && node && "addEventListenerWithSceneGraphPriority: null listener or node");
  assert(!(listener && listener->registered_) && "listener already registered");
  if (!listener || !node || listener->registered_) return;
  listener->node_ = node;
  // Priority 0 is the mark of a node-bound listener; isDeliverable and rankedListeners go by it,
  // which is why the fixed variant refuses 0.
  listener->fixedPriority_ = 0;
  addListener(listener);
}

void EventDispatcher::addEventListenerWithFixedPriority(EventListener* listener, int priority) {
  assert(listener && "addEventListenerWithFixedPriority: null listener");
  assert(priority != 0 && "fixed priority 0 is the scene graph's");
  assert(!(listener && listener->registered_) && "listener already registered");
  // Asserts vanish in builds with NDEBUG, so the same conditions are tested again here and the
  // call then does nothing.
  if (!listener || priority == 0 || listener->registered_) return;
  listener->node_ = nullptr;
  listener->fixedPriority_ = priority;
  addListener(listener);
}

EventListenerCustom* EventDispatcher::addCustomEventListener(
    const std::string& eventName, const std::function<void(EventCustom*)>& callback) {
  EventListenerCustom* l = EventListenerCustom::create(eventName, callback);
  addEventListenerWithFixedPriority(l, 1);
  return l;
}

// Takes one listener out of its node's list. It looks the list up by node_, so it must run before
// node_ is cleared.
void EventDispatcher::forgetBinding(EventListener* listener) {
  auto it = byNode_.find(listener->node_);
  if (it == byNode_.end()) return;
  std::vector<EventListener*>& bound = it->second;
  // Missing while its node's listeners are let go: the list is a newer one,
  // bound meanwhile, and keeps what it holds.
  auto at = std::find(bound.begin(), bound.end(), listener);
  if (at == bound.end()) return;
  bound.erase(at);
  // An empty list is dropped with its key, so a node without listeners leaves no pointer behind in
  // the map.
  if (bound.empty()) byNode_.erase(it);
}

void EventDispatcher::packIfSparse() {
  // Packs only once there are 64 holes and they fill at least half the slots, which spreads the
  // cost over many removals. With 100 slots, 64 holes pass both tests and 36 listeners remain;
  // with 200 slots, packing waits for 100 holes.
  if (holes_ < 64 || holes_ < listeners_.size() / 2) return;
  size_t kept = 0;
  for (EventListener* l : listeners_) {
    if (!l) continue;
    slotOf_[l] = kept;
    // Writing in place works because kept never runs ahead of the slot being read. The order is
    // unchanged, so listeners_ stays sorted by registration.
    listeners_[kept++] = l;
  }
  listeners_.resize(kept);
  holes_ = 0;
}

// Ends a registration and disposes of its reference. bindingGone says the caller has already taken
// the node's list out of byNode_.
void EventDispatcher::unregister(EventListener* listener, bool bindingGone) {
  auto slot = slotOf_.find(listener);
  // The lookup uses only the address, so for a listener that is not registered this returns before
  // anything is read through the pointer.
  if (slot == slotOf_.end()) return;
  // Leaving a hole instead of erasing keeps the indexes that slotOf_ holds for later listeners
  // correct.
  listeners_[slot->second] = nullptr;
  slotOf_.erase(slot);
  ++holes_;
  if (listener->node_ && !bindingGone) forgetBinding(listener);
  packIfSparse();
  listener->registered_ = false;
  listener->node_ = nullptr;
  // During a dispatch a snapshot may still point at it: release afterwards.
  if (depth_ > 0)
    releaseAfterDispatch_.push_back(listener);
  else
    listener->release();
}

void EventDispatcher::removeEventListener(EventListener* listener) {
  if (listener) unregister(listener);
}

void EventDispatcher::removeCustomEventListeners(const std::string& eventName) {
  std::vector<EventListener*> doomed;
  forEachListener([&](EventListener* l) {
    if (l->type_ == EventListener::Type::CUSTOM &&
        static_cast<EventListenerCustom*>(l)->getEventName() == eventName)
      doomed.push_back(l);
  });
  for (EventListener* l : doomed) unregister(l);
}

void EventDispatcher::removeEventListenersForTarget(Node* node, bool recursive) {
  if (!node) return;
  auto bound = byNode_.find(node);
  if (bound != byNode_.end()) {
    std::vector<EventListener*> doomed;
    // The list is moved out and its key erased before any listener is let go, so a release that
    // binds a new listener to this node starts a new list and cannot disturb this loop.
    doomed.swap(bound->second);
    byNode_.erase(bound);
    for (EventListener* l : doomed) unregister(l, true);
  }
  if (recursive)
    for (Node* child : node->getChildren()) removeEventListenersForTarget(child, true);
}

void EventDispatcher::removeEventListenersForType(EventListener::Type type) {
  std::vector<EventListener*> doomed;
  forEachListener([&](EventListener* l) {
    if (l->type_ == type) doomed.push_back(l);
  });
  for (EventListener* l : doomed) unregister(l);
}

void EventDispatcher::removeAllEventListeners() {
  std::vector<EventListener*> doomed;
  forEachListener([&](EventListener* l) { doomed.push_back(l); });
  for (EventListener* l : doomed) unregister(l);
}

// Counted from slotOf_, since listeners_ may contain holes. A listener removed during a dispatch
// is no longer counted, even while its release is pending.
size_t EventDispatcher::listenerCount() const { return slotOf_.size(); }

size_t EventDispatcher::listenerCount(EventListener::Type type) const {
  size_t n = 0;
  forEachListener([&](const EventListener* l) { n += l->type_ == type; });
  return n;
}

// Returns a copy in registration order, so the caller may remove listeners while walking it. The
// pointers are not retained for the caller.
std::vector<EventListener*> EventDispatcher::listenersForTarget(const Node* node) const {
  auto bound = byNode_.find(node);
  return bound != byNode_.end() ? bound->second : std::vector<EventListener*>();
}

// Looks at registration only: a disabled listener, or one whose node is paused, still counts.
bool EventDispatcher::hasCustomListeners(const std::string& eventName) const {
  bool found = false;
  forEachListener([&](const EventListener* l) {
    found = found || (l->type_ == EventListener::Type::CUSTOM &&
                      static_cast<const EventListenerCustom*>(l)->getEventName() == eventName);
  });
  return found;
}

// Decides whether a collected entry may be called now. Node-bound listeners also need a node that
// is running and not paused; fixed-priority ones have no such condition.
bool EventDispatcher::isDeliverable(const EventListener* l, long sequence) const {
  // A listener removed and added again since the snapshot is a new
  // registration: it waits for the next dispatch like any added one.
  if (!l->registered_ || l->sequence_ != sequence || !l->enabled_) return false;
  if (l->fixedPriority_ == 0) {
    const Node* node = l->node_;
    if (!node || !node->isRunning() || node->isPaused()) return false;
  }
  return true;
}

void EventDispatcher::endDispatch() {
  // Only the outermost dispatch releases. If a callback dispatches again, depth_ goes from 2 to 1
  // here and the parked listeners stay, as the outer loop may still hold them.
  if (--depth_ > 0) return;
  std::vector<EventListener*> doomed;
  // Swapped out first, because a release may run code that dispatches again and adds to the list.
  doomed.swap(releaseAfterDispatch_);
  for (EventListener* l : doomed) l->release();
}

// Gives the calling order for one type: negative priorities ascending, then node-bound listeners,
// then positive priorities ascending. Priorities 3, -1, 1 and -5 plus one node-bound listener come
// out as -5, -1, the node's, 1, 3. Equal priorities keep registration order.
std::vector<EventDispatcher::Entry> EventDispatcher::rankedListeners(
    EventListener::Type type) const {
  std::vector<EventListener*> before, graph, after;
  forEachListener([&](EventListener* l) {
    if (l->type_ != type) return;
    if (l->fixedPriority_ < 0)
      before.push_back(l);
    else if (l->fixedPriority_ > 0)
      after.push_back(l);
    else
      graph.push_back(l);
  });
  auto byPriority = [](const EventListener* a, const EventListener* b) {
    return a->fixedPriority_ != b->fixedPriority_ ? a->fixedPriority_ < b->fixedPriority_
                                                  : a->sequence_ < b->sequence_;
  };
  std::stable_sort(before.begin(), before.end(), byPriority);
  std::stable_sort(after.begin(), after.end(), byPriority);
  // The scene is walked only when a node-bound listener of this type exists.
  if (!graph.empty()) {
    // Rank by the visit of the running scene: later in the visit is on top
    // and is asked first. Nodes outside the running scene cannot be running.
    std::unordered_map<const Node*, long> visitIndex;
    if (Scene* scene = Director::getInstance()->getRunningScene()) {
      long index = 0;
      scene->visit([&](Node* n) { visitIndex[n] = index++; });
    }
    std::vector<std::pair<long, EventListener*>> keyed;
    keyed.reserve(graph.size());
    for (EventListener* l : graph) {
      auto it = visitIndex.find(l->node_);
      if (it != visitIndex.end()) keyed.emplace_back(it->second, l);
    }
    // If the visit numbers nodes A, B and C as 0, 1 and 2, the order is C, B, A. Two listeners on
    // B share index 1 and go by sequence, the earlier registration first.
    std::stable_sort(keyed.begin(), keyed.end(), [](const auto& a, const auto& b) {
      return a.first != b.first ? a.first > b.first : a.second->sequence_ < b.second->sequence_;
    });
    graph.clear();
    for (auto& k : keyed) graph.push_back(k.second);
  }
  before.insert(before.end(), graph.begin(), graph.end());
  before.insert(before.end(), after.begin(), after.end());
  std::vector<Entry> ranked;
  ranked.reserve(before.size());
  for (EventListener* l : before) ranked.push_back(Entry{l, l->sequence_});
  return ranked;
}

void EventDispatcher::dispatchEvent(Event* event) {
  // A disabled dispatcher drops the event; nothing is queued for later. The flag is read only
  // here, so clearing it in a callback does not stop the dispatch already running.
  if (!enabled_ || !event) return;
  // The casts rely on the type tag matching the object's real class.
  switch (event->getType()) {
    case Event::Type::CUSTOM:
      dispatchCustom(static_cast<EventCustom*>(event));
      break;
    case Event::Type::TOUCH:
      dispatchTouch(static_cast<EventTouch*>(event));
      break;
    case Event::Type::KEYBOARD:
      dispatchKeyboard(static_cast<EventKeyboard*>(event));
      break;
    case Event::Type::MOUSE:
      dispatchMouse(static_cast<EventMouse*>(event));
      break;
  }
}

void EventDispatcher::dispatchCustomEvent(const std::string& eventName, void* userData) {
  // The event lives on the stack until the dispatch returns, so a callback must not keep its
  // pointer.
  EventCustom event(eventName);
  event.setUserData(userData);
  dispatchEvent(&event);
}

// Calls the listeners of the event's name in registration order, without going through
// rankedListeners.
void EventDispatcher::dispatchCustom(EventCustom* event) {
  beginDispatch();
  // A snapshot: listeners added during the dispatch wait for the next one.
  std::vector<Entry> snapshot;
  forEachListener([&](EventListener* l) {
    if (l->type_ == EventListener::Type::CUSTOM &&
        static_cast<EventListenerCustom*>(l)->getEventName() == event->getEventName())
      snapshot.push_back(Entry{l, l->sequence_});
  });
  for (const Entry& e : snapshot) {
    if (!isDeliverable(e.listener, e.sequence)) continue;
    CallGuard guard(e.listener, event);
    static_cast<EventListenerCustom*>(e.listener)->invoke(event);
  }
  endDispatch();
}

// Ends the claims on a touch and gives back the reference each one held. The entry leaves claims_
// before the releases, so code they run cannot invalidate the iterator in use.
void EventDispatcher::forgetClaim(Touch* touch) {
  auto it = claims_.find(touch);
  if (it == claims_.end()) return;
  std::vector<Claim> claimers;
  claimers.swap(it->second);
  claims_.erase(it);
  for (const Claim& c : claimers) c.listener->release();
}

// Serves the one-by-one listeners touch by touch, then hands the touches nobody swallowed to the
// all-at-once listeners. On BEGAN the ranked listeners are asked and those returning true become
// claimers; later codes go to the claimers alone, in the order they claimed.
void EventDispatcher::dispatchTouch(EventTouch* event) {
  beginDispatch();
  using Code = EventTouch::EventCode;
  const Code code = event->getEventCode();
  std::vector<Touch*> unswallowed;

  if (code == Code::BEGAN) {
    // Ranked once for all touches of the event; the check before each call catches what changes in
    // between.
    std::vector<Entry> ranked = rankedListeners(EventListener::Type::TOUCH_ONE_BY_ONE);
    for (Touch* touch : event->getTouches()) {
      forgetClaim(touch);  // a reused finger starts afresh
      bool swallowed = false;
      for (const Entry& e : ranked) {
        if (!isDeliverable(e.listener, e.sequence)) continue;
        auto* l = static_cast<EventListenerTouchOneByOne*>(e.listener);
        if (!l->onTouchBegan) continue;
        bool claimed;
        {
          CallGuard guard(l, event);
          claimed = l->onTouchBegan(touch, event);
        }
        if (!claimed) continue;  // a false return never swallows
        // Still the registration that was asked (not removed, nor removed
        // and added again, by its own callback).
        if (l->isRegistered() && l->sequence_ == e.sequence) {
          // A claim lasts beyond this dispatch, so it needs its own reference: the listener may be
          // unregistered before the touch ends. forgetClaim returns it.
          l->retain();
          claims_[touch].push_back(Claim{l, e.sequence});
        }
        // Swallowing applies even if the callback removed its own listener and so recorded no
        // claim. The break keeps lower-ranked listeners from seeing or claiming this touch.
        if (l->isSwallowTouches()) {
          swallowed = true;
          break;
        }
      }
      if (!swallowed) unswallowed.push_back(touch);
    }
  } else {
    for (Touch* touch : event->getTouches()) {
      bool swallowed = false;
      auto it = claims_.find(touch);
      if (it != claims_.end()) {
        // Works on a copy with its own references, because a handler may start another dispatch
        // that changes or erases this touch's claims.
        std::vector<Claim> claimers = it->second;
        for (const Claim& c : claimers) c.listener->retain();
        for (const Claim& c : claimers) {
          auto* l = c.listener;
          if (swallowed || !isDeliverable(l, c.sequence)) continue;
          const auto& handler = code == Code::MOVED   ? l->onTouchMoved
                                : code == Code::ENDED ? l->onTouchEnded
                                                      : l->onTouchCancelled;
          if (handler) {
            CallGuard guard(l, event);
            handler(touch, event);
          }
          // A claimer set to swallow does so even without a handler for this code.
          if (l->isSwallowTouches()) swallowed = true;
        }
        for (const Claim& c : claimers) c.listener->release();
      }
      // ENDED and CANCELLED finish the touch, so its claims go once the handlers have run; MOVED
      // keeps them for the next event.
      if (code != Code::MOVED) forgetClaim(touch);
      if (!swallowed) unswallowed.push_back(touch);
    }
  }

  // If three touches begin and one is swallowed, each listener gets a single call with the other
  // two. If all are swallowed, this stage is skipped. Nothing here swallows, so one listener's
  // call does not hide the touches from the next.
  if (!unswallowed.empty()) {
    std::vector<Entry> ranked = rankedListeners(EventListener::Type::TOUCH_ALL_AT_ONCE);
    for (const Entry& e : ranked) {
      if (!isDeliverable(e.listener, e.sequence)) continue;
      auto* l = static_cast<EventListenerTouchAllAtOnce*>(e.listener);
      const auto& handler = code == Code::BEGAN   ? l->onTouchesBegan
                            : code == Code::MOVED ? l->onTouchesMoved
                            : code == Code::ENDED ? l->onTouchesEnded
                                                  : l->onTouchesCancelled;
      if (!handler) continue;
      CallGuard guard(l, event);
      handler(unswallowed, event);
    }
  }
  endDispatch();
}

// Offers the key to each deliverable listener in ranked order; no handler can stop it from
// reaching the next.
void EventDispatcher::dispatchKeyboard(EventKeyboard* event) {
  beginDispatch();
  for (const Entry& e : rankedListeners(EventListener::Type::KEYBOARD)) {
    if (!isDeliverable(e.listener, e.sequence)) continue;
    auto* l = static_cast<EventListenerKeyboard*>(e.listener);
    const auto& handler = event->isPressed() ? l->onKeyPressed : l->onKeyReleased;
    if (!handler) continue;
    CallGuard guard(l, event);
    handler(event->getKeyCode(), event);
  }
  endDispatch();
}

void EventDispatcher::dispatchMouse(EventMouse* event) {
  beginDispatch();
  using T = EventMouse::MouseEventType;
  for (const Entry& e : rankedListeners(EventListener::Type::MOUSE)) {
    if (!isDeliverable(e.listener, e.sequence)) continue;
    auto* l = static_cast<EventListenerMouse*>(e.listener);
    // Stays null for an event type outside the four cases. The test below needs both parts: null
    // means no matching type, an empty function means the listener set no handler for it.
    const EventListenerMouse::Handler* handler = nullptr;
    switch (event->getMouseEventType()) {
      case T::MOUSE_DOWN:
        handler = &l->onMouseDown;
        break;
      case T::MOUSE_UP:
        handler = &l->onMouseUp;
        break;
      case T::MOUSE_MOVE:
        handler = &l->onMouseMove;
        break;
      case T::MOUSE_SCROLL:
        handler = &l->onMouseScroll;
        break;
      default:
        break;
    }
    if (!handler || !*handler) continue;
    CallGuard guard(l, event);
    (*handler)(event);
  }
  endDispatch();
}

}  // namespace engine
