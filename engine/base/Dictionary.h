#pragma once
// A reference-counted map from int keys or string keys to retained Ref
// objects, kept in insertion order.
//
// The first insertion fixes the key kind; using the other kind afterwards is a
// misuse (asserts; ignored in Release). setObject retains the new object and
// releases the one it replaces, and a replaced key moves to the end.
// objectForKey gives null when the key is absent. count, allKeys and iteration
// follow insertion order. Main thread only (the shared key texts below are
// guarded, so dictionaries of other threads do not corrupt them).
//
// Storage: the configuration tables hold some hundred thousand small
// dictionaries, so an entry is one slot of a vector (key, object) and a key
// text is held once per process however many dictionaries use it (a shared,
// counted copy), instead of once per entry and again per index node. Up to
// kLinearEntries entries are found by a scan; beyond that a table of entry
// numbers (open addressing, at most half full) finds them. A removed entry is
// left as a gap that lookups and iteration pass over, and the gaps are closed
// once they outnumber the entries, so removal and replacement stay amortised
// constant time. Iteration is invalidated by any change.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array;

namespace detail {
// One shared key text: its hash and how many entries use it.
struct KeyUse {
  size_t hash = 0;
  size_t uses = 0;
};
using SharedKey = std::pair<const std::string, KeyUse>;
}  // namespace detail

class DictElement {
 public:
  // The key text; empty in an int-keyed dictionary.
  const std::string& getStrKey() const;
  // The key number; 0 in a string-keyed dictionary.
  intptr_t getIntKey() const { return intKey_; }
  Ref* getObject() const { return object_; }

 private:
  friend class Dictionary;
  detail::SharedKey* strKey_ = nullptr;  // counted use of a shared key text
  intptr_t intKey_ = 0;
  Ref* object_ = nullptr;  // null: a removed entry, a gap
};

class Dictionary : public Ref {
 public:
  enum class KeyType { NONE, INT, STRING };

  ~Dictionary() override;
  static Dictionary* create();

  // Null objects are a misuse (asserts; ignored in Release).
  void setObject(Ref* object, const std::string& key);
  void setObject(Ref* object, intptr_t key);
  Ref* objectForKey(const std::string& key) const;
  Ref* objectForKey(intptr_t key) const;
  // Both give null when absent or of another class.
  class String* valueForKey(const std::string& key) const;
  class String* valueForKey(intptr_t key) const;
  void removeObjectForKey(const std::string& key);
  void removeObjectForKey(intptr_t key);
  void removeAllObjects();
  // Room for `entries` entries in all, for a caller that knows its count.
  void reserve(size_t entries);

  size_t count() const { return live_; }
  KeyType getKeyType() const { return keyType_; }
  // The keys in insertion order as String objects (int keys as their decimal
  // text); a new autoreleased array.
  Array* allKeys() const;
  std::vector<std::string> allStringKeys() const;
  std::vector<intptr_t> allIntKeys() const;

  // Walks the entries in insertion order, passing over the gaps.
  class const_iterator {
   public:
    using iterator_category = std::forward_iterator_tag;
    using value_type = DictElement;
    using difference_type = std::ptrdiff_t;
    using pointer = const DictElement*;
    using reference = const DictElement&;

    const_iterator(const DictElement* at, const DictElement* end) : at_(at), end_(end) { skip(); }
    reference operator*() const { return *at_; }
    pointer operator->() const { return at_; }
    const_iterator& operator++() {
      ++at_;
      skip();
      return *this;
    }
    const_iterator operator++(int) {
      const_iterator old = *this;
      ++*this;
      return old;
    }
    bool operator==(const const_iterator& o) const { return at_ == o.at_; }
    bool operator!=(const const_iterator& o) const { return at_ != o.at_; }

   private:
    void skip() {
      while (at_ != end_ && at_->object_ == nullptr) ++at_;
    }
    const DictElement* at_;
    const DictElement* end_;
  };
  const_iterator begin() const {
    const DictElement* first = elements_.data();
    return const_iterator(first, first + elements_.size());
  }
  const_iterator end() const {
    const DictElement* last = elements_.data() + elements_.size();
    return const_iterator(last, last);
  }

  // Entries found by a scan; a larger dictionary keeps an index.
  static constexpr size_t kLinearEntries = 8;

 protected:
  Dictionary() = default;

 private:
  static constexpr uint32_t kEmptySlot = 0;
  static constexpr uint32_t kRemovedSlot = UINT32_MAX;
  static constexpr size_t kNotFound = SIZE_MAX;

  bool acceptKind(KeyType kind);
  // The entry number of the key, or kNotFound; *slot gets its index slot
  // (kNotFound without an index).
  size_t findString(const std::string& key, size_t hash, size_t* slot) const;
  size_t findInt(intptr_t key, size_t* slot) const;
  static size_t hashInt(intptr_t key);
  size_t hashOf(const DictElement& e) const;
  // Appends a new entry and indexes it.
  void append(DictElement e, size_t hash);
  // Makes the entry a gap; its key's and object's references pass to the
  // caller. May close the gaps (entry numbers change).
  void removeAt(size_t index, size_t slot);
  // Drops the gaps and builds the index anew for `entries` entries.
  void rebuild(size_t entries);

  KeyType keyType_ = KeyType::NONE;
  uint32_t live_ = 0;
  uint32_t usedSlots_ = 0;  // index slots holding an entry or a removal mark
  std::vector<DictElement> elements_;
  // Entry number + 1 per slot, kEmptySlot or kRemovedSlot; empty while the
  // dictionary is scanned.
  std::vector<uint32_t> slots_;
};

}  // namespace engine
