/*
 * Supplies the arithmetic, comparison and measuring of 2D float pairs, all inline. Binary
 * operators return new values and the compound ones change the object in place. The distance
 * functions subtract first and then reuse the length functions, so a change to length() carries
 * through to distance() and normalize().
 */
#pragma once
// A 2D point or vector in points (float). World space has its origin at the
// bottom left with y up.

#include <cmath>

namespace engine {

struct Vec2 {
  float x = 0;
  float y = 0;

  constexpr Vec2() = default;
  constexpr Vec2(float xx, float yy) : x(xx), y(yy) {}

  void set(float xx, float yy) {
    x = xx;
    y = yy;
  }
  void setZero() { x = y = 0; }

  constexpr Vec2 operator+(const Vec2& o) const { return {x + o.x, y + o.y}; }
  constexpr Vec2 operator-(const Vec2& o) const { return {x - o.x, y - o.y}; }
  constexpr Vec2 operator-() const { return {-x, -y}; }
  constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
  // The divisor is not checked; callers must rule out zero.
  constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
  Vec2& operator+=(const Vec2& o) {
    x += o.x;
    y += o.y;
    return *this;
  }
  Vec2& operator-=(const Vec2& o) {
    x -= o.x;
    y -= o.y;
    return *this;
  }
  Vec2& operator*=(float s) {
    x *= s;
    y *= s;
    return *this;
  }
  Vec2& operator/=(float s) {
    x /= s;
    y /= s;
    return *this;
  }
  // Exact comparison; results of arithmetic are better matched with fuzzyEquals().
  constexpr bool operator==(const Vec2& o) const { return x == o.x && y == o.y; }
  constexpr bool operator!=(const Vec2& o) const { return !(*this == o); }
  // Within `variance` on both axes.
  bool fuzzyEquals(const Vec2& o, float variance) const {
    return std::fabs(x - o.x) <= variance && std::fabs(y - o.y) <= variance;
  }
  bool equals(const Vec2& o) const { return *this == o; }
  bool isZero() const { return x == 0 && y == 0; }

  float length() const { return std::sqrt(x * x + y * y); }
  // Saves the square root when only comparing: (3, 4) gives 25, to be held against a squared
  // radius.
  float lengthSquared() const { return x * x + y * y; }
  float getLength() const { return length(); }
  float distance(const Vec2& o) const { return (*this - o).length(); }
  float getDistance(const Vec2& o) const { return distance(o); }
  float distanceSquared(const Vec2& o) const { return (*this - o).lengthSquared(); }
  float dot(const Vec2& o) const { return x * o.x + y * o.y; }
  // The z part of the 3D cross product: positive when o lies counter-clockwise of this vector, so
  // (1, 0) with (0, 1) gives 1.
  float cross(const Vec2& o) const { return x * o.y - y * o.x; }
  // Unit length in place; the zero vector stays zero.
  void normalize() {
    // Taken once before x changes, as both parts need the same divisor: (3, 4) has n = 5 and
    // becomes (0.6, 0.8).
    float n = length();
    if (n > 0) {
      x /= n;
      y /= n;
    }
  }
  Vec2 getNormalized() const {
    Vec2 v(*this);
    v.normalize();
    return v;
  }
  // Angle of the vector in radians from the +x axis, counter-clockwise.
  float getAngle() const { return std::atan2(y, x); }
  Vec2 getMidpoint(const Vec2& o) const { return {(x + o.x) / 2, (y + o.y) / 2}; }
  // t is not clamped: from (0, 0) to (10, 20), 0.25 gives (2.5, 5) and 2 overshoots to (20, 40).
  Vec2 lerp(const Vec2& to, float t) const { return *this + (to - *this) * t; }

  // Only declared here, because the struct is still incomplete inside its own body; the
  // definitions must stand outside it.
  static const Vec2 ZERO;
  static const Vec2 ONE;
  static const Vec2 ANCHOR_MIDDLE;
  static const Vec2 ANCHOR_BOTTOM_LEFT;
  static const Vec2 ANCHOR_TOP_LEFT;
  static const Vec2 ANCHOR_BOTTOM_RIGHT;
  static const Vec2 ANCHOR_TOP_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_LEFT;
  static const Vec2 ANCHOR_MIDDLE_RIGHT;
  static const Vec2 ANCHOR_MIDDLE_TOP;
  static const Vec2 ANCHOR_MIDDLE_BOTTOM;
};

inline constexpr Vec2 operator*(float s, const Vec2& v) { return v * s; }

using Point = Vec2;

}  // namespace engine
