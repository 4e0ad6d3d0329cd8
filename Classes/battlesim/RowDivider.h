#pragma once
// Division by a fixed divisor as one multiply and one shift, exact over the
// range a padded tile grid needs: the path finder turns a tile's index into
// its row on every expansion, and a hardware division there costs several
// times a multiply.
//
// With magic = floor(2^40 / d) + 1 = 2^40 / d + e, 0 < e <= 1, and n = q d + r
// (0 <= r <= d - 1): n * magic / 2^40 = q + r / d + n e / 2^40, whose floor is
// q whenever (d - 1) / d + n / 2^40 < 1, that is whenever n d < 2^40. So every
// n below 2^25 is exact for every d up to 2^15, and n * magic stays below 2^64
// (d >= 3 gives magic < 2^39). A padded grid of the largest side (4096 tiles
// and a border of one) has d <= 4098 and n < 4098^2 < 2^25.

#include <cassert>
#include <cstdint>

class RowDivider {
 public:
  static constexpr int kShift = 40;
  // Numerators must stay below this (any d in range).
  static constexpr uint32_t kMaxNumerator = uint32_t{1} << 25;
  // Largest divisor for which every numerator below kMaxNumerator is exact.
  static constexpr uint32_t kMaxDivisor = (uint64_t{1} << kShift) / kMaxNumerator;

  RowDivider() = default;
  // divisor: 3..kMaxDivisor.
  explicit RowDivider(uint32_t divisor)
      : m_nMagic(((uint64_t{1} << kShift) / divisor) + 1), m_nDivisor(divisor) {
    assert(divisor >= 3 && divisor <= kMaxDivisor);
  }

  // n / divisor, for 0 <= n < kMaxNumerator.
  uint32_t quotient(uint32_t n) const {
    return static_cast<uint32_t>((static_cast<uint64_t>(n) * m_nMagic) >> kShift);
  }
  uint32_t divisor() const { return m_nDivisor; }

 private:
  uint64_t m_nMagic = 0;
  uint32_t m_nDivisor = 1;
};
