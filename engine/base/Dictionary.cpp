/*
 * Stores entries in a vector in insertion order and finds them by scan or, when there are many,
 * through a table of slots. Setting a key that exists is a removal followed by an append: removeAt
 * turns the old entry into a gap and append puts the new one at the end. Both may call rebuild,
 * which closes the gaps and makes the table anew, so entry numbers and slots found earlier are
 * stale afterwards. String entries point into a key pool shared by the process, and each live
 * entry owns one counted use of its text.
 */
#include "engine/base/Dictionary.h"

#include <algorithm>
#include <cassert>
#include <functional>
#include <mutex>
#include <unordered_map>

#include "engine/base/Array.h"
#include "engine/base/Downcast.h"
#include "engine/base/String.h"

namespace engine {

namespace {

// The key texts of every string-keyed dictionary of the process, each held
// once with the number of entries using it; a text goes with its last use.
struct KeyPool {
  std::mutex lock;
  std::unordered_map<std::string, detail::KeyUse> keys;
};

KeyPool& keyPool() {
  // Never destroyed: dictionaries held by static objects may outlive any
  // destruction order.
  static KeyPool* pool = new KeyPool();
  return *pool;
}

// Finds or adds the text and counts one more use. Map nodes keep their address when the table
// grows, so the returned pointer holds until releaseKeyLocked gives back the last use.
detail::SharedKey* acquireKey(const std::string& key, size_t hash) {
  KeyPool& pool = keyPool();
  std::lock_guard<std::mutex> guard(pool.lock);
  auto inserted = pool.keys.try_emplace(key);
  if (inserted.second) inserted.first->second.hash = hash;
  ++inserted.first->second.uses;
  return &*inserted.first;
}

// Holds the pool's lock while its caller gives back several keys.
void releaseKeyLocked(KeyPool& pool, detail::SharedKey* key) {
  // The text lives in the node being erased, so the node is looked up first and erased by
  // iterator.
  if (--key->second.uses == 0) pool.keys.erase(pool.keys.find(key->first));
}

const std::string& emptyKey() {
  static const std::string* empty = new std::string();
  return *empty;
}

size_t hashText(const std::string& key) { return std::hash<std::string>{}(key); }

}  // namespace

const std::string& DictElement::getStrKey() const {
  return strKey_ != nullptr ? strKey_->first : emptyKey();
}

Dictionary::~Dictionary() { removeAllObjects(); }

Dictionary* Dictionary::create() {
  auto* d = new Dictionary();
  d->autorelease();
  return d;
}

bool Dictionary::acceptKind(KeyType kind) {
  if (keyType_ == KeyType::NONE) keyType_ = kind;
  assert(keyType_ == kind && "Dictionary: int and string keys mixed");
  return keyType_ == kind;
}

// The multiplication spreads the key into the high bits and the shift folds them down again,
// because the index takes its slot from the low bits alone. Without the fold, the keys 0, 32 and
// 64 would all start at slot 0 of a 32-slot index.
size_t Dictionary::hashInt(intptr_t key) {
  uint64_t h = static_cast<uint64_t>(key) * 0x9E3779B97F4A7C15ull;
  return static_cast<size_t>(h ^ (h >> 29));
}

// A text's hash is kept with it in the pool, so a rebuild need not read the texts again.
size_t Dictionary::hashOf(const DictElement& e) const {
  return keyType_ == KeyType::STRING ? e.strKey_->second.hash : hashInt(e.intKey_);
}

size_t Dictionary::findString(const std::string& key, size_t hash, size_t* slot) const {
  *slot = kNotFound;
  if (slots_.empty()) {
    for (size_t i = 0; i < elements_.size(); ++i) {
      const DictElement& e = elements_[i];
      // A gap has a null key pointer, so the object test must come first.
      if (e.object_ != nullptr && e.strKey_->first == key) return i;
    }
    return kNotFound;
  }
  const size_t mask = slots_.size() - 1;
  // The mask wraps the probe round, which works because the size is a power of two. A removal mark
  // must be passed and not end the search, since the key may have been placed behind it while that
  // slot was taken.
  for (size_t s = hash & mask;; s = (s + 1) & mask) {
    const uint32_t at = slots_[s];
    if (at == kEmptySlot) return kNotFound;
    if (at == kRemovedSlot) continue;
    const DictElement& e = elements_[at - 1];
    if (e.strKey_->second.hash == hash && e.strKey_->first == key) {
      *slot = s;
      return at - 1;
    }
  }
}

size_t Dictionary::findInt(intptr_t key, size_t* slot) const {
  *slot = kNotFound;
  if (slots_.empty()) {
    for (size_t i = 0; i < elements_.size(); ++i) {
      const DictElement& e = elements_[i];
      // removeAt leaves the number in the gap, so without the object test a removed key would be
      // found again.
      if (e.object_ != nullptr && e.intKey_ == key) return i;
    }
    return kNotFound;
  }
  const size_t mask = slots_.size() - 1;
  for (size_t s = hashInt(key) & mask;; s = (s + 1) & mask) {
    const uint32_t at = slots_[s];
    if (at == kEmptySlot) return kNotFound;
    if (at == kRemovedSlot) continue;
    if (elements_[at - 1].intKey_ == key) {
      *slot = s;
      return at - 1;
    }
  }
}

void Dictionary::rebuild(size_t entries) {
  // Closing the gaps keeps the order of the live entries but shifts their numbers, which is why
  // the index is never patched here but emptied or refilled.
  if (live_ != elements_.size()) {
    elements_.erase(std::remove_if(elements_.begin(), elements_.end(),
                                   [](const DictElement& e) { return e.object_ == nullptr; }),
                    elements_.end());
  }
  usedSlots_ = 0;
  entries = std::max(entries, elements_.size());
  // An empty slots_ is what sends findString, findInt and append down the scanning path, so a
  // shrunken dictionary goes back to it here.
  if (entries <= kLinearEntries) {
    slots_.clear();
    slots_.shrink_to_fit();
    return;
  }
  assert(entries < UINT32_MAX / 4 && "Dictionary: too many entries");
  // Takes the smallest power of two that holds twice the entries: 9 entries ask for 18 slots and
  // get 32.
  size_t size = 16;
  while (size < entries * 2) size <<= 1;
  slots_.assign(size, kEmptySlot);
  const size_t mask = size - 1;
  for (size_t i = 0; i < elements_.size(); ++i) {
    size_t s = hashOf(elements_[i]) & mask;
    while (slots_[s] != kEmptySlot) s = (s + 1) & mask;
    slots_[s] = static_cast<uint32_t>(i + 1);
  }
  usedSlots_ = static_cast<uint32_t>(elements_.size());
}

void Dictionary::append(DictElement e, size_t hash) {
  elements_.push_back(e);
  ++live_;
  if (slots_.empty()) {
    if (elements_.size() > kLinearEntries) rebuild(elements_.size());
    return;
  }
  // At most half the slots in use, so every probe ends at an empty one.
  if ((static_cast<size_t>(usedSlots_) + 1) * 2 > slots_.size()) {
    // With 16 of 32 slots used, one more gives 34 > 32, and the 17 live entries get 64 slots.
    // Where removal marks filled the index, the rebuild drops them and the size may stay. The new
    // entry is already in elements_, so it is indexed too.
    rebuild(live_);
    return;
  }
  const size_t mask = slots_.size() - 1;
  // The callers have made sure the key is absent, so the first empty or removed slot will do. A
  // reused removal mark was already counted in usedSlots_.
  size_t s = hash & mask;
  while (slots_[s] != kEmptySlot && slots_[s] != kRemovedSlot) s = (s + 1) & mask;
  if (slots_[s] == kEmptySlot) ++usedSlots_;
  slots_[s] = static_cast<uint32_t>(elements_.size());
}

void Dictionary::removeAt(size_t index, size_t slot) {
  DictElement& e = elements_[index];
  e.object_ = nullptr;
  e.strKey_ = nullptr;
  --live_;
  if (slot != kNotFound) slots_[slot] = kRemovedSlot;
  // Ten entries with five removed stay as they are; the sixth removal leaves 6 gaps against 4
  // entries and closes them.
  if (elements_.size() - live_ > live_) rebuild(live_);
}

void Dictionary::setObject(Ref* object, const std::string& key) {
  assert(object && "Dictionary::setObject: null object");
  // Null is tested first, so a null object does not fix the key kind.
  if (!object || !acceptKind(KeyType::STRING)) return;
  object->retain();  // before releasing the old one: it may be the same object
  const size_t hash = hashText(key);
  size_t slot = kNotFound;
  const size_t at = findString(key, hash, &slot);
  Ref* old = nullptr;
  DictElement e;
  if (at != kNotFound) {
    // The replaced entry's use of the key passes to the new one.
    old = elements_[at].object_;
    e.strKey_ = elements_[at].strKey_;
    // The old object and key are copied out before this call, which clears the entry and may
    // renumber the rest; the index in at must not be used after it.
    removeAt(at, slot);
  } else {
    e.strKey_ = acquireKey(key, hash);
  }
  e.object_ = object;
  append(e, hash);
  if (old) old->release();
}

void Dictionary::setObject(Ref* object, intptr_t key) {
  assert(object && "Dictionary::setObject: null object");
  if (!object || !acceptKind(KeyType::INT)) return;
  object->retain();
  size_t slot = kNotFound;
  const size_t at = findInt(key, &slot);
  Ref* old = nullptr;
  if (at != kNotFound) {
    old = elements_[at].object_;
    removeAt(at, slot);
  }
  DictElement e;
  e.intKey_ = key;
  e.object_ = object;
  append(e, hashInt(key));
  if (old) old->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
  if (keyType_ == KeyType::INT) {
    assert(false && "Dictionary: string key on an int-keyed dictionary");
    return nullptr;
  }
  if (live_ == 0) return nullptr;
  size_t slot = kNotFound;
  // The scan compares texts and ignores the hash, so it is computed only when there is an index.
  const size_t at = findString(key, slots_.empty() ? 0 : hashText(key), &slot);
  return at == kNotFound ? nullptr : elements_[at].object_;
}

Ref* Dictionary::objectForKey(intptr_t key) const {
  if (keyType_ == KeyType::STRING) {
    assert(false && "Dictionary: int key on a string-keyed dictionary");
    return nullptr;
  }
  size_t slot = kNotFound;
  const size_t at = findInt(key, &slot);
  return at == kNotFound ? nullptr : elements_[at].object_;
}

String* Dictionary::valueForKey(const std::string& key) const {
  return downcast<String>(objectForKey(key));
}

String* Dictionary::valueForKey(intptr_t key) const {
  return downcast<String>(objectForKey(key));
}

void Dictionary::removeObjectForKey(const std::string& key) {
  if (keyType_ != KeyType::STRING || live_ == 0) return;
  size_t slot = kNotFound;
  const size_t at = findString(key, slots_.empty() ? 0 : hashText(key), &slot);
  if (at == kNotFound) return;
  Ref* old = elements_[at].object_;
  detail::SharedKey* usedKey = elements_[at].strKey_;
  removeAt(at, slot);
  {
    // The lock ends with this block, before the object is released: a dying object may itself hold
    // a string-keyed dictionary that needs the same lock, and a std::mutex cannot be taken twice
    // by one thread.
    KeyPool& pool = keyPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    releaseKeyLocked(pool, usedKey);
  }
  old->release();
}

void Dictionary::removeObjectForKey(intptr_t key) {
  if (keyType_ != KeyType::INT) return;
  size_t slot = kNotFound;
  const size_t at = findInt(key, &slot);
  if (at == kNotFound) return;
  Ref* old = elements_[at].object_;
  removeAt(at, slot);
  old->release();
}

void Dictionary::removeAllObjects() {
  std::vector<DictElement> old;
  // The entries are moved out first, so a destructor run by the releases below finds an empty
  // dictionary and not half-released entries.
  old.swap(elements_);
  slots_.clear();
  slots_.shrink_to_fit();
  live_ = 0;
  usedSlots_ = 0;
  // The key kind stays fixed: a dictionary is of one kind for its life.
  if (keyType_ == KeyType::STRING && !old.empty()) {
    KeyPool& pool = keyPool();
    std::lock_guard<std::mutex> guard(pool.lock);
    for (DictElement& e : old) {
      if (e.strKey_ != nullptr) releaseKeyLocked(pool, e.strKey_);
    }
  }
  for (DictElement& e : old) {
    if (e.object_ != nullptr) e.object_->release();
  }
}

void Dictionary::reserve(size_t entries) {
  elements_.reserve(entries);
  // Reserving 100 entries makes 256 slots at once, enough to add 100 new keys without growing the
  // index.
  if (entries > kLinearEntries && slots_.size() < entries * 2) rebuild(entries);
}

Array* Dictionary::allKeys() const {
  Array* keys = Array::createWithCapacity(live_);
  for (const DictElement& e : *this) {
    if (keyType_ == KeyType::INT)
      keys->addObject(String::createWithFormat("%ld", static_cast<long>(e.intKey_)));
    else
      keys->addObject(String::create(e.getStrKey()));
  }
  return keys;
}

std::vector<std::string> Dictionary::allStringKeys() const {
  std::vector<std::string> keys;
  keys.reserve(live_);
  for (const DictElement& e : *this) keys.push_back(e.getStrKey());
  return keys;
}

std::vector<intptr_t> Dictionary::allIntKeys() const {
  std::vector<intptr_t> keys;
  keys.reserve(live_);
  for (const DictElement& e : *this) keys.push_back(e.intKey_);
  return keys;
}

}  // namespace engine
