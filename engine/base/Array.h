#pragma once
// A reference-counted, ordered list of retained Ref objects.
//
// addObject retains, removal releases. Adding null adds nothing, returns false
// and logs one line: configuration code may pass a missing row at run time.
// objectAtIndex out of range gives null. Main thread only.

#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array : public Ref {
 public:
  ~Array() override;

  static Array* create();
  static Array* createWithCapacity(size_t capacity);
  // A copy holding (and retaining) the same objects.
  static Array* createWithArray(const Array* other);

  bool addObject(Ref* object);
  // Inserts at `index` (clamped to count()).
  bool insertObject(Ref* object, size_t index);
  Ref* objectAtIndex(size_t index) const;
  Ref* getObjectAtIndex(size_t index) const { return objectAtIndex(index); }
  Ref* lastObject() const;
  size_t count() const { return data_.size(); }
  size_t capacity() const { return data_.capacity(); }
  bool containsObject(const Ref* object) const;
  // Index of the first occurrence, or -1.
  long indexOfObject(const Ref* object) const;
  // Removes the first occurrence; false when absent.
  bool removeObject(Ref* object);
  bool removeObjectAtIndex(size_t index);
  void removeLastObject();
  void removeAllObjects();

  std::vector<Ref*>::const_iterator begin() const { return data_.begin(); }
  std::vector<Ref*>::const_iterator end() const { return data_.end(); }
  const std::vector<Ref*>& data() const { return data_; }

 protected:
  Array() = default;

 private:
  std::vector<Ref*> data_;
};

}  // namespace engine
