#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <memory>
#include <random>
#include <vector>

#include "battlesim/CBattleRandom.h"
#include "battlesim/StubEntity.h"
#include "battlesim/TileGrid.h"
#include "support/LogCapture.h"

namespace {

using battletest::StubEntity;
using engine::Vec2;

constexpr float kTw = 64;
constexpr float kTh = 32;

std::unique_ptr<TileGrid> makeGrid(int w = 40, int h = 40, bool baseMode = true) {
  auto grid = TileGrid::create(w, h, kTw, kTh, baseMode, {});
  EXPECT_NE(grid, nullptr);
  return grid;
}

// The map point at which the tile formula gives exactly (tx, ty).
Vec2 pointForFormula(const TileGrid& g, float tx, float ty) {
  return Vec2(kTw / 2 * (tx - ty + g.getWidth()), kTh / 2 * (2 * g.getHeight() - tx - ty));
}

TEST(TileGrid, CreateRefusesSizesOutsideTheBounds) {
  testsupport::LogCapture log;
  EXPECT_EQ(TileGrid::create(0, 10, kTw, kTh, true, {}), nullptr);
  EXPECT_EQ(TileGrid::create(10, CAstar::MAX_SIDE + 1, kTw, kTh, true, {}), nullptr);
  EXPECT_EQ(TileGrid::create(10, 10, 0, kTh, true, {}), nullptr);
  EXPECT_EQ(TileGrid::create(10, 10, kTw, std::nanf(""), true, {}), nullptr);
  EXPECT_EQ(TileGrid::create(10, 10, kTw, kTh, true, std::vector<uint32_t>(99, 1)), nullptr);
  EXPECT_EQ(log.lines().size(), 5u);
  EXPECT_TRUE(log.contains("TileGrid: enabled layer holds 99 tiles, map has 10 x 10"));
}

TEST(TileGrid, TileCentresAndTheirWayBack) {
  auto g = makeGrid(40, 30);
  // The top corner tile and two others, from the formula.
  EXPECT_EQ(g->convertTileToMapCoord(Vec2(0, 0)), Vec2(32 * 40, 16 * 59));
  EXPECT_EQ(g->convertTileToMapCoord(Vec2(5, 2)), Vec2(32 * 43, 16 * 52));
  EXPECT_EQ(g->convertTileToMapCoord(Vec2(-1, 50)), Vec2(32 * -11, 16 * 10)) << "off the map too";
  for (int tx = 0; tx < 40; ++tx) {
    for (int ty = 0; ty < 30; ++ty) {
      Vec2 tile(tx, ty);
      ASSERT_EQ(g->convertMapToTileCoord(g->convertTileToMapCoord(tile)), tile);
      ASSERT_EQ(g->getOrderByPoint(g->convertTileToMapCoord(tile)), tx + ty);
    }
  }
}

TEST(TileGrid, MapToTileTruncatesTowardZeroThenClampsEachCoordinate) {
  auto g = makeGrid(40, 40);
  struct Case {
    float fx, fy;  // what the formula gives
    Vec2 tile;
  };
  const Case cases[] = {
      {-0.5f, 3.5f, {0, 3}},    // less than one tile beyond the tx = 0 edge
      {7.25f, -0.75f, {7, 0}},  // and beyond ty = 0
      {-2.5f, 7.5f, {0, 7}},    // off on one side only keeps the other coordinate
      {45.5f, 12.5f, {39, 12}}, {-1.5f, 50.5f, {0, 39}},  {39.99f, 39.5f, {39, 39}},
      {40.0f, 0.5f, {39, 0}},   {-1e12f, 1e12f, {0, 39}},  // far off the screen
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.fx << "," << c.fy);
    EXPECT_EQ(g->convertMapToTileCoord(pointForFormula(*g, c.fx, c.fy)), c.tile);
  }
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(g->convertMapToTileCoord(Vec2(nan, nan)), Vec2(0, 0));
}

