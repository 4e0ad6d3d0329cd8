#include "engine/actions/ActionManager.h"

#include <algorithm>
#include <cassert>

#include "engine/actions/Action.h"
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
  if (spareEntries_.empty()) return new Entry();
  Entry* e = spareEntries_.back();
  spareEntries_.pop_back();
  return e;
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
  e->garbage = false;
  spareEntries_.push_back(e);
}

// Takes the target out of the map, keeping the map's node for the next one.
void ActionManager::forget(const Node* target) {
  auto node = byTarget_.extract(target);
  if (!node.empty() && spareNodes_.size() < kMaxSpares) spareNodes_.push_back(std::move(node));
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
    order_.push_back(entry);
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
  (inPhase_ ? entry->added : entry->actions).push_back(action);
  action->startWithTarget(target);
}

void ActionManager::detach(Entry* entry, Action* action) {
  action->removed_ = true;
  entry->garbage = true;
  action->stop();
  hasGarbage_ = true;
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
  forget(target);
  hasGarbage_ = true;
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
  for (Entry* e : order_)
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
  if (!hasGarbage_) return;
  hasGarbage_ = false;
  // The lists of the last pass, with their room; a pass started from inside
  // this one (by a release below) finds none and makes its own.
  std::vector<Action*> doomed;
  std::vector<Entry*> deadEntries;
  doomed.swap(spareDoomed_);
  deadEntries.swap(spareDead_);
  for (Entry* e : order_) {
    // Only a node that lost an action can hold removed ones or be left empty.
    if (!e->garbage && !e->dead) continue;
    e->garbage = false;
    for (auto* list : {&e->actions, &e->added}) {
      // In place, keeping the order of both the kept and the removed: this
      // runs after every frame with a removal, over every node with actions.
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
    if (e->dead) deadEntries.push_back(e);
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [](const Entry* e) { return e->dead; }),
               order_.end());
  for (Entry* e : deadEntries) recycle(e);
  deadEntries.clear();
  spareDead_.swap(deadEntries);
  // Last: releasing an action may free a callback's captures, whose
  // destructors may call back into the manager.
  for (Action* a : doomed) a->release();
  doomed.clear();
  if (spareDoomed_.capacity() < doomed.capacity()) spareDoomed_.swap(doomed);
}

void ActionManager::update(float dt) {
  inPhase_ = true;
  const size_t count = order_.size();
  for (size_t i = 0; i < count; ++i) {
    Entry* e = order_[i];
    if (e->dead || e->paused) continue;
    Node* target = e->target;
    target->retain();  // a RemoveSelf or a callback may free it
    for (size_t k = 0; k < e->actions.size() && !e->dead; ++k) {
      Action* a = e->actions[k];
      if (a->removed_) continue;
      // Started inside this frame's scheduler phase: a zero-time first step.
      float stepDt = (!a->stepped_ && a->startEpoch_ == epoch_) ? 0.0f : dt;
      a->stepped_ = true;
      a->step(stepDt);
      if (!a->removed_ && a->isDone()) detach(e, a);
    }
    target->release();
  }
  inPhase_ = false;
  for (Entry* e : order_) {
    if (e->added.empty()) continue;
    e->actions.insert(e->actions.end(), e->added.begin(), e->added.end());
    e->added.clear();
  }
  compact();
}

}  // namespace engine
