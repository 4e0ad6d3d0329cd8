#include "battlesim/IntEncrpt.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Any six values work as long as masking and unmasking share them.
constexpr uint32_t kMasks[6] = {0x5A3C96E1u, 0xC3A5F00Fu, 0x2D4B8E71u,
                                0x96E15A3Cu, 0x7F0E31D9u, 0xE8B4C726u};

int applyMask(int value, int index) {
  return static_cast<int>(static_cast<uint32_t>(value) ^ kMasks[index]);
}

}  // namespace

IntEncrpt::IntEncrpt() : m_nIndex(std::rand() % 6) {}

int IntEncrpt::encryptValue(int value) const { return applyMask(value, m_nIndex); }

int IntEncrpt::decrypt(int value) const { return applyMask(value, m_nIndex); }