TEST(TileGrid, LicitTilesAndTheBuildingAreaMargin) {
  auto base = makeGrid(40, 30, true);
  auto field = makeGrid(40, 30, false);
  struct Case {
    Vec2 tile;
    bool licit, building;
  };
  const Case cases[] = {
      {{0, 0}, true, false},      {{1, 15}, true, false},    {{2, 2}, true, true},
      {{37, 27}, true, true},     {{38, 27}, true, false},   {{37, 28}, true, false},
      {{39, 29}, true, false},    {{40, 5}, false, false},   {{5, 30}, false, false},
      {{-0.5f, 5}, false, false}, {{39.5f, 5}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.tile.x << "," << c.tile.y);
    EXPECT_EQ(base->isLicitTile(c.tile), c.licit);
    EXPECT_EQ(base->isBuildingArea(c.tile), c.building);
    EXPECT_EQ(field->isBuildingArea(c.tile), c.licit) << "off base mode: the whole map";
  }
}

TEST(TileGrid, OccupancyAndBlockRules) {
  auto g = makeGrid(10, 10);
  StubEntity a(1), b(2);
  const Vec2 t(3, 4);
  EXPECT_EQ(g->getOccupy(t), nullptr);
  EXPECT_FALSE(g->isOccupy(t, &a));
  g->setOccupy(t, &a);
  g->setOccupy(t, &b);  // taken: stays a's
  EXPECT_EQ(g->getOccupy(t), &a);
  EXPECT_FALSE(g->isOccupy(t, &a));
  EXPECT_TRUE(g->isOccupy(t, &b));
  EXPECT_TRUE(g->isOccupy(t, nullptr));
  g->freeOccupy(t, &b);  // not b's: stays
  EXPECT_EQ(g->getOccupy(t), &a);
  g->freeOccupy(t, &a);
  EXPECT_EQ(g->getOccupy(t), nullptr);

  // A block without an occupier occupies the tile for everyone but a null self.
  EXPECT_FALSE(g->isBlock(t));
  g->setBlock(t);
  EXPECT_TRUE(g->isBlock(t));
  EXPECT_TRUE(g->isOccupy(t, &a));
  EXPECT_FALSE(g->isOccupy(t, nullptr));
  g->setOccupy(t, &a);
  EXPECT_FALSE(g->isOccupy(t, &a)) << "blocked by itself";
  g->freeBlock(t);
  EXPECT_FALSE(g->isBlock(t));

  // Fractions truncate; off the map and not-a-number tiles are blocked and
  // have no occupier, and writes there do nothing.
  EXPECT_EQ(g->getOccupy(Vec2(3.9f, 4.2f)), &a);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  for (Vec2 off : {Vec2(-1.5f, 0), Vec2(10, 0), Vec2(nan, 1), Vec2(1e20f, 1), Vec2(2, -3e9f)}) {
    g->setOccupy(off, &b);
    g->freeBlock(off);
    EXPECT_EQ(g->getOccupy(off), nullptr);
    EXPECT_TRUE(g->isBlock(off));
    EXPECT_FALSE(g->isEnabled(off));
  }
}

// Removing every entity at once leaves no occupier behind, while blocks stay,
// and a path asked before is searched again on the freed tiles.
TEST(TileGrid, FreeAllOccupyLeavesNoOccupier) {
  auto g = makeGrid(12, 12);
  auto* a = new StubEntity(1);
  auto* wall = new StubEntity(CAstar::WALL_NAME_ID);
  for (int y = 2; y < 10; ++y) g->setOccupy(Vec2(6, static_cast<float>(y)), y % 2 ? a : wall);
  g->setBlock(Vec2(3, 3));
  std::deque<Vec2> before, after;
  g->FindPathByMap(Vec2(1, 6), Vec2(11, 6), before, false, true);
  g->freeAllOccupy();
  delete a;
  delete wall;
  for (int y = 0; y < 12; ++y) {
    for (int x = 0; x < 12; ++x) {
      EXPECT_EQ(g->getOccupy(Vec2(static_cast<float>(x), static_cast<float>(y))), nullptr);
    }
  }
  EXPECT_TRUE(g->isBlock(Vec2(3, 3)));
  // The search through the former wall line reads no freed entity (ASan
  // would stop here) and takes the straight way now open.
  ASSERT_TRUE(g->FindPathByMap(Vec2(1, 6), Vec2(11, 6), after, false, true));
  auto fresh = makeGrid(12, 12);
  fresh->setBlock(Vec2(3, 3));
  std::deque<Vec2> want;
  fresh->FindPathByMap(Vec2(1, 6), Vec2(11, 6), want, false, true);
  EXPECT_EQ(after, want);
}

