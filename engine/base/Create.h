#pragma once
// Two-phase creation of engine objects, written once.
//
//   auto* layer = engine::createWith<MyLayer>([&](MyLayer* l) { return l->initWithType(t); });
//   auto* node  = engine::createNode<MyNode>();            // runs init()
//
// The object is allocated without throwing, its initialiser runs, and on
// success it is autoreleased (the caller retains it or adds it to a parent);
// when the initialiser answers false the object is released and null comes
// back, so nothing leaks. Classes whose constructor is not public name
// `friend struct engine::Creator;`. Main thread, like every node.
#include <new>
#include <utility>

namespace engine {

struct Creator {
  template <class T>
  static T* allocate() {
    return new (std::nothrow) T();
  }
};

template <class T, class Init>
T* createWith(Init&& init) {
  T* object = Creator::allocate<T>();
  if (object == nullptr) return nullptr;
  if (!init(object)) {
    object->release();
    return nullptr;
  }
  object->autorelease();
  return object;
}

template <class T>
T* createNode() {
  return createWith<T>([](T* object) { return object->init(); });
}

}  // namespace engine
