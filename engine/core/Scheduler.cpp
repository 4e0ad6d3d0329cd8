#include "engine/core/Scheduler.h"

#include <algorithm>
#include <cassert>

namespace engine {
namespace {

// A due time counts as reached this much early, so sums of float frame steps
// (18 × 1/60 for 0.3 s) land on the frame a reader expects.
constexpr double kDueTolerance = 1e-4;

// Bits of Timer::skip and Update::skip.
constexpr unsigned char kDead = 1;
constexpr unsigned char kPaused = 2;

template <class Entry>
void setPausedBit(Entry* e, bool paused) {
  e->skip = static_cast<unsigned char>(paused ? (e->skip | kPaused) : (e->skip & ~kPaused));
}

template <class Entry>
void markDead(Entry* e) {
  e->skip |= kDead;
}

std::vector<Scheduler*>& liveSchedulers() {
  static std::vector<Scheduler*>* list = new std::vector<Scheduler*>();
  return *list;
}

}  // namespace

// The frame loop visits every live entry each frame, and most timer visits find
// nothing due. What such a visit reads sits at the front of the record: the
// skip flags and the three sums, so it costs one cache line, two adds and a
// compare.
struct Scheduler::Timer {
  double time = 0;       // active (unpaused) seconds since scheduling
  double sinceLast = 0;  // active seconds since the previous call
  double dueAt = 0;      // due - kDueTolerance: `time` reaching it makes the call due
  // Non-zero while the frame loop must pass the timer by: kDead, and kPaused
  // mirroring its target's entry (set with the entry's flag by pauseTarget and
  // resumeTarget, and copied from the entry when the timer joins it).
  unsigned char skip = 0;
  // A callback replaced from inside its own call waits here until it returns.
  bool executing = false;
  bool hasPending = false;
  bool everCalled = false;
  bool hasKey = false;
  double period = 0;  // the interval, or 0 for one <= 0: what a call moves `due` on
  Ref* target = nullptr;
  SEL_SCHEDULE selector = nullptr;
  unsigned int repeat = 0;
  float delay = 0;
  unsigned long calls = 0;
  double due = 0;  // value of `time` at which the next call is due
  double lastCall = 0;
  Callback callback;
  Callback pending;
  std::string key;

  bool dead() const { return (skip & kDead) != 0; }
  bool forever() const { return repeat == REPEAT_FOREVER; }
  bool oneShot() const { return repeat == 0; }
  void setInterval(float newInterval) { period = std::max(0.0f, newInterval); }
  void setDue(double d) {
    due = d;
    dueAt = d - kDueTolerance;
  }
  void restart(float newInterval, unsigned int newRepeat, float newDelay) {
    setInterval(newInterval);
    repeat = newRepeat;
    delay = newDelay;
    calls = 0;
    time = sinceLast = lastCall = 0;
    everCalled = false;
    setDue(delay > 0 ? delay : period);
  }
};

struct Scheduler::Update {
  unsigned char skip = 0;  // as Timer::skip
  bool executing = false;
  bool hasPending = false;
  int priority = 0;
  Ref* target = nullptr;
  Callback callback;
  long sequence = 0;
  Callback pending;

