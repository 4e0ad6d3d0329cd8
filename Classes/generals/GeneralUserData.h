#pragma once
// The small numbers the general screens hang on their widgets (user data:
// a general id, an item index, an action) and the text of a general's state.
// Pure, main thread (the nodes).
#include <cstdint>

#include "engine/scene/Node.h"

namespace generaldata {

inline void setInt(engine::Node* node, int value) {
  if (node != nullptr) node->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(value)));
}
inline int getInt(const engine::Node* node) {
  return node != nullptr ? static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData())) : 0;
}
// The text of a recruited general's state (360, 361, 362 for 100 to 102);
// 0 (no label) for any other number the server sends.
constexpr int statText(int stat) { return stat >= 100 && stat <= 102 ? stat + 260 : 0; }
// The text of a skill slot (640 to 643); 0 outside slots 0 to 3.
constexpr int slotText(int slot) { return slot >= 0 && slot <= 3 ? 640 + slot : 0; }

}  // namespace generaldata
