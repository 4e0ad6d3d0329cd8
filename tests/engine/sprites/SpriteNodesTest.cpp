/*
 * Checks the drawable nodes: sprites, nine-slice sprites, labels, draw and clipping nodes, and
 * progress timers with their actions. Most tests build a node from a fixture picture or sheet,
 * change it, and compare sizes, since layout code depends on those numbers. Factories return null
 * when their picture or frame is missing, and the captured log shows one line for each such
 * failure. The progress test also puts its node in the scene and moves time forward to follow the
 * actions.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "engine/actions/ProgressFromTo.h"
#include "engine/actions/ProgressTo.h"
#include "engine/scene/ClippingNode.h"
#include "engine/scene/DrawNode.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/GLProgramCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/LabelAtlas.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Texture2D.h"
#include "engine/scene/TextureCache.h"
#include "support/LogCapture.h"
#include "support/WidgetTestBed.h"

using namespace engine;

namespace {

using SpriteTest = testsupport::WidgetTestBed;

TEST_F(SpriteTest, FactorySizesAndMissingPictures) {
  SpriteFrameCache::getInstance()->addSpriteFramesWithFile("sheet2.plist");
  testsupport::LogCapture logs;
  // The sprites are created in the initializer of the table, so the sheet must already be loaded
  // and the log capture already running by then. The table is also the reason why the log is
  // checked for silence only after the loop.
  struct Case {
    const char* label;
    Sprite* sprite;
    Size size;
  } cases[] = {
      {"file", Sprite::create("btn_normal.png"), Size(100, 40)},
      {"file and rect", Sprite::create("btn_normal.png", Rect(0, 0, 10, 20)), Size(10, 20)},
      {"frame name uses the original size", Sprite::createWithSpriteFrameName("btn_ok.png"),
       Size(124, 50)},
      {"empty", Sprite::create(), Size(0, 0)},
  };
  for (const Case& c : cases) {
    ASSERT_NE(c.sprite, nullptr) << c.label;
    EXPECT_EQ(c.sprite->getContentSize(), c.size) << c.label;
    EXPECT_EQ(c.sprite->getAnchorPoint(), Vec2(0.5f, 0.5f)) << c.label;
  }
  EXPECT_TRUE(logs.lines().empty());
  EXPECT_EQ(Sprite::create("missing.png"), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrameName("missing.png"), nullptr);
  EXPECT_EQ(Sprite::createWithSpriteFrame(nullptr), nullptr);
  // One line for each of the three failures, in call order, so index 1 belongs to the lookup by
  // frame name.
  ASSERT_EQ(logs.lines().size(), 3u);
  EXPECT_EQ(logs.lines()[1], "sprite: no sprite frame named missing.png");
}

TEST_F(SpriteTest, FrameChangesResetTheSize) {
  SpriteFrameCache* frames = SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile("sheet2.plist");
  Sprite* s = Sprite::createWithSpriteFrameName("btn_ok.png");
  s->setContentSize(Size(5, 5));
  EXPECT_EQ(s->getContentSize(), Size(5, 5));
  // A new frame replaces the size set by hand: 5x5 becomes 120x48. Code that wants its own size
  // has to set it again after changing the frame.
  s->setSpriteFrame("btn_ok_down.png");
  EXPECT_EQ(s->getContentSize(), Size(120, 48));
  // The frame lies rotated in the sheet, yet the content size above is still the upright 120x48,
  // with width and height not swapped.
  EXPECT_TRUE(s->isTextureRectRotated());
  SpriteFrame* shown = s->getSpriteFrame();
  testsupport::LogCapture logs;
  // Neither an unknown name nor a null frame clears the sprite; it goes on showing the old frame.
  // The two calls together log one line.
  s->setSpriteFrame("nope.png");
  s->setSpriteFrame(static_cast<SpriteFrame*>(nullptr));
  EXPECT_EQ(s->getSpriteFrame(), shown);
  EXPECT_EQ(logs.lines().size(), 1u);
  // The sprite keeps its frame when the sheet goes.
  frames->removeSpriteFramesFromFile("sheet2.plist");
  // The cache no longer knows the name, so the rect read on the next line comes from the reference
  // that the sprite itself holds.
  EXPECT_EQ(frames->getSpriteFrameByName("btn_ok_down.png"), nullptr);
  EXPECT_EQ(s->getSpriteFrame()->getRect().size, Size(120, 48));
  // Flips are visual only.
  s->setFlippedX(true);
  EXPECT_EQ(s->getBoundingBox().size, Size(120, 48));
  s->setBlendFunc(BlendFunc::ADDITIVE);
  EXPECT_EQ(s->getBlendFunc(), BlendFunc::ADDITIVE);
  GLProgram* standard = GLProgramCache::getInstance()->getGLProgram(
      GLProgram::SHADER_NAME_POSITION_TEXTURE_COLOR_NO_MVP);
  s->setGLProgram(standard);
  EXPECT_EQ(s->getGLProgram(), standard);
}

TEST_F(SpriteTest, NineSliceInsetsAreExact) {
  Scale9Sprite* s = Scale9Sprite::create("panel_bg.png");
  ASSERT_NE(s, nullptr);
  // Without explicit insets they read as zero, and the preferred size starts as that of the
  // picture, 64x64.
  EXPECT_EQ(s->getCapInsets(), Rect::ZERO);
  EXPECT_EQ(s->getPreferredSize(), Size(64, 64));
  s->setCapInsets(Rect(1, 2, 3, 4));
  // The preferred size is not held to the picture's size: 20 is below its height of 64 and is
  // still accepted. The insets are read back after this call to show that resizing does not scale
  // them.
  s->setPreferredSize(Size(300, 20));
  EXPECT_EQ(s->getCapInsets(), Rect(1, 2, 3, 4));
  EXPECT_EQ(s->getContentSize(), Size(300, 20));
  EXPECT_EQ(s->getOriginalSize(), Size(64, 64));
  testsupport::LogCapture logs;
  EXPECT_EQ(Scale9Sprite::create("missing.png"), nullptr);
  EXPECT_EQ(Scale9Sprite::createWithSpriteFrameName("missing.png", Rect(1, 1, 1, 1)), nullptr);
  EXPECT_EQ(logs.lines().size(), 2u);
}

TEST_F(SpriteTest, LabelsUseTheMetricsModel) {
  Label* def = Label::create();
  EXPECT_FLOAT_EQ(def->getSystemFontSize(), 20);
  EXPECT_EQ(def->getSystemFontName(), "");
  EXPECT_EQ(def->getContentSize(), Size(0, 0));
  Label* l = Label::createWithSystemFont("aa bb cc", "Arial", 10, Size(25, 0),
                                         TextHAlignment::CENTER);
  EXPECT_EQ(l->getStringNumLines(), 2);
  EXPECT_EQ(l->getContentSize(), Size(25, 25));
  l->setAlignment(TextHAlignment::RIGHT, TextVAlignment::BOTTOM);
  EXPECT_EQ(l->getContentSize(), Size(25, 25));
  // The fixed width is cleared first, since it would take precedence over the maximum line width.
  // With 15 to fill, "aa bb" no longer fits, so each word gets its own line: 10 wide and 3 x 12.5
  // = 37.5 high.
  l->setDimensions(0, 0);
  l->setMaxLineWidth(15);
  EXPECT_EQ(l->getStringNumLines(), 3);
  EXPECT_EQ(l->getContentSize(), Size(10, 37.5f));
  // Three bytes form one character and "a" is the second, so the length is 2. The literal is split
  // because "a" is a hex digit and would otherwise be read as part of the last escape.
  l->setString("\xE4\xB8\xAD" "a");
  EXPECT_EQ(l->getStringLength(), 2);
  l->enableOutline(Color4B::BLACK, 2);
  EXPECT_TRUE(l->isOutlineEnabled());
  Label* ttf = Label::createWithTTF("abc", "fonts/x.ttf", 20);
  // The same model serves TTF labels: 3 x 10 wide and 20 x 1.25 = 25 high.
  EXPECT_EQ(ttf->getContentSize(), Size(30, 25));

  Label* atlas = Label::createWithCharMap("sz_l.png", 34, 44, '0');
  ASSERT_NE(atlas, nullptr);
  atlas->setString("12345");
  // Character map labels use the cell size instead of the text metrics: 5 x 34 = 170 wide, one
  // cell of 44 high.
  EXPECT_EQ(atlas->getContentSize(), Size(170, 44));
  LabelAtlas* a2 = LabelAtlas::create("12", "sz_l.png", 34, 44, '0');
  EXPECT_EQ(a2->getContentSize(), Size(68, 44));
  testsupport::LogCapture logs;
  EXPECT_EQ(Label::createWithCharMap("missing.png", 1, 1, '0'), nullptr);
  EXPECT_EQ(logs.lines().size(), 1u);
}

TEST_F(SpriteTest, DrawNodeAndClippingRegion) {
  DrawNode* d = DrawNode::create();
  EXPECT_FLOAT_EQ(d->getLineWidth(), 2);
  Vec2 tri[] = {Vec2(0, 0), Vec2(100, 0), Vec2(0, 100)};
  d->drawPolygon(tri, 3, Color4F::RED, 1, Color4F::BLUE);
  d->drawSegment(Vec2(0, 0), Vec2(5, 5), 1, Color4F::GREEN);
  d->drawDot(Vec2(1, 1), 2, Color4F::WHITE);
  EXPECT_EQ(d->getPolygons().size(), 1u);
  EXPECT_EQ(d->getSegments().size(), 1u);
  EXPECT_EQ(d->getDots().size(), 1u);
  // Shapes do not give the node a size, so its content size cannot be used to find what was drawn.
  EXPECT_EQ(d->getContentSize(), Size(0, 0));

  // The clip sits at (10, 10), so a world point loses 10 on both axes before it meets the
  // triangle. (60, 60) becomes (50, 50), exactly on the slanted edge, and counts as inside; (61,
  // 61) becomes (51, 51) and is out. Corners count as inside too, as (110, 10) shows.
  ClippingNode* clip = ClippingNode::create(d);
  clip->setPosition(Vec2(10, 10));
  scene()->addChild(clip);
  struct Case {
    Vec2 p;
    bool inside;
  } cases[] = {{Vec2(20, 20), true}, {Vec2(60, 60), true},  {Vec2(61, 61), false},
               {Vec2(10, 10), true}, {Vec2(9, 10), false},  {Vec2(110, 10), true}};
  for (const Case& c : cases) {
    EXPECT_EQ(clip->containsWorldPoint(c.p), c.inside) << c.p.x << "," << c.p.y;
    // Inverting must flip each answer, also on the edges. It is switched back so that the next
    // case starts from the normal state.
    clip->setInverted(true);
    EXPECT_EQ(clip->containsWorldPoint(c.p), !c.inside);
    clip->setInverted(false);
  }
  clip->setAlphaThreshold(0.5f);
  EXPECT_FLOAT_EQ(clip->getAlphaThreshold(), 0.5f);
  d->clear();
  // An empty stencil lets nothing through, even at a point that was inside before.
  EXPECT_FALSE(clip->containsWorldPoint(Vec2(20, 20)));

  // Any other stencil clips to its rectangle.
  Node* box = Node::create();
  // The box covers 10 to 40 in world coordinates on both axes, with the far edge included.
  box->setContentSize(Size(30, 30));
  clip->setStencil(box);
  EXPECT_TRUE(clip->containsWorldPoint(Vec2(40, 40)));
  EXPECT_FALSE(clip->containsWorldPoint(Vec2(41, 40)));
}

TEST_F(SpriteTest, ProgressTimerClampsAndActionsInterpolate) {
  ProgressTimer* p = ProgressTimer::create(Sprite::create("bar.png"));
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->getContentSize(), Size(200, 20));
  // Pairs of input and stored value. Finite values are clamped to 0..100, but infinity becomes 0
  // like NaN, not 100.
  const float cases[][2] = {{50, 50}, {-1, 0}, {101, 100},
                            {std::numeric_limits<float>::quiet_NaN(), 0},
                            {std::numeric_limits<float>::infinity(), 0}};
  for (const auto& c : cases) {
    p->setPercentage(c[0]);
    EXPECT_FLOAT_EQ(p->getPercentage(), c[1]);
  }
  p->setType(ProgressTimer::Type::BAR);
  p->setMidpoint(Vec2(0, 0.5f));
  p->setBarChangeRate(Vec2(1, 0));
  EXPECT_EQ(p->getType(), ProgressTimer::Type::BAR);
  EXPECT_EQ(ProgressTimer::create(nullptr), nullptr);

  scene()->addChild(p);
  p->setPercentage(20);
  // ProgressTo starts from the current value: halfway from 20 to 80 is 50. The middle is compared
  // with a tolerance, while the end has to land on the target.
  p->runAction(ProgressTo::create(0.5f, 80));
  advance(0.25f);
  EXPECT_NEAR(p->getPercentage(), 50, 0.01);
  advance(0.25f);
  EXPECT_FLOAT_EQ(p->getPercentage(), 80);
  // ProgressFromTo ignores the current 80 and starts at 100, so its middle is 50 as well; starting
  // at 80 would give 40.
  p->runAction(ProgressFromTo::create(1.f, 100, 0));
  advance(0.5f);
  EXPECT_NEAR(p->getPercentage(), 50, 0.01);
  advance(0.5f);
  EXPECT_FLOAT_EQ(p->getPercentage(), 0);
}

}  // namespace
