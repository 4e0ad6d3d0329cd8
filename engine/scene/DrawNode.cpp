/*
 * Stores polygons, segments and dots in separate lists and tests points against the polygons
 * alone. Segments and dots therefore never add to a clipping region.
 */
#include "engine/scene/DrawNode.h"

#include <algorithm>
#include <cmath>

namespace engine {

DrawNode* DrawNode::create(float defaultLineWidth) {
  auto* d = new DrawNode();
  if (!d->init()) {
    delete d;
    return nullptr;
  }
  d->lineWidth_ = defaultLineWidth;
  d->setAnchorPoint(Vec2::ZERO);
  d->autorelease();
  return d;
}

void DrawNode::drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                           const Color4F& borderColor) {
  if (points == nullptr || count < 3) return;
  Polygon p;
  p.points.assign(points, points + count);
  p.fill = fill;
  p.borderWidth = borderWidth;
  p.borderColor = borderColor;
  polygons_.push_back(std::move(p));
}

void DrawNode::drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color) {
  segments_.push_back(Segment{from, to, radius, color});
}

void DrawNode::drawDot(const Vec2& position, float radius, const Color4F& color) {
  dots_.push_back(Dot{position, radius, color});
}

void DrawNode::clear() {
  polygons_.clear();
  segments_.clear();
  dots_.clear();
}

namespace {

// Within a small tolerance of segment ab.
bool onSegment(const Vec2& p, const Vec2& a, const Vec2& b) {
  const float cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
  const float len = (b - a).length();
  // The cross product is the distance from the line times the edge length, so scaling by the
  // length keeps the tolerance near 1e-4 units for edges of length 1 or more.
  if (std::fabs(cross) > 1e-4f * std::max(1.f, len)) return false;
  return p.x >= std::min(a.x, b.x) - 1e-4f && p.x <= std::max(a.x, b.x) + 1e-4f &&
         p.y >= std::min(a.y, b.y) - 1e-4f && p.y <= std::max(a.y, b.y) + 1e-4f;
}

// Counts the edges crossed by a ray going right from p; an odd count means inside. Boundary points
// are accepted first because the crossing count is unreliable there.
bool polygonContains(const std::vector<Vec2>& pts, const Vec2& p) {
  const size_t n = pts.size();
  bool inside = false;
  // j trails i by one and starts at the last point, which closes the outline.
  for (size_t i = 0, j = n - 1; i < n; j = i++) {
    const Vec2& a = pts[i];
    const Vec2& b = pts[j];
    if (onSegment(p, a, b)) return true;
    // A strict comparison on both ends counts a shared vertex once, and skips horizontal edges, so
    // the division below never has a zero divisor.
    if ((a.y > p.y) != (b.y > p.y)) {
      // For the square (0,0) to (4,4) and p = (1,2), the left edge gives x = 0 and no flip, the
      // right edge x = 4 and one flip: inside.
      const float x = (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x;
      if (p.x < x) inside = !inside;
    }
  }
  return inside;
}

}  // namespace

bool DrawNode::polygonsContain(const Vec2& local) const {
  for (const Polygon& poly : polygons_) {
    if (polygonContains(poly.points, local)) return true;
  }
  return false;
}

}  // namespace engine
