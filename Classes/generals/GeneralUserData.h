#pragma once
// The texts of a general's state and of a skill slot, from the numbers the
// server sends. Pure. (The numbers the general screens hang on their
// widgets go through widgets/UserInt.h.)
namespace generaldata {

// The text of a recruited general's state (360, 361, 362 for 100 to 102);
// 0 (no label) for any other number the server sends.
constexpr int statText(int stat) { return stat >= 100 && stat <= 102 ? stat + 260 : 0; }
// The text of a skill slot (640 to 643); 0 outside slots 0 to 3.
constexpr int slotText(int slot) { return slot >= 0 && slot <= 3 ? 640 + slot : 0; }

}  // namespace generaldata
