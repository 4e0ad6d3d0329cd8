#include "engine/base/Dictionary.h"

#include <cassert>

#include "engine/base/Array.h"
#include "engine/base/String.h"

namespace engine {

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

void Dictionary::setObject(Ref* object, const std::string& key) {
  assert(object && "Dictionary::setObject: null object");
  if (!object || !acceptKind(KeyType::STRING)) return;
  object->retain();  // before releasing the old one: it may be the same object
  Ref* old = nullptr;
  auto it = byString_.find(key);
  if (it != byString_.end()) {
    old = it->second->object_;
    elements_.erase(it->second);
    byString_.erase(it);
  }
  DictElement e;
  e.strKey_ = key;
  e.object_ = object;
  elements_.push_back(std::move(e));
  byString_[key] = std::prev(elements_.end());
  if (old) old->release();
}

void Dictionary::setObject(Ref* object, intptr_t key) {
  assert(object && "Dictionary::setObject: null object");
  if (!object || !acceptKind(KeyType::INT)) return;
  object->retain();
  Ref* old = nullptr;
  auto it = byInt_.find(key);
  if (it != byInt_.end()) {
    old = it->second->object_;
    elements_.erase(it->second);
    byInt_.erase(it);
  }
  DictElement e;
  e.intKey_ = key;
  e.object_ = object;
  elements_.push_back(std::move(e));
  byInt_[key] = std::prev(elements_.end());
  if (old) old->release();
}

Ref* Dictionary::objectForKey(const std::string& key) const {
  if (keyType_ == KeyType::INT) {
    assert(false && "Dictionary: string key on an int-keyed dictionary");
    return nullptr;
  }
  auto it = byString_.find(key);
  return it == byString_.end() ? nullptr : it->second->object_;
}

Ref* Dictionary::objectForKey(intptr_t key) const {
  if (keyType_ == KeyType::STRING) {
    assert(false && "Dictionary: int key on a string-keyed dictionary");
    return nullptr;
  }
  auto it = byInt_.find(key);
  return it == byInt_.end() ? nullptr : it->second->object_;
}

String* Dictionary::valueForKey(const std::string& key) const {
  return dynamic_cast<String*>(objectForKey(key));
}

String* Dictionary::valueForKey(intptr_t key) const {
  return dynamic_cast<String*>(objectForKey(key));
}

void Dictionary::removeObjectForKey(const std::string& key) {
  auto it = byString_.find(key);
  if (it == byString_.end()) return;
  Ref* old = it->second->object_;
  elements_.erase(it->second);
  byString_.erase(it);
  old->release();
}

void Dictionary::removeObjectForKey(intptr_t key) {
  auto it = byInt_.find(key);
  if (it == byInt_.end()) return;
  Ref* old = it->second->object_;
  elements_.erase(it->second);
  byInt_.erase(it);
  old->release();
}

void Dictionary::removeAllObjects() {
  std::list<DictElement> old;
  old.swap(elements_);
  byString_.clear();
  byInt_.clear();
  // The key kind stays fixed: a dictionary is of one kind for its life.
  for (DictElement& e : old) e.object_->release();
}

Array* Dictionary::allKeys() const {
  Array* keys = Array::createWithCapacity(elements_.size());
  for (const DictElement& e : elements_) {
    if (keyType_ == KeyType::INT)
      keys->addObject(String::createWithFormat("%ld", static_cast<long>(e.intKey_)));
    else
      keys->addObject(String::create(e.strKey_));
  }
  return keys;
}

std::vector<std::string> Dictionary::allStringKeys() const {
  std::vector<std::string> keys;
  for (const DictElement& e : elements_) keys.push_back(e.strKey_);
  return keys;
}

std::vector<intptr_t> Dictionary::allIntKeys() const {
  std::vector<intptr_t> keys;
  for (const DictElement& e : elements_) keys.push_back(e.intKey_);
  return keys;
}

}  // namespace engine
