#pragma once
// An int kept in a node's user data (a button's entity id, a slot's index):
// stored and read back as a pointer-sized integer, never dereferenced. A
// missing node reads 0 and keeps nothing, so a row built without one of its
// widgets stays harmless. Main thread, like every node.

#include <cstdint>

#include "engine/scene/Node.h"

inline int userInt(const engine::Node* node) {
  return node != nullptr ? static_cast<int>(reinterpret_cast<std::intptr_t>(node->getUserData())) : 0;
}

inline void setUserInt(engine::Node* node, int value) {
  if (node != nullptr) node->setUserData(reinterpret_cast<void*>(static_cast<std::intptr_t>(value)));
}
