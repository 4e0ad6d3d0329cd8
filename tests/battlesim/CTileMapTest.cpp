/*
 * Builds real CTileMap nodes in a running scene and checks their node tree, log lines,
 * coordinates, placement marks, pan and zoom limits and occupancy grid. The fixture sets the
 * global RESOLUTION, registers sprite frames and provides the scene; makeMap then creates a map
 * and hands it to that scene. The newest map that was created successfully is the static current
 * one, so tests with several maps depend on creation order. Frames are stepped or advanced where a
 * check relies on timed actions or on a node really being gone.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "battlesim/CAstar.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/StubEntity.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/tilemap/TMXLayer.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/LogCapture.h"

namespace {

using engine::Rect;
using engine::Size;
using engine::Vec2;

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  // The map files and background pictures are looked up below this root. BackgroundsByMapType also
  // depends on what is absent from it: there is no picture for type 7.
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class TileMapTest : public ::testing::Test {
 protected:
  TileMapTest() : env(resources()) {
    // RESOLUTION is a global, so it is set before a map is made and put back to 0 in the
    // destructor; otherwise the value would leak into later tests of the same binary.
    RESOLUTION = 1;
    scene = env.runScene();
    auto* frames = engine::SpriteFrameCache::getInstance();
    // The three rectangles lie one below the other in marks.png, covering rows 0 to 32, 32 to 34
    // and 34 to 36, so they do not overlap. The first has the size of one map tile, 64 x 32.
    frames->addSpriteFrame(engine::SpriteFrame::create("marks.png", Rect(0, 0, 64, 32)),
                           "disable.png");
    frames->addSpriteFrame(engine::SpriteFrame::create("marks.png", Rect(0, 32, 32, 2)),
                           "line_0.png");
    frames->addSpriteFrame(engine::SpriteFrame::create("marks.png", Rect(0, 34, 32, 2)),
                           "line_1.png");
  }
  ~TileMapTest() override { RESOLUTION = 0; }

  CTileMap* makeMap(int type = 0, const char* pattern = "base@%d.tmx", bool baseMode = true) {
    CTileMap* map = CTileMap::createWithMap(type, pattern, 1, baseMode);
    if (map != nullptr) scene->addChild(map);
    return map;
  }

  // The background covers the whole visible screen.
  static bool covers(const CTileMap* map) {
    // The box is in the map's own coordinates and is compared directly with the screen size, so
    // this holds only while the map node itself sits unscaled at the screen's origin.
    Rect box = map->getBackground()->getBoundingBox();
    Size v = engine::Director::getInstance()->getVisibleSize();
    // At the cover scale the background is exactly as high as the screen, so float rounding alone
    // could fail a comparison without this tolerance.
    const float e = 0.01f;
    return box.getMinX() <= e && box.getMinY() <= e && box.getMaxX() >= v.width - e &&
           box.getMaxY() >= v.height - e;
  }

  // The order matters: members are destroyed in reverse, so the environment outlives the frame
  // stepper. The scene is a borrowed pointer, filled in by the constructor body.
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_F(TileMapTest, CreatesTheNodeTreeAndBecomesCurrent) {
  testsupport::LogCapture log;
  CTileMap* map = makeMap(0);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(CTileMap::getTileMap(), map);
  EXPECT_TRUE(log.contains("TMXTiledMap Sprite::create zd_zjd_bg@1.png"));
  EXPECT_TRUE(log.contains("TMXTiledMap TMXTiledMap::create base@1.tmx"));
  EXPECT_EQ(map->getChasisName(), "zjd");
  EXPECT_EQ(map->getMapSize(), Size(40, 40));
  EXPECT_EQ(map->getTileSize(), Size(64, 32));
  EXPECT_EQ(map->getMapBGSize(), Size(2560, 1280));
  EXPECT_EQ(map->getContentSize(), Size(2560, 1280));
  EXPECT_EQ(map->getAstar()->GetCols(), 40);

  // Background under the layer, map node under the background at its centre,
  // the marks layer hidden under the map node, overlays hidden.
  engine::Sprite* bg = map->getBackground();
  EXPECT_EQ(bg->getParent(), map);
  EXPECT_EQ(map->getMapNode()->getParent(), bg);
  EXPECT_EQ(map->getMapNode()->getPosition(), Vec2(1280, 640));
  EXPECT_EQ(bg->getPosition(), Vec2(640, 360)) << "centre of the visible screen";
  // 720 / 1280 is 0.5625, which shrinks the 2560 x 1280 background to 1440 x 720: the full screen
  // height, and 160 more than the screen's width of 1280.
  EXPECT_FLOAT_EQ(bg->getScale(), 720.0f / 1280) << "cover scale times the initial zoom";
  EXPECT_TRUE(covers(map));
  size_t hidden = 0;
  for (engine::Node* child : bg->getChildrenView()) hidden += child->isVisible() ? 0 : 1;
  EXPECT_EQ(hidden, 2u) << "battle and building areas";

  CTileMap* field = makeMap(2, "base@%d.tmx", false);
  ASSERT_NE(field, nullptr);
  EXPECT_EQ(CTileMap::getTileMap(), field) << "the newer map is current";
  EXPECT_EQ(field->getChasisName(), "jd");
  // The doubled negation amounts to expecting isBuildingArea to be true for the corner tile (0,
  // 0), which base mode would count as margin.
  EXPECT_FALSE(field->isBuildingArea(Vec2(0, 0)) == false) << "no margin off base mode";
  hidden = 0;
  for (engine::Node* child : field->getBackground()->getChildrenView())
    hidden += !child->isVisible();
  EXPECT_EQ(hidden, 1u) << "no building area off base mode";
}

TEST_F(TileMapTest, BackgroundsByMapType) {
  struct Case {
    int type;
    const char* pattern;
    const char* background;
  };
  // Types 0 and 1 share one picture, while 1000 and 1001 map to jjc2 and jjc1, in that crossed
  // order. Only type 1002 is created with base mode off.
  const Case cases[] = {{1, "base@%d.tmx", "zd_zjd_bg@1.png"},
                        {1000, "arena@%d.tmx", "zd_jjc2_bg@1.png"},
                        {1001, "arena@%d.tmx", "zd_jjc1_bg@1.png"},
                        {1002, "bossz@%d.tmx", "zd_bossz_bg@1.png"}};
  for (const Case& c : cases) {
    // A fresh capture for each case keeps a line logged by an earlier map from satisfying this
    // check.
    testsupport::LogCapture log;
    ASSERT_NE(makeMap(c.type, c.pattern, c.type != 1002), nullptr) << c.type;
    EXPECT_TRUE(log.contains(std::string("TMXTiledMap Sprite::create ") + c.background));
  }
  // Any other type names its own picture, which this resource set lacks.
  testsupport::LogCapture log;
  EXPECT_EQ(makeMap(7), nullptr);
  EXPECT_TRUE(log.contains("TMXTiledMap Sprite::create fail zd_zjd_7_bg@1.png"));
}

TEST_F(TileMapTest, MissingMapFileFailsAndKeepsTheCurrentMap) {
  CTileMap* map = makeMap(0);
  testsupport::LogCapture log;
  // The failed creation must leave the static current map alone, so a caller can go on using the
  // old map.
  EXPECT_EQ(CTileMap::createWithMap(0, "nothere@%d.tmx", 1, true), nullptr);
  EXPECT_TRUE(log.contains("TMXTiledMap::create fail nothere@1.tmx"));
  EXPECT_EQ(CTileMap::getTileMap(), map);
}

TEST_F(TileMapTest, DestructionClearsTheCurrentMapOnlyWhenItIsThisOne) {
  CTileMap* older = makeMap(0);
  CTileMap* newer = makeMap(0);
  // Stepping a frame first lets the creation references go, leaving the scene as the sole owner.
  // Removing the older map then destroys it at once, before the capture below starts, so the exact
  // list of lines holds the teardown of the newer map alone.
  frames.step();
  older->removeFromParent();
  EXPECT_EQ(CTileMap::getTileMap(), newer);
  testsupport::LogCapture log;
  newer->removeFromParent();
  frames.step();
  EXPECT_EQ(CTileMap::getTileMap(), nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"~CTileMap1", "~CAstar1", "~CAstar3", "~CTileMap2"}));
}

TEST_F(TileMapTest, TileCentresMatchTheOccupyLayer) {
  CTileMap* map = makeMap(0);
  engine::TMXLayer* occupy = map->getMapNode()->getLayer("occupy");
  ASSERT_NE(occupy, nullptr);
  for (int tx = 0; tx < 40; tx += 3) {
    for (int ty = 0; ty < 40; ty += 2) {
      Vec2 tile(tx, ty);
      // getPositionAt gives the lower left corner of a tile's 64 x 32 box, so half a tile is added
      // to reach the centre.
      Vec2 centre = occupy->getPositionAt(tile) + Vec2(32, 16);
      ASSERT_EQ(map->convertTileToMapCoord(tile), centre);
      // Through the screen and back.
      Vec2 screen = map->getMapNode()->convertToWorldSpace(centre);
      ASSERT_EQ(map->getTileCoordByScreen(screen), tile);
      // At scale 0.5625 the offset of (2, 1) pixels is about (3.6, 1.8) map units. That is well
      // inside the tile's diamond, since 3.6 / 32 + 1.8 / 16 is about 0.22 and the edge is at 1,
      // so the result snaps back to the same centre.
      ASSERT_EQ(map->getMapCoordByScreen(screen + Vec2(2, 1)), centre);
    }
  }
}

TEST_F(TileMapTest, PlacementMarksWriteTheEnabledLayer) {
  CTileMap* map = makeMap(0);
  engine::TMXLayer* enabled = map->getMapNode()->getLayer("enabled");
  map->setUnabled(Vec2(2, 10));
  // A 3 x 3 block around the tile would give 9 marks; the three in the margin column are left out,
  // which leaves 6.
  ASSERT_EQ(map->getUnableMarks().size(), 6u) << "the column at x = 1 is in the margin";
  for (const auto& mark : map->getUnableMarks()) {
    EXPECT_EQ(enabled->getTileGIDAt(mark.m_tile), TileGrid::TILE_DISABLED);
    EXPECT_FALSE(map->isEnabled(mark.m_tile));
    EXPECT_EQ(mark.m_pSprite->getPosition(), map->convertTileToMapCoord(mark.m_tile));
  }
  map->setUnabled(Vec2(2, 10));
  EXPECT_EQ(map->getUnableMarks().size(), 6u) << "no second mark";

  // Outlines: a line on each side facing an enabled tile or the margin.
  map->showUnable(false);
  size_t lines = 0;
  for (const auto& mark : map->getUnableMarks()) lines += mark.m_pSprite->getChildrenCount();
  // The perimeter in tile sides is 2 * (2 + 3) = 10. Sides between two marked tiles get no line,
  // so the sum is smaller than 6 * 4 = 24.
  EXPECT_EQ(lines, 10u) << "the outline of a 2 x 3 block";

  engine::Sprite* first = map->getUnableMarks().front().m_pSprite;
  map->showUnable(true);
  // The marks have faded out by now, but they stay in the list and in the layer until clearUnable
  // runs.
  frames.advance(5.1);
  EXPECT_EQ(first->getOpacity(), 0);

  map->clearUnable();
  EXPECT_TRUE(map->getUnableMarks().empty());
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(2, 10)), TileGrid::TILE_ENABLED);
  EXPECT_TRUE(map->isEnabled(Vec2(2, 10)));
}

TEST_F(TileMapTest, AreaOverlaysFlashAndHide) {
  CTileMap* map = makeMap(0);
  map->showBattleAreaVisible();
  map->showBuildingAreaVisible();
  size_t shown = 0;
  for (engine::Node* child : map->getBackground()->getChildrenView()) shown += child->isVisible();
  EXPECT_EQ(shown, 3u) << "the map node and both overlays";
  // Both overlays hide themselves once their flashing is over, which leaves the map node as the
  // one visible child.
  frames.advance(2.2);
  shown = 0;
  for (engine::Node* child : map->getBackground()->getChildrenView()) shown += child->isVisible();
  EXPECT_EQ(shown, 1u);
}

TEST_F(TileMapTest, UnitsAndWidgetsOnTheMap) {
  CTileMap* map = makeMap(0);
  engine::Node* unit = engine::Node::create();
  unit->setTag(77);
  unit->setPosition(map->convertTileToMapCoord(Vec2(5, 9)));
  map->addUnit(unit, 0);
  // Passing 0 lets the map derive the order from the unit's tile, here 5 + 9 = 14, so the position
  // has to be set before addUnit. A non-zero order such as 2000 is taken as it is.
  EXPECT_EQ(unit->getLocalZOrder(), 14);
  engine::Node* bullet = engine::Node::create();
  map->addUnit(bullet, 2000);
  EXPECT_EQ(bullet->getLocalZOrder(), 2000);
  engine::Node* widget = engine::Node::create();
  widget->setName("tip");
  widget->setTag(5);
  map->addUI(widget, Vec2(100, 50));
  EXPECT_EQ(widget->getLocalZOrder(), 10010);
  EXPECT_EQ(widget->getPosition(), Vec2(100, 50));
  EXPECT_EQ(map->findUIByTag(5), widget);
  EXPECT_EQ(map->findUIByName("tip"), widget);
  EXPECT_EQ(map->findUIByName("none"), nullptr);
  map->removeUnit(77);
  EXPECT_EQ(map->findUIByTag(77), nullptr);
}

TEST_F(TileMapTest, PansAndPinchesNeverUncoverTheScreen) {
  CTileMap* map = makeMap(0);
  const float cover = 720.0f / 1280;
  // The deltas add up on one map. The background is 1440 x 720 on a 1280 x 720 screen, so its
  // centre can lie only between x = 560 and x = 720, with y fixed at 360.
  for (Vec2 delta : {Vec2(5000, 0), Vec2(-9000, 300), Vec2(0, -4000), Vec2(12, 7)}) {
    map->updatePosition(delta);
    ASSERT_TRUE(covers(map));
  }
  // Without a login configuration the zoom factors are 1: the pinch scale
  // (which starts at 1.0, not at the shown scale) is held at the cover scale.
  testsupport::LogCapture log;
  Vec2 a(600, 360), b(680, 360);
  map->touchesBegan(a, b);
  EXPECT_TRUE(log.contains("touchesBegan dis=80.000000"));
  map->touchesMoved(a, b);
  EXPECT_TRUE(log.contains("touchesMoved dis=80.000000"));
  EXPECT_FLOAT_EQ(map->getScaleMap(), cover);
  Vec2 a2(560, 360), b2(720, 360);
  map->touchesMoved(a2, b2);  // spread
  EXPECT_FLOAT_EQ(map->getScaleMap(), cover);
  EXPECT_TRUE(covers(map));
  Vec2 a3(639, 360), b3(641, 360);
  map->touchesMoved(a3, b3);  // pinch far in
  EXPECT_FLOAT_EQ(map->getScaleMap(), cover);
  EXPECT_TRUE(covers(map));
  // The midpoint's movement pans, clamped: at the cover scale the background
  // is exactly as high as the screen, so only x moves.
  Vec2 before = map->getBackground()->getPosition();
  // 720 is the right-hand limit: half of the 1440 width puts the left edge exactly at x = 0.
  ASSERT_EQ(before, Vec2(720, 360));
  Vec2 a4(539, 300), b4(541, 300);
  map->touchesMoved(a4, b4);
  // The midpoint went from (640, 360) to (540, 300), a delta of (-100, -60). x becomes 720 - 100 =
  // 620, within the limits, while y has no room and stays at 360.
  EXPECT_EQ(map->getBackground()->getPosition(), Vec2(620, 360));
  // Two fingers on one spot, then apart again: no division by zero.
  Vec2 same(640, 360);
  map->touchesMoved(same, same);
  map->touchesMoved(a2, b2);
  EXPECT_FLOAT_EQ(map->getScaleMap(), cover);
  EXPECT_TRUE(covers(map));
  // After the end, a gesture without a begin starts by recording only.
  map->touchesEnded();
  log.clear();
  before = map->getBackground()->getPosition();
  // touchesEnded dropped the previous pair of points, so there is nothing to measure a movement
  // against; this call just stores the new pair.
  map->touchesMoved(a4, b4);
  EXPECT_EQ(map->getBackground()->getPosition(), before);
  EXPECT_TRUE(log.lines().empty());
  // A larger shown scale (scaleMap) is clamped back by the next pinch step.
  map->scaleMap(3.0f);
  // The fingers have not moved since the last call, so neither distance nor midpoint changes and
  // the clamp alone brings the scale back.
  map->touchesMoved(a4, b4);
  EXPECT_FLOAT_EQ(map->getScaleMap(), cover);
  EXPECT_TRUE(covers(map));
}

TEST_F(TileMapTest, MoveToScreenCentreIsClamped) {
  CTileMap* map = makeMap(0);
  // At scale 1 the background reaches 640 pixels beyond the screen on the left and right and 280
  // above and below, enough to centre the middle tile without clamping.
  map->scaleMap(1.0f);
  Vec2 middle = map->convertTileToMapCoord(Vec2(20, 20));
  map->moveToScreenCenterByPos(middle);
  Vec2 world = map->getMapNode()->convertToWorldSpace(middle);
  EXPECT_NEAR(world.x, 640, 0.01);
  EXPECT_NEAR(world.y, 360, 0.01);
  map->moveToScreenCenterByPos(map->convertTileToMapCoord(Vec2(0, 0)));  // the top corner
  EXPECT_TRUE(covers(map));
  Vec2 before = map->getMapNode()->getPosition();
  // This shifts the map node inside the background by exactly the given delta, unlike
  // updatePosition, which moves the background and keeps the screen covered.
  map->moveTileMap(Vec2(3, -4));
  EXPECT_EQ(map->getMapNode()->getPosition(), before + Vec2(3, -4));
}

TEST_F(TileMapTest, OccupancyAndPathsGoThroughTheGrid) {
  CTileMap* map = makeMap(0);
  battletest::StubEntity wall(CAstar::WALL_NAME_ID);
  // The grid keeps the raw pointer to this local object, so the tile is freed again before the
  // test body ends.
  map->setOccupy(Vec2(6, 5), &wall);
  EXPECT_EQ(map->getOccupy(Vec2(6, 5)), &wall);
  EXPECT_EQ(map->getAstar()->GetBuild(6, 5), &wall);
  map->setBlock(Vec2(7, 5));
  EXPECT_TRUE(map->isBlock(Vec2(7, 5)));
  std::deque<Vec2> path;
  // Both obstacles, (6, 5) and (7, 5), lie on the straight line from (3, 5) to (9, 5). The end
  // points and the path are in map coordinates, not tiles.
  ASSERT_TRUE(map->FindConnectPath(map->convertTileToMapCoord(Vec2(3, 5)),
                                   map->convertTileToMapCoord(Vec2(9, 5)), path));
  EXPECT_EQ(path.back(), map->convertTileToMapCoord(Vec2(9, 5)));
  EXPECT_TRUE(map->isFree(Vec2(10, 10), 1));
  EXPECT_EQ(map->getBirthPoint(Vec2(7, 5), 0), map->convertTileToMapCoord(Vec2(6, 4)));
  map->freeBlock(Vec2(7, 5));
  map->freeOccupy(Vec2(6, 5), &wall);
  EXPECT_EQ(map->getOccupy(Vec2(6, 5)), nullptr);
}

// A unit remembers the tiles of its own point and of its waypoint between
// moves; a tile remembered on one map is never taken for another's.
TEST_F(TileMapTest, ARememberedTileIsThatOfTheCurrentMap) {
  struct Probe : CCombatUnit {
    using CCombatUnit::TileMemo;
    // Makes the unit's tile lookup callable with a memo owned by the test, so the same memo can be
    // carried from one map to the next.
    Vec2 tileVia(const Vec2& point, TileMemo& memo) const { return tileUnder(point, memo); }
  };
  // Created with new and never given to a parent, so the test owns the reference and has to
  // release it at the end.
  Probe* unit = new Probe();
  const Vec2 point(1200, 500);
  Probe::TileMemo memo;
  CTileMap* base = makeMap(0);  // 40 x 40
  ASSERT_NE(base, nullptr);
  EXPECT_EQ(unit->tileVia(point, memo), base->convertMapToTileCoord(point));
  const uint64_t generation = CTileMap::getGeneration();
  CTileMap* boss = makeMap(0, "bossz@%d.tmx");  // 30 x 30, the same tiles
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(CTileMap::getGeneration(), generation + 1);
  // Guards the check below: if both maps gave the same tile for this point, a stale memo would go
  // unnoticed.
  ASSERT_NE(boss->convertMapToTileCoord(point), base->convertMapToTileCoord(point));
  EXPECT_EQ(unit->tileVia(point, memo), boss->convertMapToTileCoord(point));
  // And without a map, no tile at all.
  boss->removeFromParent();
  base->removeFromParent();
  frames.step();
  ASSERT_EQ(CTileMap::getTileMap(), nullptr);
  // The memo still holds a tile from the boss map, yet the result must be zero, so the lookup
  // cannot rely on the memo alone.
  EXPECT_EQ(unit->tileVia(point, memo), Vec2::ZERO);
  unit->release();
}

}  // namespace
