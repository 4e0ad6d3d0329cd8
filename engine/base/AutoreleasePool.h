#pragma once
// The frame pool: pending releases queued by Ref::autorelease().
//
// The Director drains it once per frame, after the action phase, and when it
// ends. A drain releases every queued reference in queue order; references
// queued while draining (a destructor that autoreleases) are drained in the
// same pass, so "close, then step one frame" always finds the object gone.
// Main thread only.

#include <cstddef>
#include <vector>

namespace engine {

class Ref;

class AutoreleasePool {
 public:
  static AutoreleasePool& getInstance();

  void addObject(Ref* object);
  void drain();
  // Pending releases (one per autorelease call).
  size_t pendingCount() const { return objects_.size(); }
  // How many pending releases `object` has.
  size_t pendingCountFor(const Ref* object) const;
  bool isDraining() const { return draining_; }

 private:
  AutoreleasePool() = default;
  std::vector<Ref*> objects_;
  // The list of the last drain, emptied: drains swap it with objects_ so that
  // neither has to grow again every frame.
  std::vector<Ref*> spare_;
  bool draining_ = false;
};

}  // namespace engine
