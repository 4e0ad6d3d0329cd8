#pragma once
// A 2D affine transform: x' = a·x + c·y + tx, y' = b·x + d·y + ty.

#include "engine/base/Rect.h"
#include "engine/base/Vec2.h"

namespace engine {

struct AffineTransform {
  float a = 1, b = 0, c = 0, d = 1;
  float tx = 0, ty = 0;

  Vec2 apply(const Vec2& p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  // The axis-aligned box of the transformed rectangle.
  Rect apply(const Rect& r) const;
  // this · other: `other` is applied first, then this.
  AffineTransform operator*(const AffineTransform& other) const;
  float determinant() const { return a * d - b * c; }
  // A transform whose determinant is 0 (a scale of 0) cannot be inverted.
  bool isInvertible() const { return determinant() != 0; }
  // The inverse; a singular transform gives the transform that maps every
  // point to (0, 0).
  AffineTransform inverse() const;
  bool operator==(const AffineTransform& o) const {
    return a == o.a && b == o.b && c == o.c && d == o.d && tx == o.tx && ty == o.ty;
  }

  static AffineTransform translation(float x, float y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(float sx, float sy) { return {sx, 0, 0, sy, 0, 0}; }
  // Clockwise by `degrees` (positive turns clockwise in a y-up space).
  static AffineTransform rotationClockwise(float degrees);

  static const AffineTransform IDENTITY;
};

}  // namespace engine
