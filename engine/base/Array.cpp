/*
 * Keeps one retain per slot of data_, so an object added twice is retained twice and released once
 * per removal. Additions go through insertObject, and single removals through removeObjectAtIndex.
 */
#include "engine/base/Array.h"

#include <algorithm>

#include "engine/core/Log.h"

namespace engine {

Array::~Array() { removeAllObjects(); }

Array* Array::create() {
  auto* a = new Array();
  // Queues a release in the frame pool; a caller that keeps the array past the next drain must
  // retain it.
  a->autorelease();
  return a;
}

Array* Array::createWithCapacity(size_t capacity) {
  Array* a = create();
  a->data_.reserve(capacity);
  return a;
}

Array* Array::createWithArray(const Array* other) {
  Array* a = create();
  // A null source gives an empty array.
  if (other)
    for (Ref* r : other->data_) a->addObject(r);
  return a;
}

bool Array::addObject(Ref* object) { return insertObject(object, data_.size()); }

bool Array::insertObject(Ref* object, size_t index) {
  if (!object) {
    log("Array::addObject: null object ignored");
    return false;
  }
  object->retain();
  data_.insert(data_.begin() + static_cast<long>(std::min(index, data_.size())), object);
  return true;
}

Ref* Array::objectAtIndex(size_t index) const {
  return index < data_.size() ? data_[index] : nullptr;
}

Ref* Array::lastObject() const { return data_.empty() ? nullptr : data_.back(); }

bool Array::containsObject(const Ref* object) const { return indexOfObject(object) >= 0; }

long Array::indexOfObject(const Ref* object) const {
  // Compares addresses, not contents.
  auto it = std::find(data_.begin(), data_.end(), object);
  return it == data_.end() ? -1 : static_cast<long>(it - data_.begin());
}

bool Array::removeObject(Ref* object) {
  long i = indexOfObject(object);
  if (i < 0) return false;
  return removeObjectAtIndex(static_cast<size_t>(i));
}

bool Array::removeObjectAtIndex(size_t index) {
  if (index >= data_.size()) return false;
  Ref* r = data_[index];
  // The slot goes before the release, so a destructor that looks at this array does not find the
  // dying object.
  data_.erase(data_.begin() + static_cast<long>(index));
  r->release();
  return true;
}

void Array::removeLastObject() {
  if (!data_.empty()) removeObjectAtIndex(data_.size() - 1);
}

void Array::removeAllObjects() {
  // Detach first: a released object's destructor may look at this array.
  std::vector<Ref*> old;
  // The reserved capacity leaves with the old vector.
  old.swap(data_);
  for (Ref* r : old) r->release();
}

}  // namespace engine
