#pragma once
// Runs the actions of all nodes in the action phase of each frame, after the
// scheduler phase, with the same scaled dt.
//
// Order: nodes in the order each first received an action (while it keeps
// one), then each node's actions in start order. Actions started during the
// phase step from the next frame on.
//
// Time base: an action started before a frame's scheduler phase (between
// frames, from the main-thread queue, while a scene enters) counts that
// frame's dt at its first step. One started inside the scheduler phase gets a
// zero-time first step in the same frame's action phase, so instant actions at
// its head (a RemoveSelf, a callback) run that frame. The Director marks the
// start of each scheduler phase (markSchedulerPhase).
//
// Ownership: the manager retains the actions it runs, not their nodes; it
// retains a node while stepping that node's actions, from the first step that
// may run anything outside the actions (a sequence's quiet step in a delay
// runs nothing), so a RemoveSelf or a callback that frees the node is safe.
// Actions removed during the phase are released after it. A node's
// destructor removes its actions. Main thread only.

#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Action;
class Node;

class ActionManager : public Ref {
 public:
  ActionManager();
  ~ActionManager() override;

  // The action phase.
  void update(float dt);
  // Called by the Director just before the scheduler phase of a frame.
  void markSchedulerPhase() { ++epoch_; }

  // Starts `action` on `target`. Misuse: null, or an action already running.
  void addAction(Action* action, Node* target, bool paused);
  void removeAction(Action* action);
  void removeAllActionsFromTarget(Node* target);
  // Every running action of `target` with that tag.
  void removeAllActionsByTag(int tag, Node* target);
  void removeActionByTag(int tag, Node* target);
  void removeAllActions();
  Action* getActionByTag(int tag, const Node* target) const;
  size_t getNumberOfRunningActionsInTarget(const Node* target) const;
  size_t getNumberOfRunningActions() const;

  // Pausing a target without actions does nothing; a target's first action
  // takes addAction's `paused`.
  void pauseTarget(Node* target);
  void resumeTarget(Node* target);
  bool isTargetPaused(const Node* target) const;

 private:
  struct Entry {
    Node* target = nullptr;
    std::vector<Action*> actions;  // retained, in start order
    std::vector<Action*> added;    // retained, started during the phase
    // The nodes in phase order: the order each first received an action,
    // which is also the order of `serial`.
    Entry* prev = nullptr;
    Entry* next = nullptr;
    unsigned long serial = 0;
    bool paused = false;
    bool dead = false;
    bool dirty = false;  // lost an action or ended since the last compact: in dirty_
  };

  void detach(Entry* entry, Action* action);
  // Lists the entry for the next compact (a removal or its end).
  void markDirty(Entry* entry);
  void compact();
  Entry* newEntry();
  void recycle(Entry* entry);
  void forget(const Node* target);
  void unlink(Entry* entry);

  Entry* first_ = nullptr;
  Entry* last_ = nullptr;
  unsigned long nextSerial_ = 0;
  std::unordered_map<const Node*, Entry*> byTarget_;
  // Only the entries that lost an action or ended since the last compact,
  // and those given actions during the phase, are visited after the phase;
  // not every node with actions.
  std::vector<Entry*> dirty_;
  std::vector<Entry*> withAdded_;
  // Nodes gain and lose actions many times a second (a delay and a callback
  // with every shot in a battle): the records of nodes whose actions have all
  // ended, the map's nodes and compact's lists are kept for the next ones
  // instead of being freed and allocated again.
  static constexpr size_t kMaxSpares = 256;
  std::vector<Entry*> spareEntries_;
  std::vector<std::unordered_map<const Node*, Entry*>::node_type> spareNodes_;
  std::vector<Action*> spareDoomed_;
  std::vector<Entry*> spareDirty_;
  bool inPhase_ = false;
  unsigned long epoch_ = 0;
};

}  // namespace engine