TEST(TileGrid, EnabledLayerAndMarksAroundATile) {
  std::vector<uint32_t> ids(20 * 20, 7);
  ids[5 + 6 * 20] = TileGrid::TILE_DISABLED;
  auto g = TileGrid::create(20, 20, kTw, kTh, true, ids);
  ASSERT_NE(g, nullptr);
  EXPECT_FALSE(g->isEnabled(Vec2(5, 6)));
  EXPECT_TRUE(g->isEnabled(Vec2(6, 5)));

  // Next to the margin only the part inside the building area is marked.
  auto marked = g->disableAround(Vec2(2, 2));
  EXPECT_EQ(marked, (std::vector<Vec2>{{2, 2}, {2, 3}, {3, 2}, {3, 3}}));
  EXPECT_FALSE(g->isEnabled(Vec2(3, 3)));
  EXPECT_TRUE(g->isEnabled(Vec2(1, 1)));
  EXPECT_TRUE(g->disableAround(Vec2(2, 2)).empty()) << "a second call adds no mark";
  // Already disabled tiles are skipped, i outer and j inner.
  marked = g->disableAround(Vec2(5, 5));
  EXPECT_EQ(marked.size(), 8u);
  EXPECT_EQ(marked.front(), Vec2(4, 4));
  EXPECT_EQ(marked[1], Vec2(4, 5));
  EXPECT_EQ(marked.back(), Vec2(6, 6));
  // Enabled again.
  g->setEnabledId(Vec2(3, 3), TileGrid::TILE_ENABLED);
  EXPECT_TRUE(g->isEnabled(Vec2(3, 3)));

  // A map without an enabled layer starts all enabled.
  auto plain = makeGrid(20, 20, false);
  EXPECT_TRUE(plain->isEnabled(Vec2(0, 0)));
  EXPECT_EQ(plain->disableAround(Vec2(0, 0)).size(), 4u);
  EXPECT_FALSE(plain->isEnabled(Vec2(1, 1)));
}

TEST(TileGrid, FreeSquares) {
  auto g = makeGrid(12, 12);
  StubEntity unit(5);
  g->setOccupy(Vec2(6, 6), &unit);
  EXPECT_TRUE(g->isFree(Vec2(6, 6), 1)) << "an occupier without a block does not count";
  g->setBlock(Vec2(7, 7));
  EXPECT_TRUE(g->isFree(Vec2(6, 6), 0));
  EXPECT_FALSE(g->isFree(Vec2(6, 6), 1));
  g->setEnabledId(Vec2(3, 3), TileGrid::TILE_DISABLED);
  EXPECT_FALSE(g->isFree(Vec2(4, 4), 1));
  EXPECT_FALSE(g->isFree(Vec2(0, 5), 1)) << "reaches off the map";
  EXPECT_TRUE(g->isFree(Vec2(1, 5), 1));
  EXPECT_FALSE(g->isFree(Vec2(-1, 5), 0));
  EXPECT_TRUE(g->isFree(Vec2(6.7f, 6.2f), 0));
  EXPECT_TRUE(g->isFree(Vec2(1, 5), -3)) << "a negative radius counts as 0";
  EXPECT_FALSE(g->isFree(Vec2(-1, 5), -3));
  EXPECT_FALSE(g->isFree(Vec2(6, 6), 1000000000)) << "wider than the map";
}

// The search for a spawn tile as first designed: rounds i = 0, 1, ... while i
// is below the tile height in points (not the map's size), every round
// re-testing its whole square, j outer and k inner; without a free tile the
// centre of the last candidate tested. `found` tells which of the two.
Vec2 birthPointAsDesigned(const TileGrid& g, Vec2 tile, int radius, bool& found) {
  Vec2 last;
  found = false;
  for (int i = 0; i < static_cast<int>(kTh); ++i) {
    for (int j = -i; j <= i; ++j) {
      for (int k = -i; k <= i; ++k) {
        last = Vec2(static_cast<float>(static_cast<int>(tile.x + j)),
                    static_cast<float>(static_cast<int>(tile.y + k)));
        if (g.isFree(last, radius)) {
          found = true;
          return g.convertTileToMapCoord(last);
        }
      }
    }
  }
  return g.convertTileToMapCoord(last);
}

