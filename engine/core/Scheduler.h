#pragma once
// Timers and per-frame updates, run by the Director in the scheduler phase of
// each frame (after the main-thread queue, before the actions).
//
// Targets are Ref objects; a timer is identified by (target, selector) or
// (target, key). Destroying a target removes all its entries.
//
// Timing (dt is the frame's scaled seconds, or one fixed step of them while
// the Director runs fixed steps, a "frame" below then being a step; time
// accumulates in double and a due time counts as reached 1e-4 s early, so
// float steps of 1/60 land exactly):
//  - a timer first fires once its delay (if > 0), otherwise its interval, has
//    accumulated, counting only frames after the one in which it was made
//    active; never at once. An interval <= 0 fires every frame;
//  - repeat r gives r + 1 calls; REPEAT_FOREVER never ends;
//  - the callback receives the scaled seconds since its previous call (or since
//    scheduling); after a call the due time moves one interval on, and a
//    backlog (a stalled frame) is dropped: at most one call per frame;
//  - scheduling an existing (target, selector|key) again never makes a second
//    timer: a repeating one keeps its phase and place and takes the new
//    interval; a one-shot restarts its countdown with the new delay;
//  - while a target is paused its entries are skipped and their time stands.
//
// Order within the phase: updates by ascending priority (ties in registration
// order), then timers in the order first scheduled. Entries added during the
// phase wait for the next frame; entries removed during it (even the running
// one, from its own callback) are never called again and freed after it.
//
// Threads: everything but runOnMainThread belongs to the main thread.

#include <climits>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Scheduler : public Ref {
 public:
  static constexpr unsigned int REPEAT_FOREVER = UINT_MAX - 1;
  // Updates at this priority run before the game's (the action manager's slot
  // in engines that step actions as an update; here actions have their own phase).
  static constexpr int PRIORITY_SYSTEM = INT_MIN;
  static constexpr int PRIORITY_NON_SYSTEM_MIN = PRIORITY_SYSTEM + 1;

  using Callback = std::function<void(float)>;

  Scheduler();
  ~Scheduler() override;

  // The scheduler phase. `dt` is already scaled by the time scale.
  void update(float dt);

  // --- interval timers with a member selector -------------------------------
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, unsigned int repeat,
                float delay, bool paused);
  void schedule(SEL_SCHEDULE selector, Ref* target, float interval, bool paused);
  void scheduleOnce(SEL_SCHEDULE selector, Ref* target, float delay, bool paused = false);
  void unschedule(SEL_SCHEDULE selector, Ref* target);
  bool isScheduled(SEL_SCHEDULE selector, const Ref* target) const;

  // --- interval timers with a function and a key ----------------------------
  void schedule(const Callback& callback, Ref* target, float interval, unsigned int repeat,
                float delay, bool paused, const std::string& key);
  void schedule(const Callback& callback, Ref* target, float interval, bool paused,
                const std::string& key);
  void scheduleOnce(const Callback& callback, Ref* target, float delay, const std::string& key,
                    bool paused = false);
  void unschedule(const std::string& key, Ref* target);
  bool isScheduled(const std::string& key, const Ref* target) const;

  // --- per-frame updates ------------------------------------------------------
  // `callback` receives the frame's scaled dt. One update per target; a second
  // registration replaces the callback and priority.
  void scheduleUpdate(const Callback& callback, Ref* target, int priority, bool paused);
  template <class T>
  void scheduleUpdate(T* target, int priority, bool paused) {
    scheduleUpdate([target](float dt) { target->update(dt); }, target, priority, paused);
  }
  void unscheduleUpdate(Ref* target);
  bool isUpdateScheduled(const Ref* target) const;

  // Removes every timer and the update of `target`.
  void unscheduleAllForTarget(Ref* target);
  // Removes everything (the engine reset).
  void unscheduleAll();

  // --- pausing -----------------------------------------------------------------
  // Pausing a target without entries does nothing; a new entry of a target
  // that has entries takes the target's state, otherwise its `paused` argument.
  void pauseTarget(Ref* target);
  void resumeTarget(Ref* target);
  bool isTargetPaused(const Ref* target) const;

  // --- the main-thread queue -----------------------------------------------
  // Any thread. Runs `fn` on the main thread at step 1 of the next frame, in
  // request order, even while time is frozen. Work queued while the queue is
  // being drained waits for the frame after.
  void runOnMainThread(std::function<void()> fn);
  // Called by the Director at the start of each frame.
  void drainMainThreadQueue();
  size_t pendingMainThreadCount() const;

  // Diagnostics for tests and benchmarks.
  size_t timerCount() const;
  size_t updateCount() const;

  // Used by Ref's destructor: forget `target` in every live scheduler.
  static void forgetTargetInAllSchedulers(Ref* target);

 private:
  struct Timer;
  struct Update;
  struct TargetEntry {
    // Each of the entry's timers and its update keeps a copy (see Timer::skip).
    bool paused = false;
    std::vector<Timer*> timers;
    Update* update = nullptr;
  };

  Timer* findTimer(const Ref* target, SEL_SCHEDULE selector, const std::string* key) const;
  void addOrRenew(Ref* target, SEL_SCHEDULE selector, const std::string* key, Callback callback,
                  float interval, unsigned int repeat, float delay, bool paused);
  void removeTimer(Timer* timer);
  // The call of a timer found due in the frame loop, and its next due time.
  void fire(Timer* timer);
  void setTargetPaused(Ref* target, bool paused);
  TargetEntry& entryFor(Ref* target, bool paused);
  using TargetMap = std::unordered_map<const Ref*, TargetEntry>;
  void dropEntryIfEmpty(TargetMap::iterator it);
  void collectGarbage();

  std::vector<std::unique_ptr<Update>> updates_;  // sorted by (priority, sequence)
  std::vector<std::unique_ptr<Timer>> timers_;    // in first-scheduled order
  std::vector<std::unique_ptr<Update>> addedUpdates_;
  std::vector<std::unique_ptr<Timer>> addedTimers_;
  TargetMap targets_;
  bool inPhase_ = false;
  // A timer, or an update, has been marked dead since the last collection.
  bool deadTimers_ = false;
  bool deadUpdates_ = false;
  long updateSequence_ = 0;

  mutable std::mutex queueMutex_;
  std::vector<std::function<void()>> mainThreadQueue_;
};

}  // namespace engine
