#pragma once
// A reference-counted map from int keys or string keys to retained Ref
// objects, kept in insertion order.
//
// The first insertion fixes the key kind; using the other kind afterwards is a
// misuse (asserts; ignored in Release). setObject retains the new object and
// releases the one it replaces, and a replaced key moves to the end.
// objectForKey gives null when the key is absent. count, allKeys and iteration
// follow insertion order. Main thread only.

#include <cstdint>
#include <list>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace engine {

class Array;

class DictElement {
 public:
  const std::string& getStrKey() const { return strKey_; }
  intptr_t getIntKey() const { return intKey_; }
  Ref* getObject() const { return object_; }

 private:
  friend class Dictionary;
  std::string strKey_;
  intptr_t intKey_ = 0;
  Ref* object_ = nullptr;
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

  size_t count() const { return elements_.size(); }
  KeyType getKeyType() const { return keyType_; }
  // The keys in insertion order as String objects (int keys as their decimal
  // text); a new autoreleased array.
  Array* allKeys() const;
  std::vector<std::string> allStringKeys() const;
  std::vector<intptr_t> allIntKeys() const;

  using const_iterator = std::list<DictElement>::const_iterator;
  const_iterator begin() const { return elements_.begin(); }
  const_iterator end() const { return elements_.end(); }

 protected:
  Dictionary() = default;

 private:
  bool acceptKind(KeyType kind);
  void insert(DictElement element);

  KeyType keyType_ = KeyType::NONE;
  std::list<DictElement> elements_;
  std::unordered_map<std::string, std::list<DictElement>::iterator> byString_;
  std::unordered_map<intptr_t, std::list<DictElement>::iterator> byInt_;
};

}  // namespace engine
