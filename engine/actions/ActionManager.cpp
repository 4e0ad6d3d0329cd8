#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
#include "engine/actions/ActionInterval.h"
#include "engine/scene/Node.h"

namespace engine {

ActionManager::ActionManager() = default;

ActionManager::~ActionManager() {
  removeAllActions();
  inPhase_ = false;
  compact();
  for (Entry* e : spareEntries_) delete e;
}

ActionManager::Entry* ActionManager::newEntry() {
  Entry* e;
  if (spareEntries_.empty()) {
    e = new Entry();
  } else {
    e = spareEntries_.back();
    spareEntries_.pop_back();
  }
  e->serial = nextSerial_++;
  e->prev = last_;
  e->next = nullptr;
  (last_ ? last_->next : first_) = e;
  last_ = e;
  return e;
}

void ActionManager::unlink(Entry* e) {
  (e->prev ? e->prev->next : first_) = e->next;
  (e->next ? e->next->prev : last_) = e->prev;
  e->prev = e->next = nullptr;
}

// The record of a node whose actions have all ended: emptied (its lists keep
// their room) and kept for another node.
void ActionManager::recycle(Entry* e) {
  if (spareEntries_.size() >= kMaxSpares) {
    delete e;
    return;
  }
  e->target = nullptr;
  e->actions.clear();
  e->added.clear();
  e->paused = false;
  e->dead = false;
  e->dirty = false;
  spareEntries_.push_back(e);
}

// Takes the target out of the map, keeping the map's node for the next one.
void ActionManager::forget(const Node* target) {
  auto node = byTarget_.extract(target);
  if (!node.empty() && spareNodes_.size() < kMaxSpares) spareNodes_.push_back(std::move(node));
}

void ActionManager::markDirty(Entry* e) {
  if (e->dirty) return;
  e->dirty = true;
  dirty_.push_back(e);
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  assert(action && target && "ActionManager::addAction: null action or target");
  assert(!(action && action->isRunning()) && "ActionManager::addAction: action already running");
  if (!action || !target || action->isRunning()) return;
  Entry* entry;
  auto it = byTarget_.find(target);
  if (it == byTarget_.end() || it->second->dead) {
    entry = newEntry();
    entry->target = target;
    entry->paused = paused;
    if (it != byTarget_.end()) {
      it->second = entry;
    } else if (!spareNodes_.empty()) {
      auto node = std::move(spareNodes_.back());
      spareNodes_.pop_back();
      node.key() = target;
      node.mapped() = entry;
      byTarget_.insert(std::move(node));
    } else {
      byTarget_.emplace(target, entry);
    }
  } else {
    entry = it->second;
  }
  action->retain();
  action->removed_ = false;
  action->stepped_ = false;
  action->startEpoch_ = epoch_;
  if (inPhase_) {
    if (entry->added.empty()) withAdded_.push_back(entry);
    entry->added.push_back(action);
  } else {
    entry->actions.push_back(action);
  }
  action->startWithTarget(target);
}

void ActionManager::detach(Entry* entry, Action* action) {
  action->removed_ = true;
  markDirty(entry);
  action->stop();
}

void ActionManager::removeAction(Action* action) {
  if (!action || action->removed_) return;
  Node* target = action->getOriginalTarget();
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  Entry* e = it->second;
  bool mine = std::find(e->actions.begin(), e->actions.end(), action) != e->actions.end() ||
              std::find(e->added.begin(), e->added.end(), action) != e->added.end();
  if (!mine) return;
  detach(e, action);
  if (!inPhase_) compact();
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  Entry* e = it->second;
  for (Action* a : e->actions)
    if (!a->removed_) detach(e, a);
  for (Action* a : e->added)
    if (!a->removed_) detach(e, a);
  e->dead = true;
  markDirty(e);
  forget(target);
  if (!inPhase_) compact();
}

void ActionManager::removeAllActionsByTag(int tag, Node* target) {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return;
  Entry* e = it->second;
  for (auto* list : {&e->actions, &e->added})
    for (Action* a : *list)
      if (!a->removed_ && a->getTag() == tag) detach(e, a);
  if (!inPhase_) compact();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
  if (Action* a = getActionByTag(tag, target)) removeAction(a);
}

void ActionManager::removeAllActions() {
  std::vector<Node*> targets;
  for (Entry* e = first_; e; e = e->next)
    if (!e->dead) targets.push_back(e->target);
  for (Node* t : targets) removeAllActionsFromTarget(t);
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return nullptr;
  for (auto* list : {&it->second->actions, &it->second->added})
    for (Action* a : *list)
      if (!a->removed_ && a->getTag() == tag) return a;
  return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const {
  auto it = byTarget_.find(target);
  if (it == byTarget_.end()) return 0;
  size_t n = 0;
  for (auto* list : {&it->second->actions, &it->second->added})
    for (Action* a : *list)
      if (!a->removed_) ++n;
  return n;
}

size_t ActionManager::getNumberOfRunningActions() const {
  size_t n = 0;
  for (const auto& kv : byTarget_) n += getNumberOfRunningActionsInTarget(kv.first);
  return n;
}

void ActionManager::pauseTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it != byTarget_.end()) it->second->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
  auto it = byTarget_.find(target);
  if (it != byTarget_.end()) it->second->paused = false;
}

