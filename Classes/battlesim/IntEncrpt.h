#pragma once
// Masks a number that decides a battle (hit points, attacks, a boss's damage
// total, troop counts) so that it is never held in memory as it is.
//
// Each owner holds its own IntEncrpt, stores encryptValue(v) and reads back
// through decrypt. Both are the same exclusive-or with one of six fixed 32-bit
// masks, picked from the C library generator when the owner is made (that draw
// never touches the battle's own generator, so it cannot shift a battle's
// random sequence). Main thread only (rand() is process-wide).

#include <cstdint>

class IntEncrpt {
 public:
  IntEncrpt();

  // In the header: every tick reads the hit points of most entities.
  int encryptValue(int value) const { return applyMask(value); }
  int decrypt(int value) const { return applyMask(value); }

 private:
  // Any six values work as long as masking and unmasking share them.
  static constexpr uint32_t kMasks[6] = {0x5A3C96E1u, 0xC3A5F00Fu, 0x2D4B8E71u,
                                         0x96E15A3Cu, 0x7F0E31D9u, 0xE8B4C726u};
  int applyMask(int value) const {
    return static_cast<int>(static_cast<uint32_t>(value) ^ kMasks[m_nIndex]);
  }

  int m_nIndex;  // 0..5, the mask in use
};
