#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "battlesim/AstarReference.h"
#include "battlesim/CAstar.h"
#include "battlesim/RowDivider.h"
#include "battlesim/StubEntity.h"
#include "support/LogCapture.h"

namespace {

using battletest::StubEntity;
using Tile = std::pair<int, int>;

// The path from the end node back to the start, end first.
std::vector<Tile> chain(const AstarNode* end) {
  std::vector<Tile> tiles;
  for (const AstarNode* n = end; n != nullptr; n = n->m_pParent)
    tiles.emplace_back(n->m_nCol, n->m_nRow);
  return tiles;
}

std::vector<Tile> chain(const astarref::Node* end) {
  std::vector<Tile> tiles;
  for (const astarref::Node* n = end; n != nullptr; n = n->parent)
    tiles.emplace_back(n->col, n->row);
  return tiles;
}

struct StraightCase {
  const char* name;
  Tile start;
  Tile goal;
  int g;
};

TEST(Astar, FreeMapStepCosts) {
  const StraightCase cases[] = {
      {"along a row", {2, 5}, {6, 5}, 48},      {"along a column", {5, 7}, {5, 3}, 48},
      {"(+1,+1) diagonal", {2, 2}, {6, 6}, 40}, {"(-1,-1) diagonal", {6, 6}, {2, 2}, 40},
      {"(+1,-1) diagonal", {2, 6}, {6, 2}, 80}, {"(-1,+1) diagonal", {6, 2}, {2, 6}, 80},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    CAstar grid(10, 10);
    AstarNode* end =
        grid.FindPath(c.start.first, c.start.second, c.goal.first, c.goal.second, true, true);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), c.goal);
    EXPECT_EQ(end->m_nG, c.g);
    EXPECT_EQ(end->m_nH, 0);
    auto tiles = chain(end);
    EXPECT_EQ(tiles.size(), 5u) << "four steps";
    EXPECT_EQ(tiles.back(), c.start);
    EXPECT_EQ(grid.GetNode(c.start.first, c.start.second).m_pParent, nullptr);
  }
}

TEST(Astar, RejectsOffGridAndSameTileAndKeepsTheLastSearch) {
  CAstar grid(8, 8);
  AstarNode* end = grid.FindPath(1, 1, 5, 1, true, true);
  ASSERT_NE(end, nullptr);
  const auto before = chain(end);
  EXPECT_EQ(grid.FindPath(3, 3, 3, 3, true, true), nullptr);
  EXPECT_EQ(grid.FindPath(-1, 0, 3, 3, true, true), nullptr);
  EXPECT_EQ(grid.FindPath(0, 0, 8, 3, true, true), nullptr);
  EXPECT_EQ(grid.FindPath(0, 8, 3, 3, true, true), nullptr);
  EXPECT_EQ(grid.FindPath(0, 0, 3, -1, true, true), nullptr);
  EXPECT_EQ(chain(end), before);
  EXPECT_EQ(end->m_nG, 48);
}

TEST(Astar, OccupancyCallsOnAndOffTheGrid) {
  CAstar grid(4, 3);
  StubEntity building(1);
  EXPECT_TRUE(grid.IsPassable(3, 2));
  EXPECT_TRUE(grid.SetOccupy(3, 2, true));
  EXPECT_FALSE(grid.IsPassable(3, 2));
  EXPECT_TRUE(grid.SetOccupy(3, 2, false));
  EXPECT_TRUE(grid.IsPassable(3, 2));
  EXPECT_TRUE(grid.SetBuild(0, 0, &building));
  EXPECT_EQ(grid.GetBuild(0, 0), &building);
  for (Tile off : {Tile{-1, 0}, Tile{4, 0}, Tile{0, 3}, Tile{0, -1}}) {
    EXPECT_FALSE(grid.IsInMap(off.first, off.second));
    EXPECT_FALSE(grid.IsPassable(off.first, off.second));
    EXPECT_FALSE(grid.SetOccupy(off.first, off.second, true));
    EXPECT_FALSE(grid.SetBuild(off.first, off.second, &building));
    EXPECT_EQ(grid.GetBuild(off.first, off.second), nullptr);
  }
}

