/*
 * Componentwise arithmetic on a width and height, where the operators return new values and
 * setSize changes the object in place.
 */
#pragma once
// A width and height in points (float).

#include "engine/base/Vec2.h"

namespace engine {

struct Size {
  float width = 0;
  float height = 0;

  constexpr Size() = default;
  constexpr Size(float w, float h) : width(w), height(h) {}
  // Explicit in both directions, so a point is not taken for a size, or a size for a point, by
  // accident.
  explicit constexpr Size(const Vec2& v) : width(v.x), height(v.y) {}

  void setSize(float w, float h) {
    width = w;
    height = h;
  }
  constexpr Size operator+(const Size& o) const { return {width + o.width, height + o.height}; }
  constexpr Size operator-(const Size& o) const { return {width - o.width, height - o.height}; }
  constexpr Size operator*(float s) const { return {width * s, height * s}; }
  constexpr Size operator/(float s) const { return {width / s, height / s}; }
  // Compares exactly, without tolerance, so sizes reached by different arithmetic may differ in
  // the last bit.
  constexpr bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  constexpr bool operator!=(const Size& o) const { return !(*this == o); }
  bool equals(const Size& o) const { return *this == o; }
  explicit operator Vec2() const { return {width, height}; }

  static const Size ZERO;
};

}  // namespace engine
