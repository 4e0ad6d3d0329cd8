/*
 * Supplies basic arithmetic, exact comparison and length for float triples, all inline; apart from
 * +=, the operators return new values and leave their operands alone.
 */
#pragma once
// A 3D vector (float); nodes record a 3D rotation in degrees with it.

#include <cmath>

namespace engine {

struct Vec3 {
  float x = 0;
  float y = 0;
  float z = 0;

  constexpr Vec3() = default;
  constexpr Vec3(float xx, float yy, float zz) : x(xx), y(yy), z(zz) {}

  constexpr Vec3 operator+(const Vec3& o) const { return {x + o.x, y + o.y, z + o.z}; }
  constexpr Vec3 operator-(const Vec3& o) const { return {x - o.x, y - o.y, z - o.z}; }
  constexpr Vec3 operator-() const { return {-x, -y, -z}; }
  constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
  Vec3& operator+=(const Vec3& o) {
    x += o.x;
    y += o.y;
    z += o.z;
    return *this;
  }
  // No tolerance is applied, so two rotations reached by different sums may differ in the last bit
  // and compare unequal.
  constexpr bool operator==(const Vec3& o) const { return x == o.x && y == o.y && z == o.z; }
  constexpr bool operator!=(const Vec3& o) const { return !(*this == o); }
  float length() const { return std::sqrt(x * x + y * y + z * z); }

  static const Vec3 ZERO;
};

}  // namespace engine
