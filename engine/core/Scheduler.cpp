#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// A due time counts as reached this much early, so sums of float frame steps
// (18 × 1/60 for 0.3 s) land on the frame a reader expects.
constexpr double kDueTolerance = 1e-4;

std::vector<Scheduler*>& liveSchedulers() {
  static std::vector<Scheduler*>* list = new std::vector<Scheduler*>();
  return *list;
}

}  // namespace

struct Scheduler::Timer {
  Ref* target = nullptr;
  // The target's entry in targets_: it exists while the timer lives (a target
  // loses its entry only with its last timer and update) and map nodes do not
  // move, so the frame loop reads the pause flag without a lookup.
  TargetEntry* entry = nullptr;
  SEL_SCHEDULE selector = nullptr;
  bool hasKey = false;
  std::string key;
  Callback callback;
  float interval = 0;
  unsigned int repeat = 0;
  float delay = 0;
  unsigned long calls = 0;
  double time = 0;       // active (unpaused) seconds since scheduling
  double sinceLast = 0;  // active seconds since the previous call
  double due = 0;        // value of `time` at which the next call is due
  double lastCall = 0;
  bool everCalled = false;
  bool dead = false;
  // A callback replaced from inside its own call waits here until it returns.
  bool executing = false;
  bool hasPending = false;
  Callback pending;

  bool forever() const { return repeat == REPEAT_FOREVER; }
  bool oneShot() const { return repeat == 0; }
  void restart(float newInterval, unsigned int newRepeat, float newDelay) {
    interval = newInterval;
    repeat = newRepeat;
    delay = newDelay;
    calls = 0;
    time = sinceLast = lastCall = 0;
    everCalled = false;
    due = delay > 0 ? delay : std::max(0.0f, interval);
  }
};

struct Scheduler::Update {
  Ref* target = nullptr;
  TargetEntry* entry = nullptr;  // as Timer::entry
  Callback callback;
  int priority = 0;
  long sequence = 0;
  bool dead = false;
  bool executing = false;
  bool hasPending = false;
  Callback pending;
};

namespace {

// Replaces a callback, or parks the new one while the old one runs (a
// re-arm from inside the callback must not destroy the running function).
template <class Entry>
void replaceCallback(Entry* e, Scheduler::Callback callback) {
  if (e->executing) {
    e->pending = std::move(callback);
    e->hasPending = true;
  } else {
    e->callback = std::move(callback);
  }
}

template <class Entry>
void invoke(Entry* e, float dt) {
  e->executing = true;
  e->callback(dt);
  e->executing = false;
  if (e->hasPending) {
    e->hasPending = false;
    e->callback = std::move(e->pending);
    e->pending = nullptr;
  }
}

}  // namespace

Scheduler::Scheduler() {
  liveSchedulers().push_back(this);
  detail::g_forgetScheduledTarget = &Scheduler::forgetTargetInAllSchedulers;
}

Scheduler::~Scheduler() {
  auto& list = liveSchedulers();
  list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

void Scheduler::forgetTargetInAllSchedulers(Ref* target) {
  for (Scheduler* s : liveSchedulers()) s->unscheduleAllForTarget(target);
}

Scheduler::TargetEntry& Scheduler::entryFor(Ref* target, bool paused) {
  auto it = targets_.find(target);
  if (it != targets_.end()) return it->second;
  target->hasSchedulerEntries_ = true;
  TargetEntry& e = targets_[target];
  e.paused = paused;
  return e;
}

void Scheduler::dropEntryIfEmpty(const Ref* target) {
  auto it = targets_.find(target);
  if (it != targets_.end() && it->second.timers.empty() && !it->second.update) targets_.erase(it);
}

Scheduler::Timer* Scheduler::findTimer(const Ref* target, SEL_SCHEDULE selector,
                                       const std::string* key) const {
  auto it = targets_.find(target);
  if (it == targets_.end()) return nullptr;
  for (Timer* t : it->second.timers) {
    if (key ? (t->hasKey && t->key == *key) : (!t->hasKey && t->selector == selector)) return t;
  }
  return nullptr;
}

void Scheduler::addOrRenew(Ref* target, SEL_SCHEDULE selector, const std::string* key,
                           Callback callback, float interval, unsigned int repeat, float delay,
                           bool paused) {
  assert(target && "Scheduler: null target");
  if (!target) return;
  if (Timer* t = findTimer(target, selector, key)) {
    if (key) replaceCallback(t, std::move(callback));
    if (t->oneShot()) {
      // Arming a one-shot again replaces the pending countdown.
      t->restart(interval, repeat, delay);
    } else {
      // A repeating timer keeps its phase, so frequent re-arming never starves it.
      t->interval = interval;
      t->repeat = repeat;
      t->calls = 0;
      if (t->everCalled) {
        t->due = t->lastCall + std::max(0.0f, interval);
      } else if (t->delay <= 0) {
        t->due = std::max(0.0f, interval);
      }
    }
    return;
  }
  auto timer = std::make_unique<Timer>();
  timer->target = target;
  timer->selector = selector;
  if (key) {
    timer->hasKey = true;
    timer->key = *key;
  }
  timer->callback = std::move(callback);
  timer->restart(interval, repeat, delay);
  TargetEntry& entry = entryFor(target, paused);
  entry.timers.push_back(timer.get());
  timer->entry = &entry;
  (inPhase_ ? addedTimers_ : timers_).push_back(std::move(timer));
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused) {
  assert(selector && "Scheduler: null selector");
  if (!selector) return;
  addOrRenew(target, selector, nullptr, nullptr, interval, repeat, delay, paused);
}

void Scheduler::schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused) {
  schedule(selector, target, interval, REPEAT_FOREVER, 0, paused);
}

