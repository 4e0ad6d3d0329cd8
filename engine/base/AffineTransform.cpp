/*
 * Holds the larger 2D transform operations: bounding boxes, composition, inversion and rotation.
 */
#include "engine/base/AffineTransform.h"

#include <algorithm>
#include <cmath>

namespace engine {

const AffineTransform AffineTransform::IDENTITY{};

Rect AffineTransform::apply(const Rect& r) const {
  // All four corners are needed, since a rotation can make any of them the extreme. A 4 by 2 box
  // at the origin turned 90 degrees clockwise becomes (0, -4, 2, 4).
  Vec2 p[4] = {apply(Vec2(r.getMinX(), r.getMinY())), apply(Vec2(r.getMaxX(), r.getMinY())),
               apply(Vec2(r.getMinX(), r.getMaxY())), apply(Vec2(r.getMaxX(), r.getMaxY()))};
  float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
  for (const Vec2& q : p) {
    minX = std::min(minX, q.x);
    maxX = std::max(maxX, q.x);
    minY = std::min(minY, q.y);
    maxY = std::max(maxY, q.y);
  }
  return Rect(minX, minY, maxX - minX, maxY - minY);
}

// Order matters: translation(10, 0) * scale(2, 2) takes (1, 1) to (12, 2), the reverse order to
// (22, 2).
AffineTransform AffineTransform::operator*(const AffineTransform& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

AffineTransform AffineTransform::inverse() const {
  float det = determinant();
  if (det == 0) return {0, 0, 0, 0, 0, 0};
  float inv = 1.0f / det;
  return {d * inv, -b * inv, -c * inv, a * inv, (c * ty - d * tx) * inv, (b * tx - a * ty) * inv};
}

AffineTransform AffineTransform::rotationClockwise(float degrees) {
  // Exact quarter turns keep integer coordinates exact.
  double rad = -static_cast<double>(degrees) * M_PI / 180.0;
  float cs = static_cast<float>(std::cos(rad));
  float sn = static_cast<float>(std::sin(rad));
  double m = std::fmod(static_cast<double>(degrees), 90.0);
  // cos and sin of a rounded pi / 2 miss 0 slightly; rounding makes 90 degrees exactly {0, -1, 1,
  // 0}.
  if (m == 0) {
    cs = std::round(cs);
    sn = std::round(sn);
  }
  return {cs, sn, -sn, cs, 0, 0};
}

}  // namespace engine