TEST(Astar, DestructorLogsItsBrackets) {
  testsupport::LogCapture log;
  { CAstar grid(2, 2); }
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"~CAstar1", "~CAstar3"}));
}

TEST(Astar, BlockedGoalIsNeverOpenedWhenAvoidingBlocks) {
  CAstar grid(10, 10);
  grid.SetOccupy(6, 5, true);
  AstarNode* end = grid.FindPath(2, 5, 6, 5, true, false);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(5, 5)) << "nearest by H, met first";
  EXPECT_EQ(end->m_nH, 10);
  for (const AstarNode* n = end; n != nullptr; n = n->m_pParent) {
    EXPECT_FALSE(n->m_nCol == 6 && n->m_nRow == 5);
  }
}

TEST(Astar, BlocksAreCrossedWhenNotAvoided) {
  CAstar grid(10, 10);
  for (int r = 0; r < 10; ++r) grid.SetOccupy(4, r, true);
  AstarNode* end = grid.FindPath(2, 5, 6, 5, false, false);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->m_nG, 48);
  EXPECT_EQ(chain(end), (std::vector<Tile>{{6, 5}, {5, 5}, {4, 5}, {3, 5}, {2, 5}}));
  // Avoiding them, the same query finds no way through the column.
  end = grid.FindPath(2, 5, 6, 5, true, false);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(3, 5));
}

TEST(Astar, LiveWallWeighsTenTimesAndDeadWallIsFree) {
  StubEntity wall(CAstar::WALL_NAME_ID);
  StubEntity building(1234);
  CAstar grid(10, 10);
  grid.SetBuild(4, 5, &wall);

  AstarNode* end = grid.FindPath(2, 5, 6, 5, true, true);
  ASSERT_NE(end, nullptr);
  auto tiles = chain(end);
  EXPECT_EQ(std::count(tiles.begin(), tiles.end(), Tile(4, 5)), 0) << "a detour around the wall";
  EXPECT_LT(end->m_nG, 12 * 3 * 10);

  // Without weighing, the wall is an ordinary tile.
  end = grid.FindPath(2, 5, 6, 5, true, false);
  EXPECT_EQ(end->m_nG, 48);

  // The step onto a wall costs ten times the accumulated G of that step.
  end = grid.FindPath(2, 5, 4, 5, true, true);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(4, 5));
  EXPECT_EQ(end->m_nG, 24 * 10);

  wall.markDead(true);
  end = grid.FindPath(2, 5, 6, 5, true, true);
  EXPECT_EQ(end->m_nG, 48) << "a dead wall piece counts as free";

  grid.SetBuild(4, 5, &building);
  end = grid.FindPath(2, 5, 6, 5, true, true);
  EXPECT_EQ(end->m_nG, 48) << "only wall pieces weigh";
}

TEST(Astar, CostsOverALongRunOfWallsSaturate) {
  std::vector<std::unique_ptr<StubEntity>> walls;
  CAstar grid(60, 1);
  for (int c = 1; c < 60; ++c) {
    walls.push_back(std::make_unique<StubEntity>(CAstar::WALL_NAME_ID));
    grid.SetBuild(c, 0, walls.back().get());
  }
  AstarNode* end = grid.FindPath(0, 0, 59, 0, true, true);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(59, 0));
  EXPECT_EQ(end->m_nG, CAstar::MAX_COST);
  EXPECT_EQ(chain(end).size(), 60u);
}