  bool dead() const { return (skip & kDead) != 0; }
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
  auto [it, added] = targets_.try_emplace(target);
  if (added) {
    target->hasSchedulerEntries_ = true;
    it->second.paused = paused;
  }
  return it->second;
}

void Scheduler::dropEntryIfEmpty(TargetMap::iterator it) {
  if (it->second.timers.empty() && !it->second.update) targets_.erase(it);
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
      t->setInterval(interval);
      t->repeat = repeat;
      t->calls = 0;
      if (t->everCalled) {
        t->setDue(t->lastCall + t->period);
      } else if (t->delay <= 0) {
        t->setDue(t->period);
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
  setPausedBit(timer.get(), entry.paused);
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
  if (timer->dead()) return;
  markDead(timer);
  deadTimers_ = true;
  auto it = targets_.find(timer->target);
  if (it != targets_.end()) {
    auto& list = it->second.timers;
    list.erase(std::remove(list.begin(), list.end(), timer), list.end());
    dropEntryIfEmpty(it);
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
  TargetEntry* entry = &entryFor(target, paused);
  if (entry->update) {
    if (entry->update->priority == priority) {
      replaceCallback(entry->update, callback);
      return;
    }
    unscheduleUpdate(target);
    entry = &entryFor(target, paused);  // the old entry may have gone with its update
  }
  TargetEntry& e = *entry;
  auto update = std::make_unique<Update>();
  update->target = target;
  setPausedBit(update.get(), e.paused);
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
  markDead(it->second.update);
  it->second.update = nullptr;
  deadUpdates_ = true;
  dropEntryIfEmpty(it);
}

bool Scheduler::isUpdateScheduled(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.update;
}

void Scheduler::unscheduleAllForTarget(Ref* target) {
  if (target == nullptr || !target->hasSchedulerEntries_) return;
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  for (Timer* t : it->second.timers) markDead(t);
  if (!it->second.timers.empty()) deadTimers_ = true;
  if (it->second.update) {
    markDead(it->second.update);
    deadUpdates_ = true;
  }
  targets_.erase(it);
}

void Scheduler::unscheduleAll() {
  for (auto& t : timers_) markDead(t.get());
  for (auto& t : addedTimers_) markDead(t.get());
  for (auto& u : updates_) markDead(u.get());
  for (auto& u : addedUpdates_) markDead(u.get());
  targets_.clear();
  deadTimers_ = deadUpdates_ = true;
  if (!inPhase_) collectGarbage();
}

void Scheduler::setTargetPaused(Ref* target, bool paused) {
  if (target == nullptr || !target->hasSchedulerEntries_) return;
  auto it = targets_.find(target);
  if (it == targets_.end()) return;
  TargetEntry& e = it->second;
  e.paused = paused;
  // The frame loop reads the copies in the entries, not the target's flag.
  for (Timer* t : e.timers) setPausedBit(t, paused);
  if (e.update) setPausedBit(e.update, paused);
}

void Scheduler::pauseTarget(Ref* target) { setTargetPaused(target, true); }

void Scheduler::resumeTarget(Ref* target) { setTargetPaused(target, false); }

bool Scheduler::isTargetPaused(const Ref* target) const {
  auto it = targets_.find(target);
  return it != targets_.end() && it->second.paused;
}

namespace {

// Moves the dead entries of `list` to the end of `dead`, in list order, and
// closes the gaps keeping the order of the rest.
template <class Entry>
void moveOutDead(std::vector<std::unique_ptr<Entry>>& list,
                 std::vector<std::unique_ptr<Entry>>& dead) {
  auto first = std::find_if(list.begin(), list.end(), [](const auto& e) { return e->dead(); });
  if (first == list.end()) return;
  auto out = first;
  for (auto it = first; it != list.end(); ++it) {
    if ((*it)->dead())
      dead.push_back(std::move(*it));
    else
      *out++ = std::move(*it);
  }
  list.erase(out, list.end());
}

}  // namespace

void Scheduler::collectGarbage() {
  if (!deadTimers_ && !deadUpdates_) return;
  // Move the dead out first: destroying a callback may release an object whose
  // destructor calls back into the scheduler. Only lists that lost an entry
  // are walked (most passes lose an update or two and no timer).
  std::vector<std::unique_ptr<Timer>> deadTimers;
  std::vector<std::unique_ptr<Update>> deadUpdates;
  if (deadTimers_) {
    deadTimers_ = false;
    moveOutDead(timers_, deadTimers);
    moveOutDead(addedTimers_, deadTimers);
  }
  if (deadUpdates_) {
    deadUpdates_ = false;
    moveOutDead(updates_, deadUpdates);
    moveOutDead(addedUpdates_, deadUpdates);
  }
}

namespace {

// Kept out of the frame loop, so that the usual call, a member selector, runs
// without the stack frame a std::function call needs.
template <class Entry>
[[gnu::noinline]] void invokeKeyed(Entry* e, float elapsed) {
  invoke(e, elapsed);
}

}  // namespace

// Inlined into the frame loop, which fires each of a battle's timers every few
// frames: a function call per firing shows in a battle's cost.
[[gnu::always_inline]] inline void Scheduler::fire(Timer* t) {
  const float elapsed = static_cast<float>(t->sinceLast);
  t->sinceLast = 0;
  t->lastCall = t->time;
  t->everCalled = true;
  // A timer that repeats forever needs no count of its calls (a re-arm with a
  // finite repeat starts the count from 0).
  bool last = false;
  if (!t->forever()) {
    ++t->calls;
    last = t->calls > t->repeat;
    if (last) removeTimer(t);  // before the call: the callback may schedule it anew
  }
  if (t->selector)
    (t->target->*(t->selector))(elapsed);
  else
    invokeKeyed(t, elapsed);
  if (last || t->dead()) return;
  t->setDue(t->due + t->period);
  // No catch-up after a stall: the next call is one interval away.
  if (t->time >= t->dueAt) t->setDue(t->time + t->period);
}

void Scheduler::update(float dt) {
  assert(!inPhase_ && "Scheduler::update: called from inside its own phase");
  inPhase_ = true;
  // Updates first, by ascending priority. The lists do not change during the
  // pass (additions wait in addedUpdates_ and addedTimers_, removals only
  // mark), so their bounds are read once.
  for (auto it = updates_.begin(), end = updates_.end(); it != end; ++it) {
    Update* u = it->get();
    if (u->skip) continue;
    invoke(u, dt);
  }
  // Then interval timers in the order first scheduled.
  const double step = dt;
  for (auto it = timers_.begin(), end = timers_.end(); it != end; ++it) {
    Timer* t = it->get();
    if (t->skip) continue;
    const double time = t->time + step;
    t->time = time;
    t->sinceLast += step;
    if (time < t->dueAt) continue;
    fire(t);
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