void Scheduler::scheduleOnce(SEL_SCHEDULE selector, Ref* target, float delay, bool paused) {
  schedule(selector, target, 0, 0, delay, paused);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, unsigned int repeat,
                         float delay, bool paused, const std::string& key) {
  assert(callback && "Scheduler: empty callback");
  if (!callback) return;
  addOrRenew(target, nullptr, &key, callback, interval, repeat, delay, paused);
}

void Scheduler::schedule(const Callback& callback, Ref* target, float interval, bool paused,
                         const std::string& key) {
  schedule(callback, target, interval, REPEAT_FOREVER, 0, paused, key);
}

void Scheduler::scheduleOnce(const Callback& callback, Ref* target, float delay,
                             const std::string& key, bool paused) {
  schedule(callback, target, 0, 0, delay, paused, key);
}

void Scheduler::removeTimer(Timer* timer) {
  if (timer->dead) return;
  timer->dead = true;
  hasGarbage_ = true;
  auto it = targets_.find(timer->target);
  if (it != targets_.end()) {
    auto& list = it->second.timers;
    list.erase(std::remove(list.begin(), list.end(), timer), list.end());
    dropEntryIfEmpty(timer->target);
  }
}

void Scheduler::unschedule(SEL_SCHEDULE selector, Ref* target) {
  if (Timer* t = findTimer(target, selector, nullptr)) removeTimer(t);
}

void Scheduler::unschedule(const std::string& key, Ref* target) {
  if (Timer* t = findTimer(target, nullptr, &key)) removeTimer(t);
}

bool Scheduler::isScheduled(SEL_SCHEDULE selector, const Ref* target) const {
  return findTimer(target, selector, nullptr) != nullptr;
}

bool Scheduler::isScheduled(const std::string& key, const Ref* target) const {
  return findTimer(target, nullptr, &key) != nullptr;
}

void Scheduler::scheduleUpdate(const Callback& callback, Ref* target, int priority, bool paused) {
  assert(target && callback && "Scheduler::scheduleUpdate: null target or callback");
  if (!target || !callback) return;
  TargetEntry& entry = entryFor(target, paused);
  if (entry.update) {
    if (entry.update->priority == priority) {
      replaceCallback(entry.update, callback);
      return;
    }
    unscheduleUpdate(target);
  }
  TargetEntry& e = entryFor(target, paused);
  auto update = std::make_unique<Update>();
  update->target = target;
  update->entry = &e;
  update->callback = callback;
  update->priority = priority;
  update->sequence = updateSequence_++;
  e.update = update.get();
  if (inPhase_) {
    addedUpdates_.push_back(std::move(update));
    return;
  }
  auto pos =
      std::upper_bound(updates_.begin(), updates_.end(), priority,
                       [](int p, const std::unique_ptr<Update>& u) { return p < u->priority; });
  updates_.insert(pos, std::move(update));
}

void Scheduler::unscheduleUpdate(Ref* target) {
  auto it = targets_.find(target);
  if (it == targets_.end() || !it->second.update) return;
  it->second.update->dead = true;
  it->second.update = nullptr;
  hasGarbage_ = true;
  dropEntryIfEmpty(target);
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.update;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
  if (target == nullptr || !target->hasSchedulerEntries_) return;
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  for (Timer* t : it->second.timers) {
    t->dead = true;
  }
  if (it->second.update) it->second.update->dead = true;
  hasGarbage_ = true;
  targets_.erase(it);
}