TEST(Astar, EnclosedGoalGivesTheFirstNearestClosedNode) {
  CAstar grid(12, 12);
  astarref::ReferenceAstar ref(12, 12);
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      if (dc == 0 && dr == 0) continue;
      grid.SetOccupy(6 + dc, 6 + dr, true);
      ref.SetOccupy(6 + dc, 6 + dr, true);
    }
  }
  for (Tile start : {Tile{1, 6}, Tile{10, 10}, Tile{6, 0}, Tile{0, 11}}) {
    AstarNode* end = grid.FindPath(start.first, start.second, 6, 6, true, true);
    ASSERT_NE(end, nullptr);
    EXPECT_EQ(end->m_nH, 20) << "two straight tiles away; diagonal ring tiles are H 40";
    EXPECT_TRUE(end->m_nCol == 6 || end->m_nRow == 6);
    EXPECT_EQ(chain(end), chain(ref.FindPath(start.first, start.second, 6, 6, true, true)));
  }
}

// A blocked goal deep inside a field of wall pieces: the nearest node is a wall
// piece next to the goal (H 100), found only after plain tiles farther out
// (H 110 and more) were closed.
TEST(Astar, BlockedGoalInsideWallsStillEndsNextToTheGoal) {
  CAstar grid(25, 25);
  astarref::ReferenceAstar ref(25, 25);
  std::vector<std::unique_ptr<StubEntity>> walls;
  for (int r = 0; r < 25; ++r) {
    for (int c = 0; c < 25; ++c) {
      int d = std::abs(c - 12) + std::abs(r - 12);
      if (d == 0 || d > 10) continue;
      walls.push_back(std::make_unique<StubEntity>(CAstar::WALL_NAME_ID));
      grid.SetBuild(c, r, walls.back().get());
      ref.SetBuild(c, r, walls.back().get());
    }
  }
  grid.SetOccupy(12, 12, true);
  ref.SetOccupy(12, 12, true);
  AstarNode* end = grid.FindPath(0, 0, 12, 12, true, true);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->m_nH, 100);
  EXPECT_EQ(chain(end), chain(ref.FindPath(0, 0, 12, 12, true, true)));
}

TEST(Astar, BoxedInStartReturnsTheStartNode) {
  CAstar grid(9, 9);
  for (int dc = -1; dc <= 1; ++dc) {
    for (int dr = -1; dr <= 1; ++dr) {
      if (dc != 0 || dr != 0) grid.SetOccupy(4 + dc, 4 + dr, true);
    }
  }
  AstarNode* end = grid.FindPath(4, 4, 8, 8, true, true);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(4, 4));
  EXPECT_EQ(end->m_pParent, nullptr) << "an empty path";
  // At the corner of the map, too.
  CAstar corner(5, 5);
  corner.SetOccupy(1, 0, true);
  corner.SetOccupy(1, 1, true);
  corner.SetOccupy(0, 1, true);
  end = corner.FindPath(0, 0, 4, 4, true, false);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(Tile(end->m_nCol, end->m_nRow), Tile(0, 0));
  EXPECT_EQ(end->m_pParent, nullptr);
}

