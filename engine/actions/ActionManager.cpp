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
}

void ActionManager::addAction(Action* action, Node* target, bool paused) {
  assert(action && target && "ActionManager::addAction: null action or target");
  assert(!(action && action->isRunning()) && "ActionManager::addAction: action already running");
  if (!action || !target || action->isRunning()) return;
  Entry* entry;
  auto it = byTarget_.find(target);
  if (it == byTarget_.end() || it->second->dead) {
    entry = new Entry();
    entry->target = target;
    entry->paused = paused;
    order_.push_back(entry);
    byTarget_[target] = entry;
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
  byTarget_.erase(it);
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
  std::vector<Action*> doomed;
  std::vector<Entry*> deadEntries;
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
      byTarget_.erase(e->target);
    }
    if (e->dead) deadEntries.push_back(e);
  }
  order_.erase(std::remove_if(order_.begin(), order_.end(), [](const Entry* e) { return e->dead; }),
               order_.end());
  for (Entry* e : deadEntries) delete e;
  // Last: releasing an action may free a callback's captures, whose
  // destructors may call back into the manager.
  for (Action* a : doomed) a->release();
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
