/*
 * Counts references per object and live objects per process, deleting an object inside the release
 * that takes its count to 0.
 */
#include "engine/base/Ref.h"

#include <cassert>

#include "engine/base/AutoreleasePool.h"

namespace engine {
namespace detail {
void (*g_forgetScheduledTarget)(Ref*) = nullptr;
}  // namespace detail

namespace {
std::atomic<long> g_liveRefs{0};
}

Ref::Ref() { g_liveRefs.fetch_add(1, std::memory_order_relaxed); }

// The scheduler flag is not copied, since the entries belong to the original object.
Ref::Ref(const Ref&) : referenceCount_(1) { g_liveRefs.fetch_add(1, std::memory_order_relaxed); }

Ref::~Ref() {
  if (hasSchedulerEntries_ && detail::g_forgetScheduledTarget)
    detail::g_forgetScheduledTarget(this);
  g_liveRefs.fetch_sub(1, std::memory_order_relaxed);
}

void Ref::retain() {
  assert(referenceCount_ > 0 && "retain on a dead object");
  ++referenceCount_;
}

void Ref::release() {
  assert(referenceCount_ > 0 && "release below zero");
  // Where asserts are compiled out, this keeps the unsigned count from wrapping round.
  if (referenceCount_ == 0) return;
  if (--referenceCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
  AutoreleasePool::getInstance().addObject(this);
  return this;
}

long Ref::liveCount() { return g_liveRefs.load(std::memory_order_relaxed); }

}  // namespace engine