// The production grid against the plain reference on random maps: blocks,
// live and dead wall pieces, other occupiers, enclosed and off-grid goals, all
// four flag combinations, and many searches on one grid in a row (so stale data
// of earlier searches would show).
TEST(Astar, SamePathsAsTheReferenceOnRandomMaps) {
  std::mt19937 rng(20261226);
  struct Shape {
    int cols;
    int rows;
  };
  const Shape shapes[] = {{1, 2}, {2, 1}, {3, 3}, {7, 5}, {16, 16}, {40, 40}, {64, 24}, {31, 57}};
  const int densities[] = {0, 10, 25, 40, 60};
  int queries = 0;
  int unreached = 0;
  for (const Shape& shape : shapes) {
    for (int density : densities) {
      CAstar grid(shape.cols, shape.rows);
      astarref::ReferenceAstar ref(shape.cols, shape.rows);
      std::vector<std::unique_ptr<StubEntity>> occupiers;
      auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
      auto fill = [&] {
        for (int r = 0; r < shape.rows; ++r) {
          for (int c = 0; c < shape.cols; ++c) {
            bool block = pick(100) < density;
            grid.SetOccupy(c, r, block);
            ref.SetOccupy(c, r, block);
            CEntity* who = nullptr;
            int roll = pick(100);
            if (roll < density / 2) {
              occupiers.push_back(std::make_unique<StubEntity>(CAstar::WALL_NAME_ID, pick(4) == 0));
              who = occupiers.back().get();
            } else if (roll < density / 2 + 3) {
              occupiers.push_back(std::make_unique<StubEntity>(100 + pick(5)));
              who = occupiers.back().get();
            }
            grid.SetBuild(c, r, who);
            ref.SetBuild(c, r, who);
          }
        }
      };
      for (int round = 0; round < 3; ++round) {
        fill();
        for (int q = 0; q < 60; ++q) {
          // Occasionally off the grid by one.
          int sc = pick(shape.cols + 2) - 1, sr = pick(shape.rows + 2) - 1;
          int gc = pick(shape.cols + 2) - 1, gr = pick(shape.rows + 2) - 1;
          // Often a blocked goal: with blocks avoided it can never be opened.
          for (int tries = 0; tries < 8 && pick(3) == 0; ++tries) {
            int c = pick(shape.cols), r = pick(shape.rows);
            if (!grid.IsPassable(c, r)) {
              gc = c;
              gr = r;
              break;
            }
          }
          bool avoid = pick(2) == 0, walls = pick(2) == 0;
          AstarNode* got = grid.FindPath(sc, sr, gc, gr, avoid, walls);
          astarref::Node* want = ref.FindPath(sc, sr, gc, gr, avoid, walls);
          ++queries;
          SCOPED_TRACE(testing::Message()
                       << shape.cols << "x" << shape.rows << " density " << density << " (" << sc
                       << "," << sr << ")->(" << gc << "," << gr << ") avoid " << avoid << " walls "
                       << walls);
          ASSERT_EQ(got == nullptr, want == nullptr);
          if (got == nullptr) continue;
          ASSERT_EQ(chain(got), chain(want));
          ASSERT_EQ(got->m_nG, want->g);
          ASSERT_EQ(got->m_nH, want->h);
          ASSERT_EQ(got->m_nF, want->f);
          if (got->m_nCol != gc || got->m_nRow != gr) ++unreached;
        }
      }
    }
  }
  EXPECT_GT(queries, 7000);
  EXPECT_GT(unreached, 300) << "the mix must include unreachable goals";
}

// Large grids, one square and one not, with goals near their starts: the
// reference's paths, G and H, both ways of treating blocks.
TEST(Astar, SamePathsAsTheReferenceOnLargeGrids) {
  struct Shape {
    int cols;
    int rows;
    const char* what;
  };
  const Shape shapes[] = {{250, 250, "square"}, {300, 260, "oblong"}};
  std::mt19937 rng(73);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  for (const Shape& shape : shapes) {
    CAstar grid(shape.cols, shape.rows);
    astarref::ReferenceAstar ref(shape.cols, shape.rows);
    for (int r = 0; r < shape.rows; ++r) {
      for (int c = 0; c < shape.cols; ++c) {
        const bool block = pick(100) < 25;
        grid.SetOccupy(c, r, block);
        ref.SetOccupy(c, r, block);
      }
    }
    // Goals near their starts, so that the plain reference stays quick; each
    // goal asked from several starts and both ways of treating blocks.
    for (int goal = 0; goal < 24; ++goal) {
      const int gc = pick(shape.cols), gr = pick(shape.rows);
      for (int q = 0; q < 4; ++q) {
        const int sc = std::clamp(gc + pick(41) - 20, 0, shape.cols - 1);
        const int sr = std::clamp(gr + pick(41) - 20, 0, shape.rows - 1);
        const bool avoid = q % 2 == 0;
        SCOPED_TRACE(testing::Message() << shape.what << " (" << sc << "," << sr << ")->(" << gc
                                        << "," << gr << ") avoid " << avoid);
        AstarNode* got = grid.FindPath(sc, sr, gc, gr, avoid, false);
        astarref::Node* want = ref.FindPath(sc, sr, gc, gr, avoid, false);
        ASSERT_EQ(got == nullptr, want == nullptr);
        if (got == nullptr) continue;
        ASSERT_EQ(chain(got), chain(want));
        ASSERT_EQ(got->m_nG, want->g);
        ASSERT_EQ(got->m_nH, want->h);
      }
    }
  }
}

