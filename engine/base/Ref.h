#pragma once
// Reference counting shared by every engine object.
//
// A Ref starts with a count of 1 (the creator's reference). retain() adds 1,
// release() removes 1 and deletes the object at once when the count reaches 0.
// autorelease() hands one reference to the frame pool (AutoreleasePool), which
// releases it when the Director drains the pool after the action phase of the
// frame; n calls queue n releases.
//
// Two-phase creation: every engine class offers `static X* create(...)` that
// allocates, runs `init...()`, and either autoreleases and returns the object
// (init true) or deletes it and returns null (init false). Callers that keep
// the object beyond the current frame retain it (or add it to a parent).
//
// Threads: reference counts are not atomic; objects belong to the main thread.
// The live counter (liveCount) is atomic so a test may read it anywhere.

#include <atomic>
#include <cstddef>
#include <memory>

namespace engine {

class Ref {
 public:
  virtual ~Ref();

  void retain();
  // At 0 the object is deleted before release() returns. Below 0 asserts.
  void release();
  // Queues one pending release in the frame pool; returns this.
  Ref* autorelease();
  unsigned int getReferenceCount() const { return referenceCount_; }

  // Number of Ref objects alive in the process; tests compare it with a
  // baseline taken before the case to find leaks and double frees.
  static long liveCount();

 protected:
  Ref();
  // A copy is a new object with its own count of 1.
  Ref(const Ref&);
  Ref& operator=(const Ref&) { return *this; }

 private:
  friend class Scheduler;
  unsigned int referenceCount_ = 1;
  // Set once a scheduler holds entries for this object, so the destructor,
  // and a pause, resume or unscheduling of the object, only ask the
  // schedulers when they might know it.
  bool hasSchedulerEntries_ = false;
};

// Selector of a scheduled member function: receives the scaled seconds since
// its previous call.
namespace detail {
// Installed by the scheduler module: drops every timer of a dying target.
extern void (*g_forgetScheduledTarget)(Ref*);
}  // namespace detail

using SEL_SCHEDULE = void (Ref::*)(float);
#define engine_schedule_selector(_SELECTOR) static_cast<::engine::SEL_SCHEDULE>(&_SELECTOR)

// One reference to `ref` for as long as the returned pointer (or a copy,
// say in a callback that names the object) lives.
inline std::shared_ptr<Ref> hold(Ref* ref) {
  ref->retain();
  return std::shared_ptr<Ref>(ref, [](Ref* r) { r->release(); });
}

}  // namespace engine