bool ActionManager::isTargetPaused(const Node* target) const {
  auto it = byTarget_.find(target);
  return it != byTarget_.end() && it->second->paused;
}

void ActionManager::compact() {
  if (dirty_.empty()) return;
  // The lists of the last pass, with their room; a pass started from inside
  // this one (by a release below) finds none and makes its own.
  std::vector<Action*> doomed;
  std::vector<Entry*> dirty;
  doomed.swap(spareDoomed_);
  dirty.swap(spareDirty_);
  dirty.swap(dirty_);
  // Only a node that lost an action can hold removed ones or be left empty.
  // In phase order, so the removed actions are released in the order a walk
  // over every node would release them.
  if (dirty.size() > 1)
    std::sort(dirty.begin(), dirty.end(),
              [](const Entry* a, const Entry* b) { return a->serial < b->serial; });
  for (Entry* e : dirty) {
    e->dirty = false;
    for (auto* list : {&e->actions, &e->added}) {
      // In place, keeping the order of both the kept and the removed.
      size_t kept = 0;
      for (size_t i = 0; i < list->size(); ++i) {
        Action* a = (*list)[i];
        if (a->removed_) {
          doomed.push_back(a);
        } else {
          (*list)[kept++] = a;
        }
      }
      list->resize(kept);
    }
    if (!e->dead && e->actions.empty() && e->added.empty()) {
      e->dead = true;
      forget(e->target);
    }
  }
  for (Entry* e : dirty) {
    if (!e->dead) continue;
    unlink(e);
    recycle(e);
  }
  dirty.clear();
  spareDirty_.swap(dirty);
  // Last: releasing an action may free a callback's captures, whose
  // destructors may call back into the manager.
  for (Action* a : doomed) a->release();
  doomed.clear();
  if (spareDoomed_.capacity() < doomed.capacity()) spareDoomed_.swap(doomed);
}

void ActionManager::update(float dt) {
  inPhase_ = true;
  // The nodes that have actions when the phase starts; nodes given their
  // first action during it come after the last of them.
  if (Entry* const end = last_) {
    for (Entry* e = first_;; e = e->next) {
      if (!(e->dead | e->paused)) {  // one test of both flags
        // The node is held (a RemoveSelf or a callback may drop its last
        // reference) from its first step that may run anything outside the
        // actions on; quiet steps run nothing that could free it.
        Node* const target = e->target;
        bool held = false;
        for (size_t k = 0; k < e->actions.size() && !e->dead; ++k) {
          Action* a = e->actions[k];
          if (a->removed_) continue;
          // Started inside this frame's scheduler phase: a zero-time first step.
          float stepDt = (!a->stepped_ && a->startEpoch_ == epoch_) ? 0.0f : dt;
          a->stepped_ = true;
          // Not done, and nothing else ran (only a sequence sets waitingIn_).
          if (a->waitingIn_ && static_cast<Sequence*>(a)->stepQuietly(stepDt)) continue;
          if (!held) {
            held = true;
            target->retain();
          }
          a->step(stepDt);
          if (!a->removed_ && a->isDone()) detach(e, a);
        }
        if (held) target->release();
      }
      if (e == end) break;
    }
  }
  inPhase_ = false;
  for (Entry* e : withAdded_) {
    e->actions.insert(e->actions.end(), e->added.begin(), e->added.end());
    e->added.clear();
  }
  withAdded_.clear();
  compact();
}

}  // namespace engine
