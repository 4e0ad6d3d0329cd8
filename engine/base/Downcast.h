#pragma once
// dynamic_cast for look-ups that meet objects of exactly the asked class far
// more often than anything else (a table's rows, a dictionary's texts, the
// scene's configuration tables): the exact class is told by one comparison of
// type identities, and anything else goes through dynamic_cast, so the result
// is always dynamic_cast's.

#include <type_traits>
#include <typeinfo>

namespace engine {

template <class T, class From>
T* downcast(From* object) {
  static_assert(std::is_polymorphic<From>::value, "a class with a virtual table");
  if (object == nullptr) return nullptr;
  if (typeid(*object) == typeid(T)) return static_cast<T*>(object);
  return dynamic_cast<T*>(object);
}

}  // namespace engine