TEST(TileGrid, BirthPointIsTheFirstFreeTileInRingOrder) {
  std::mt19937 rng(99);
  int checked = 0;
  for (int round = 0; round < 120; ++round) {
    const int w = 5 + static_cast<int>(rng() % 20), h = 5 + static_cast<int>(rng() % 20);
    auto g = makeGrid(w, h, rng() % 2 == 0);
    const int density = static_cast<int>(rng() % 95);
    for (int y = 0; y < h; ++y) {
      for (int x = 0; x < w; ++x) {
        if (static_cast<int>(rng() % 100) < density) g->setBlock(Vec2(x, y));
        if (rng() % 10 == 0) g->setEnabledId(Vec2(x, y), TileGrid::TILE_DISABLED);
      }
    }
    for (int q = 0; q < 10; ++q) {
      // Starts on, near and off the map, some fractional.
      Vec2 tile(static_cast<float>(static_cast<int>(rng() % (w + 8)) - 4),
                static_cast<float>(static_cast<int>(rng() % (h + 8)) - 4));
      if (q % 3 == 0) tile += Vec2(0.5f, -0.25f);
      const int radius = static_cast<int>(rng() % 3);
      bool found = false;
      Vec2 want = birthPointAsDesigned(*g, tile, radius, found);
      if (!found) continue;  // nothing free: the fallbacks below
      ++checked;
      ASSERT_EQ(g->getBirthPoint(tile, radius), want)
          << tile.x << "," << tile.y << " r " << radius << " on " << w << "x" << h;
    }
  }
  EXPECT_GT(checked, 600);
}

TEST(TileGrid, BirthPointWithoutAnyFreeTileStaysOnTheMap) {
  auto g = makeGrid(6, 6);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 6; ++x) g->setBlock(Vec2(x, y));
  }
  for (Vec2 tile : {Vec2(2, 2), Vec2(-100, 3), Vec2(1e30f, -1e30f), Vec2(std::nanf(""), 1)}) {
    Vec2 p = g->getBirthPoint(tile, 0);
    EXPECT_TRUE(g->isLicitTile(g->convertMapToTileCoord(p)));
    EXPECT_EQ(g->convertTileToMapCoord(g->convertMapToTileCoord(p)), p);
  }
  // The last candidate of the last ring, clamped: the far corner here.
  EXPECT_EQ(g->getBirthPoint(Vec2(2, 2), 0), g->convertTileToMapCoord(Vec2(5, 5)));
  // A free tile far from a tile off the map is still found.
  g->freeBlock(Vec2(5, 0));
  EXPECT_EQ(g->getBirthPoint(Vec2(-100, 3), 0), g->convertTileToMapCoord(Vec2(5, 0)));
  EXPECT_EQ(g->getBirthPoint(Vec2(0, 5), 0), g->convertTileToMapCoord(Vec2(5, 0)));
}

// Where the search parts from its first design, on purpose: its rings stop
// where they cover the map instead of at the tile height in points (32 here),
// so a free tile farther away on a large map is still found; and without any
// free tile its fallback is clamped into the map instead of lying off it.
TEST(TileGrid, BirthPointRingsCoverTheMapNotOnlyTheTileHeight) {
  auto g = makeGrid(80, 80);
  for (int y = 0; y < 80; ++y) {
    for (int x = 0; x < 80; ++x) g->setBlock(Vec2(x, y));
  }
  g->freeBlock(Vec2(70, 70));
  bool found = true;
  const Vec2 designed = birthPointAsDesigned(*g, Vec2(2, 2), 0, found);
  EXPECT_FALSE(found) << "68 rings away: past the designed bound";
  EXPECT_EQ(designed, g->convertTileToMapCoord(Vec2(33, 33))) << "its last candidate";
  EXPECT_EQ(g->getBirthPoint(Vec2(2, 2), 0), g->convertTileToMapCoord(Vec2(70, 70)));

  g->setBlock(Vec2(70, 70));
  const Vec2 offMap = birthPointAsDesigned(*g, Vec2(60, 60), 0, found);
  EXPECT_FALSE(found);
  EXPECT_EQ(offMap, g->convertTileToMapCoord(Vec2(91, 91))) << "off the map";
  EXPECT_EQ(g->getBirthPoint(Vec2(60, 60), 0), g->convertTileToMapCoord(Vec2(79, 79)));
}

