/*
 * Checks the small value types for vectors, rectangles, colours, blend factors and affine
 * transforms by comparing results with numbers worked out by hand. The tests share no state and
 * need no fixture. Several cases pin down edges: zero vectors, touching rectangles and transforms
 * without an inverse.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/base/AffineTransform.h"
#include "engine/base/BlendFunc.h"
#include "engine/base/Color.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

namespace {

using engine::Rect;
using engine::Vec2;

TEST(Vec2Test, ArithmeticLengthDistanceNormalize) {
  Vec2 a(3, 4);
  EXPECT_EQ(Vec2(4, 6), a + Vec2(1, 2));
  EXPECT_EQ(Vec2(2, 2), a - Vec2(1, 2));
  EXPECT_EQ(Vec2(6, 8), a * 2);
  EXPECT_EQ(Vec2(-3, -4), -a);
  EXPECT_FLOAT_EQ(5, a.length());
  EXPECT_FLOAT_EQ(5, Vec2::ZERO.distance(a));
  // The length is 5, so the unit vector is 3/5 and 4/5.
  Vec2 n = a.getNormalized();
  EXPECT_FLOAT_EQ(0.6f, n.x);
  EXPECT_FLOAT_EQ(0.8f, n.y);
  Vec2 z;
  // A zero vector has no direction; it stays zero, where dividing by its length would give NaN.
  z.normalize();
  EXPECT_EQ(Vec2::ZERO, z);
}

TEST(RectTest, ContainsPointIsInclusiveOnEveryEdge) {
  // Origin 10, 20 and size 30 by 40 put the far edges at x 40 and y 60, which still count as
  // inside.
  Rect r(10, 20, 30, 40);
  struct Case {
    Vec2 p;
    bool inside;
  } cases[] = {{{10, 20}, true},      {{40, 60}, true},      {{10, 60}, true},
               {{40, 20}, true},      {{25, 40}, true},      {{9.99f, 30}, false},
               {{40.01f, 30}, false}, {{20, 19.99f}, false}, {{20, 60.01f}, false}};
  for (const Case& c : cases) EXPECT_EQ(c.inside, r.containsPoint(c.p)) << c.p.x << "," << c.p.y;
  EXPECT_FLOAT_EQ(10, r.getMinX());
  EXPECT_FLOAT_EQ(25, r.getMidX());
  EXPECT_FLOAT_EQ(40, r.getMaxX());
  EXPECT_FLOAT_EQ(20, r.getMinY());
  EXPECT_FLOAT_EQ(40, r.getMidY());
  EXPECT_FLOAT_EQ(60, r.getMaxY());
}

TEST(RectTest, IntersectsAndUnion) {
  Rect a(0, 0, 10, 10);
  EXPECT_TRUE(a.intersectsRect(Rect(5, 5, 10, 10)));
  EXPECT_TRUE(a.intersectsRect(Rect(10, 10, 5, 5)));  // touching corners
  EXPECT_FALSE(a.intersectsRect(Rect(10.5f, 0, 5, 5)));
  // x runs from -5 to 15 and y from 0 to 12, hence a width of 20 and a height of 12.
  EXPECT_EQ(Rect(-5, 0, 20, 12), a.unionWithRect(Rect(-5, 2, 20, 10)));
}

TEST(ColorTest, NamedColoursAndBlendFactors) {
  EXPECT_EQ(engine::Color3B(166, 166, 166), engine::Color3B::GRAY);
  EXPECT_EQ(engine::Color3B(255, 0, 0), engine::Color3B::RED);
  EXPECT_EQ(engine::Color3B(0, 255, 0), engine::Color3B::GREEN);
  EXPECT_EQ(engine::Color3B(255, 255, 0), engine::Color3B::YELLOW);
  // Converting from float channels scales 1.0 to 255.
  EXPECT_EQ(engine::Color4B(255, 0, 0, 255), engine::Color4B(engine::Color4F::RED));
  EXPECT_EQ(0x0302u, GL_SRC_ALPHA);
  EXPECT_EQ(0x0307u, GL_ONE_MINUS_DST_COLOR);
  engine::BlendFunc def;
  // The default treats source colour as already multiplied by its alpha, whereas ADDITIVE
  // multiplies by alpha while blending.
  EXPECT_EQ((engine::BlendFunc{GL_ONE, GL_ONE_MINUS_SRC_ALPHA}), def);
  EXPECT_EQ((engine::BlendFunc{GL_SRC_ALPHA, GL_ONE}), engine::BlendFunc::ADDITIVE);
}

TEST(AffineTransformTest, ClockwiseRotationAndInverse) {
  auto r = engine::AffineTransform::rotationClockwise(90);
  EXPECT_EQ(Vec2(0, -1), r.apply(Vec2(1, 0)));  // clockwise in y-up space
  // The right-hand transform applies first: (1, 1) scales to (2, 3), then moves to (7, 9). The
  // other order would give (12, 21).
  auto t = engine::AffineTransform::translation(5, 6) * engine::AffineTransform::scale(2, 3);
  Vec2 p = t.apply(Vec2(1, 1));
  EXPECT_EQ(Vec2(7, 9), p);
  EXPECT_EQ(Vec2(1, 1), t.inverse().apply(p));
  auto singular = engine::AffineTransform::scale(0, 1);
  EXPECT_FALSE(singular.isInvertible());
  // With x scaled by 0 there is no real inverse; the result maps this point to zero instead of
  // dividing by a zero determinant.
  EXPECT_EQ(Vec2::ZERO, singular.inverse().apply(Vec2(4, 4)));
}

}  // namespace
