#pragma once
// A node that records primitive drawing (polygons, segments, dots) for tests
// and for use as a clipping stencil. Drawing never changes the content size.
// The default anchor is (0, 0). Main thread.

#include <vector>

#include "engine/base/Color.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {

class DrawNode : public Node {
 public:
  struct Polygon {
    std::vector<Vec2> points;
    Color4F fill;
    float borderWidth = 0.f;
    Color4F borderColor;
  };
  struct Segment {
    Vec2 from;
    Vec2 to;
    float radius = 0.f;
    Color4F color;
  };
  struct Dot {
    Vec2 position;
    float radius = 0.f;
    Color4F color;
  };

  static DrawNode* create(float defaultLineWidth = 2.f);

  // `count` points from `points`; fewer than 3 points record nothing.
  void drawPolygon(const Vec2* points, int count, const Color4F& fill, float borderWidth,
                   const Color4F& borderColor);
  void drawSegment(const Vec2& from, const Vec2& to, float radius, const Color4F& color);
  void drawDot(const Vec2& position, float radius, const Color4F& color);
  void clear();

  const std::vector<Polygon>& getPolygons() const { return polygons_; }
  const std::vector<Segment>& getSegments() const { return segments_; }
  const std::vector<Dot>& getDots() const { return dots_; }
  float getLineWidth() const { return lineWidth_; }
  void setLineWidth(float width) { lineWidth_ = width; }

  // True when `local` (node space) lies in the union of the polygons,
  // boundary included.
  bool polygonsContain(const Vec2& local) const;

 protected:
  DrawNode() = default;

 private:
  float lineWidth_ = 2.f;
  std::vector<Polygon> polygons_;
  std::vector<Segment> segments_;
  std::vector<Dot> dots_;
};

}  // namespace engine