TEST(TileGrid, BattleRandomIsItsOwnSeededSequence) {
  CBattleRandom::seed(42);
  std::vector<int> first;
  for (int i = 0; i < 5; ++i) first.push_back(CBattleRandom::rand());
  std::srand(1);
  (void)std::rand();  // the C generator is a different stream
  CBattleRandom::seed(42);
  for (int i = 0; i < 5; ++i) EXPECT_EQ(CBattleRandom::rand(), first[i]);
  for (int i = 0; i < 1000; ++i) {
    int v = CBattleRandom::rand();
    ASSERT_GE(v, 0);
    ASSERT_LE(v, CBattleRandom::RAND_MAX_VALUE);
    double d = CBattleRandom::rand_0_1();
    ASSERT_GE(d, 0.0);
    ASSERT_LT(d, 1.0);
  }
}

// The patrol draw as written: four draws per attempt in a fixed order.
Vec2 patrolByTranscription(const TileGrid& g, Vec2 centre, Vec2 range, bool avoid) {
  int attempts = static_cast<int>(range.x * range.y);
  while (attempts >= 1) {
    int dx = CBattleRandom::rand() % static_cast<int>(range.x);
    if (CBattleRandom::rand() % 2 == 0) dx = -dx;
    int dy = CBattleRandom::rand() % static_cast<int>(range.y);
    if (CBattleRandom::rand() % 2 == 0) dy = -dy;
    Vec2 c(static_cast<float>(static_cast<int>(centre.x + dx)),
           static_cast<float>(static_cast<int>(centre.y + dy)));
    if (g.isLicitTile(c) && g.isEnabled(c) && (!avoid || !g.isBlock(c))) {
      return g.convertTileToMapCoord(c);
    }
    --attempts;
  }
  return g.convertTileToMapCoord(centre);
}

TEST(TileGrid, PatrolPointsFollowTheSeededDraws) {
  auto g = makeGrid(20, 20);
  for (int i = 0; i < 20; ++i) g->setBlock(Vec2(i, 9));
  g->setEnabledId(Vec2(10, 10), TileGrid::TILE_DISABLED);
  int seen = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (Vec2 centre : {Vec2(10, 10), Vec2(0, 0), Vec2(19, 8)}) {
      for (Vec2 range : {Vec2(3, 3), Vec2(1, 5), Vec2(6, 2), Vec2(-2, -2)}) {
        for (bool avoid : {true, false}) {
          CBattleRandom::seed(seed);
          Vec2 want = patrolByTranscription(*g, centre, range, avoid);
          int nextWant = CBattleRandom::rand();
          CBattleRandom::seed(seed);
          Vec2 got = g->getPatrolPoint(centre, range, avoid);
          ASSERT_EQ(got, want);
          ASSERT_EQ(CBattleRandom::rand(), nextWant) << "same number of draws";
          Vec2 tile = g->convertMapToTileCoord(got);
          ASSERT_LE(std::fabs(tile.x - centre.x), std::fabs(range.x) - 1 + 0.001f);
          ASSERT_LE(std::fabs(tile.y - centre.y), std::fabs(range.y) - 1 + 0.001f);
          if (avoid) {
            ASSERT_TRUE(!g->isBlock(tile) || tile == centre);
          }
          ++seen;
        }
      }
    }
  }
  EXPECT_EQ(seen, 40 * 3 * 4 * 2);
}

TEST(TileGrid, PatrolRangesBelowOneTileMakeNoAttempt) {
  auto g = makeGrid(20, 20);
  for (Vec2 range :
       {Vec2(0, 7), Vec2(7, 0), Vec2(0.5f, 10), Vec2(10, 0.9f), Vec2(std::nanf(""), 3)}) {
    CBattleRandom::seed(3);
    int first = CBattleRandom::rand();
    CBattleRandom::seed(3);
    EXPECT_EQ(g->getPatrolPoint(Vec2(4, 5), range, true), g->convertTileToMapCoord(Vec2(4, 5)));
    EXPECT_EQ(CBattleRandom::rand(), first) << "nothing drawn";
  }
  // A wild range stays bounded and still lands on the map or the centre.
  CBattleRandom::seed(3);
  Vec2 p = g->getPatrolPoint(Vec2(4, 5), Vec2(1e30f, 1e30f), true);
  EXPECT_TRUE(g->isLicitTile(g->convertMapToTileCoord(p)));
}