// The row of a padded tile index comes from a multiply and a shift: exact for
// every index of the largest grid (4096 tiles a side and a border of one), for
// every stride a grid can have, and at the numerator bound.
TEST(Astar, RowMultiplyIsExactUpToTheLargestMap) {
  const uint32_t widest = CAstar::MAX_SIDE + 2;
  const RowDivider rows(widest);
  for (uint32_t n = 0; n < widest * widest; ++n) {
    if (rows.quotient(n) != n / widest) FAIL() << n << " / " << widest;
  }
  for (uint32_t d = 3; d <= widest; ++d) {
    const RowDivider by(d);
    // The edges of each quotient step in the grid's range, then the bound.
    for (uint32_t q : {0u, 1u, d / 2, d - 1, d, widest - 1, widest}) {
      for (uint32_t n : {q * d, q * d + d - 1}) {
        if (by.quotient(n) != n / d) FAIL() << n << " / " << d;
      }
    }
    const uint32_t top = RowDivider::kMaxNumerator - 1;
    if (by.quotient(top) != top / d) FAIL() << top << " / " << d;
  }
}

// The per-search stamps wrap around after many searches and are cleared once.
// The blocked flag shares the stamp's word: it must survive the clearing, and
// a blocked tile closed by the last search before it must not be mistaken for
// the border (closed in every search from then on).
TEST(Astar, StampWrapAroundKeepsTheBlockedFlag) {
  const int side = 20;
  std::mt19937 rng(60);
  auto pick = [&](int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng); };
  CAstar grid(side, side);
  astarref::ReferenceAstar ref(side, side);
  auto block = [&](int c, int r, bool v) {
    grid.SetOccupy(c, r, v);
    ref.SetOccupy(c, r, v);
  };
  for (int r = 0; r < side; ++r) {
    for (int c = 0; c < side; ++c) block(c, r, pick(100) < 30);
  }
  auto same = [&](int sc, int sr, int gc, int gr, bool avoid) {
    grid.ForgetSearches();
    AstarNode* got = grid.FindPath(sc, sr, gc, gr, avoid, false);
    astarref::Node* want = ref.FindPath(sc, sr, gc, gr, avoid, false);
    SCOPED_TRACE(testing::Message() << "(" << sc << "," << sr << ")->(" << gc << "," << gr
                                    << ") avoid " << avoid);
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(chain(got), chain(want));
    EXPECT_EQ(got->m_nG, want->g);
  };
  for (uint32_t before : {CAstar::kMaxSearch - 1, CAstar::kMaxSearch - 3}) {
    SCOPED_TRACE(testing::Message() << "searches before the wrap-around: " << before);
    grid.StartSearchCountAt(before);
    // The last searches before the clearing cross blocks from corner to
    // corner, closing blocked tiles with the greatest stamps.
    for (uint32_t n = before; n < CAstar::kMaxSearch; ++n) same(0, 0, side - 1, side - 1, false);
    // After it: some blocks lifted, some laid, searches of both kinds.
    for (int i = 0; i < 40; ++i) block(pick(side), pick(side), pick(2) == 0);
    for (int q = 0; q < 200; ++q) {
      int sc = pick(side), sr = pick(side), gc = pick(side), gr = pick(side);
      if (sc == gc && sr == gr) continue;
      same(sc, sr, gc, gr, q % 2 == 0);
    }
  }
}

}  // namespace
