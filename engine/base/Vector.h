/*
 * Wraps a std::vector of raw pointers and ties one reference to each stored slot, so an object
 * listed twice is retained twice. Adding retains before the pointer is stored, and removing takes
 * the pointer out before releasing it, since a release may destroy the object. Copying retains
 * anew, while moving hands the existing references over.
 */
#pragma once
// An ordered list of retained Ref-derived pointers: pushBack retains, every
// removal releases, and the destructor releases what is left. Copies retain
// their own references. Main thread only.

#include <algorithm>
#include <cassert>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

// T is the pointer type itself, as the nullptr returns and the arrow calls require.
template <class T>
class Vector {
 public:
  using iterator = typename std::vector<T>::iterator;
  using const_iterator = typename std::vector<T>::const_iterator;

  Vector() = default;
  explicit Vector(size_t capacity) { data_.reserve(capacity); }
  Vector(const Vector& other) : data_(other.data_) { retainAll(); }
  // The references move along uncounted, so the source must end up empty or its destructor would
  // release them again.
  Vector(Vector&& other) noexcept : data_(std::move(other.data_)) { other.data_.clear(); }
  ~Vector() { clear(); }
  Vector& operator=(const Vector& other) {
    if (this != &other) {
      // The new references are taken before the old ones go with copy, so an object in both lists
      // never drops to zero in between.
      Vector copy(other);
      swap(copy);
    }
    return *this;
  }
  Vector& operator=(Vector&& other) noexcept {
    if (this != &other) {
      clear();
      data_ = std::move(other.data_);
      other.data_.clear();
    }
    return *this;
  }
  void swap(Vector& other) { data_.swap(other.data_); }

  void reserve(size_t n) { data_.reserve(n); }
  size_t size() const { return data_.size(); }
  size_t capacity() const { return data_.capacity(); }
  bool empty() const { return data_.empty(); }
  // Any index past the end gives null, including a -1 from getIndex(), which becomes a huge
  // size_t.
  T at(size_t i) const { return i < data_.size() ? data_[i] : nullptr; }
  T front() const { return data_.empty() ? nullptr : data_.front(); }
  T back() const { return data_.empty() ? nullptr : data_.back(); }
  bool contains(T object) const {
    return std::find(data_.begin(), data_.end(), object) != data_.end();
  }
  // Index of the first occurrence, or -1.
  long getIndex(T object) const {
    auto it = std::find(data_.begin(), data_.end(), object);
    return it == data_.end() ? -1 : static_cast<long>(it - data_.begin());
  }

  void pushBack(T object) {
    assert(object && "Vector::pushBack: null object");
    if (!object) return;
    object->retain();
    data_.push_back(object);
  }
  void pushBack(const Vector& other) {
    for (T o : other.data_) pushBack(o);
  }
  void insert(size_t index, T object) {
    assert(object && "Vector::insert: null object");
    if (!object) return;
    object->retain();
    // An index past the end appends: 10 in a list of 3 inserts at 3.
    data_.insert(data_.begin() + static_cast<long>(std::min(index, data_.size())), object);
  }
  void popBack() {
    if (data_.empty()) return;
    T last = data_.back();
    data_.pop_back();
    last->release();
  }
  // Removes the first occurrence (or all of them).
  void eraseObject(T object, bool removeAll = false) {
    for (auto it = data_.begin(); it != data_.end();) {
      if (*it == object) {
        it = data_.erase(it);
        object->release();
        if (!removeAll) return;
      } else {
        ++it;
      }
    }
  }
  iterator erase(iterator position) {
    T o = *position;
    auto next = data_.erase(position);
    o->release();
    return next;
  }
  void erase(size_t index) {
    if (index < data_.size()) erase(data_.begin() + static_cast<long>(index));
  }
  void replace(size_t index, T object) {
    assert(index < data_.size() && object);
    if (index >= data_.size() || !object) return;
    // Retaining first matters when object is already in this slot: its count goes 1, 2, 1 instead
    // of reaching zero.
    object->retain();
    T old = data_[index];
    data_[index] = object;
    old->release();
  }
  void clear() {
    // Emptied before any release, so a destructor that looks at this list finds no dying entries,
    // and what it adds stays.
    std::vector<T> old;
    old.swap(data_);
    for (T o : old) o->release();
  }

  // Reordering through iterators is fine, but assigning a different pointer bypasses the reference
  // counts; use replace().
  iterator begin() { return data_.begin(); }
  iterator end() { return data_.end(); }
  const_iterator begin() const { return data_.begin(); }
  const_iterator end() const { return data_.end(); }
  const std::vector<T>& asStdVector() const { return data_; }

 private:
  void retainAll() {
    for (T o : data_) o->retain();
  }
  std::vector<T> data_;
};

}  // namespace engine