TEST(TileGrid, PathsByMap) {
  auto g = makeGrid(12, 12);
  std::deque<Vec2> path{Vec2(1, 1)};
  EXPECT_FALSE(g->FindPathByMap(Vec2(3, 3), Vec2(3, 3), path, true, true));
  EXPECT_EQ(path.size(), 1u) << "a rejected search leaves the path";
  EXPECT_FALSE(g->FindPathByMap(Vec2(3, 3), Vec2(30, 3), path, true, true));
  EXPECT_EQ(path.size(), 1u);

  ASSERT_TRUE(g->FindPathByMap(Vec2(2, 5), Vec2(6, 5), path, true, true));
  std::deque<Vec2> want;
  for (int x = 3; x <= 6; ++x) want.push_back(g->convertTileToMapCoord(Vec2(x, 5)));
  EXPECT_EQ(path, want) << "from the first step to the goal, the start left out";

  // A blocked goal: the search ends on a straight neighbour, which is accepted.
  g->setBlock(Vec2(6, 5));
  ASSERT_TRUE(g->FindPathByMap(Vec2(2, 5), Vec2(6, 5), path, true, true));
  EXPECT_EQ(path.back(), g->convertTileToMapCoord(Vec2(5, 5)));
  // Ending on a diagonal neighbour is not.
  for (Vec2 t : {Vec2(5, 5), Vec2(7, 5), Vec2(6, 4), Vec2(6, 6)}) g->setBlock(t);
  EXPECT_FALSE(g->FindPathByMap(Vec2(2, 5), Vec2(6, 5), path, true, true));
  EXPECT_TRUE(path.empty());
  // A boxed-in start gives an empty path.
  for (Vec2 t : {Vec2(5, 4), Vec2(7, 4), Vec2(5, 6), Vec2(7, 6)}) g->setBlock(t);
  path.push_back(Vec2(9, 9));
  EXPECT_FALSE(g->FindPathByMap(Vec2(6, 5), Vec2(0, 0), path, true, true));
  EXPECT_TRUE(path.empty());
}

TEST(TileGrid, ConnectAndDirectPaths) {
  auto g = makeGrid(12, 12);
  for (int y = 0; y < 12; ++y) g->setBlock(Vec2(5, y));
  const Vec2 from = g->convertTileToMapCoord(Vec2(3, 4));
  const Vec2 to = g->convertTileToMapCoord(Vec2(7, 4));
  std::deque<Vec2> path;
  EXPECT_FALSE(g->FindConnectPath(from, to, path)) << "no way around the blocks";
  ASSERT_TRUE(g->FindDirectPath(from, to, path)) << "direct paths cross blocks";
  EXPECT_EQ(path.size(), 4u);
  ASSERT_TRUE(g->FindDirectPath2(from, to, path));
  EXPECT_EQ(path.size(), 4u);

  // Touching along a side: only the destination (unconverted) is appended.
  path = {Vec2(1, 1)};
  const Vec2 side = g->convertTileToMapCoord(Vec2(4, 4)) + Vec2(3, 1);
  ASSERT_TRUE(g->FindDirectPath(from, side, path));
  EXPECT_EQ(path, (std::deque<Vec2>{Vec2(1, 1), side}));
  // Diagonal neighbours run the search, which replaces the path.
  const Vec2 diagonal = g->convertTileToMapCoord(Vec2(4, 5));
  ASSERT_TRUE(g->FindDirectPath(from, diagonal, path));
  EXPECT_EQ(path, std::deque<Vec2>{diagonal});

  // Walls weigh on the direct path, not on the flight path.
  StubEntity wall(CAstar::WALL_NAME_ID);
  auto open = makeGrid(12, 12);
  open->setOccupy(Vec2(5, 4), &wall);
  ASSERT_TRUE(open->FindDirectPath(from, to, path));
  EXPECT_EQ(std::count(path.begin(), path.end(), open->convertTileToMapCoord(Vec2(5, 4))), 0);
  ASSERT_TRUE(open->FindDirectPath2(from, to, path));
  EXPECT_EQ(std::count(path.begin(), path.end(), open->convertTileToMapCoord(Vec2(5, 4))), 1);
}

}  // namespace