void Scheduler::unscheduleAll() {
  for (auto& t : timers_) t->dead = true;
  for (auto& t : addedTimers_) t->dead = true;
  for (auto& u : updates_) u->dead = true;
  for (auto& u : addedUpdates_) u->dead = true;
  targets_.clear();
  hasGarbage_ = true;
  if (!inPhase_) collectGarbage();
}

void Scheduler::pauseTarget(Ref* target) {
  if (target == nullptr || !target->hasSchedulerEntries_) return;
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second.paused = true;
}

void Scheduler::resumeTarget(Ref* target) {
  if (target == nullptr || !target->hasSchedulerEntries_) return;
  auto it = targets_.find(target);
  if (it != targets_.end()) it->second.paused = false;
}

bool Scheduler::isTargetPaused(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.paused;
}

void Scheduler::collectGarbage() {
  if (!hasGarbage_) return;
  hasGarbage_ = false;
  // Move the dead out first: destroying a callback may release an object whose
  // destructor calls back into the scheduler.
  std::vector<std::unique_ptr<Timer>> deadTimers;
  std::vector<std::unique_ptr<Update>> deadUpdates;
  auto splitTimers = [&](std::vector<std::unique_ptr<Timer>>& list) {
    auto mid =
        std::stable_partition(list.begin(), list.end(), [](const auto& t) { return !t->dead; });
    for (auto it = mid; it != list.end(); ++it) deadTimers.push_back(std::move(*it));
    list.erase(mid, list.end());
  };
  auto splitUpdates = [&](std::vector<std::unique_ptr<Update>>& list) {
    auto mid =
        std::stable_partition(list.begin(), list.end(), [](const auto& u) { return !u->dead; });
    for (auto it = mid; it != list.end(); ++it) deadUpdates.push_back(std::move(*it));
    list.erase(mid, list.end());
  };
  splitTimers(timers_);
  splitTimers(addedTimers_);
  splitUpdates(updates_);
  splitUpdates(addedUpdates_);
}

void Scheduler::update(float dt) {
  inPhase_ = true;
  // Updates first, by ascending priority. The list does not change during the
  // pass: additions wait in addedUpdates_, removals only mark.
  for (size_t i = 0; i < updates_.size(); ++i) {
    Update* u = updates_[i].get();
    if (u->dead || u->entry->paused) continue;
    invoke(u, dt);
  }
  // Then interval timers in the order first scheduled.
  for (size_t i = 0; i < timers_.size(); ++i) {
    Timer* t = timers_[i].get();
    if (t->dead || t->entry->paused) continue;
    t->time += dt;
    t->sinceLast += dt;
    if (t->time < t->due - kDueTolerance) continue;
    float elapsed = static_cast<float>(t->sinceLast);
    t->sinceLast = 0;
    t->lastCall = t->time;
    t->everCalled = true;
    ++t->calls;
    bool last = !t->forever() && t->calls > t->repeat;
    if (last) removeTimer(t);  // before the call: the callback may schedule it anew
    if (t->selector)
      (t->target->*(t->selector))(elapsed);
    else
      invoke(t, elapsed);
    if (t->dead || last) continue;
    t->due += std::max(0.0f, t->interval);
    // No catch-up after a stall: the next call is one interval away.
    if (t->time >= t->due - kDueTolerance) t->due = t->time + std::max(0.0f, t->interval);
  }
  inPhase_ = false;
  for (auto& t : addedTimers_) timers_.push_back(std::move(t));
  addedTimers_.clear();
  for (auto& u : addedUpdates_) {
    int p = u->priority;
    auto pos =
        std::upper_bound(updates_.begin(), updates_.end(), p,
                         [](int pr, const std::unique_ptr<Update>& x) { return pr < x->priority; });
    updates_.insert(pos, std::move(u));
  }
  addedUpdates_.clear();
  collectGarbage();
}

void Scheduler::runOnMainThread(std::function<void()> fn) {
  if (!fn) return;
  std::lock_guard<std::mutex> lock(queueMutex_);
  mainThreadQueue_.push_back(std::move(fn));
}

void Scheduler::drainMainThreadQueue() {
  std::vector<std::function<void()>> batch;
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    batch.swap(mainThreadQueue_);
  }
  for (auto& fn : batch) fn();
}

size_t Scheduler::pendingMainThreadCount() const {
  std::lock_guard<std::mutex> lock(queueMutex_);
  return mainThreadQueue_.size();
}

size_t Scheduler::timerCount() const {
  size_t n = 0;
  for (const auto& e : targets_) n += e.second.timers.size();
  return n;
}

size_t Scheduler::updateCount() const {
  size_t n = 0;
  for (const auto& e : targets_) n += e.second.update ? 1 : 0;
  return n;
}

}  // namespace engine
