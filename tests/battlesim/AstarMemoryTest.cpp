// The path finder replays a remembered search while none of the tiles that
// search read has changed. These cases hold every answer, on one grid that
// keeps changing, to the answer of a grid that never searched before.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <tuple>
#include <utility>
#include <vector>

#include "battlesim/CAstar.h"
#include "battlesim/StubEntity.h"

namespace {

using battletest::StubEntity;
using Tile = std::pair<int, int>;

// Tile, G and H of each node from the end back to the start.
std::vector<std::tuple<int, int, int, int>> chain(const AstarNode* end) {
  std::vector<std::tuple<int, int, int, int>> nodes;
  for (const AstarNode* n = end; n != nullptr; n = n->m_pParent)
    nodes.emplace_back(n->m_nCol, n->m_nRow, n->m_nG, n->m_nH);
  return nodes;
}

constexpr int kCols = 30;
constexpr int kRows = 26;

struct Grid {
  std::set<Tile> blocks;
  std::set<Tile> occupied;  // by a plain (non-wall) occupier
};

void lay(CAstar& astar, const Grid& grid, StubEntity* occupier) {
  for (const Tile& t : grid.blocks) astar.SetOccupy(t.first, t.second, true);
  for (const Tile& t : grid.occupied) astar.SetBuild(t.first, t.second, occupier);
}

TEST(AstarMemory, ReplaysMatchAFreshSearchWhileTheGridChanges) {
  std::mt19937 gen(3);
  std::uniform_int_distribution<int> col(0, kCols - 1);
  std::uniform_int_distribution<int> row(0, kRows - 1);
  StubEntity tank(1001);
  Grid grid;
  for (int i = 0; i < 180; ++i) grid.blocks.insert({col(gen), row(gen)});
  for (int i = 0; i < 40; ++i) grid.occupied.insert({col(gen), row(gen)});
  CAstar astar(kCols, kRows);
  lay(astar, grid, &tank);
  // Queries asked again and again; some goals blocked, as buildings are.
  std::vector<std::pair<Tile, Tile>> queries;
  for (int i = 0; i < 8; ++i) queries.push_back({{col(gen), row(gen)}, {col(gen), row(gen)}});
  for (int round = 0; round < 150; ++round) {
    // One or two tiles change, near the queries or far from them.
    for (int k = 0; k < 1 + round % 2; ++k) {
      const Tile t{col(gen), row(gen)};
      if (round % 5 == 0) {
        const bool had = grid.occupied.erase(t) != 0;
        if (!had) grid.occupied.insert(t);
        astar.SetBuild(t.first, t.second, had ? nullptr : &tank);
      } else {
        const bool had = grid.blocks.erase(t) != 0;
        if (!had) grid.blocks.insert(t);
        astar.SetOccupy(t.first, t.second, !had);
      }
    }
    CAstar fresh(kCols, kRows);
    lay(fresh, grid, &tank);
    for (size_t q = 0; q < queries.size(); ++q) {
      const auto& [from, to] = queries[q];
      for (int flags = 0; flags < 4; ++flags) {
        const bool avoid = (flags & 2) != 0;
        const bool walls = (flags & 1) != 0;
        const auto want =
            chain(fresh.FindPath(from.first, from.second, to.first, to.second, avoid, walls));
        EXPECT_EQ(chain(astar.FindPath(from.first, from.second, to.first, to.second, avoid, walls)),
                  want)
            << "round " << round << " query " << q << " flags " << flags;
      }
    }
  }
}

// Remembered searches are bounded by their bytes, and a short search on a
// large map keeps only the narrow band of rows it read.
TEST(AstarMemory, TheStoreIsBoundedByBytes) {
  CAstar astar(1024, 1024);
  for (int i = 0; i < 1000; ++i) {
    ASSERT_NE(astar.FindPath(i, 10, i + 3, 13, true, true), nullptr);
    ASSERT_TRUE(astar.LastResultRemembered());
  }
  // A bitset of the whole grid each would be 1,000 x 131 KB.
  EXPECT_LT(astar.RememberedBytes(), size_t{4} << 20);
  // Long searches across the map read wide rectangles.
  for (int i = 0; i < 150; ++i) {
    ASSERT_NE(astar.FindPath(i, 0, 1023 - i, 1023, true, true), nullptr);
    EXPECT_LE(astar.RememberedBytes(), CAstar::kMaxRememberedBytes) << "query " << i;
    EXPECT_TRUE(astar.LastResultRemembered());
  }
  // What was stored after the store was emptied still replays.
  const AstarNode* end = astar.FindPath(149, 0, 874, 1023, true, true);
  ASSERT_NE(end, nullptr);
  EXPECT_EQ(end->m_nCol, 874);
  EXPECT_EQ(end->m_nRow, 1023);
}

// Walls that come and go (placed, replaced by another occupier, cleared):
// every search weighs exactly the walls standing, as a grid that never
// searched before does.
TEST(AstarMemory, WallsComingAndGoingWeighAsOnAFreshGrid) {
  StubEntity wall(CAstar::WALL_NAME_ID);
  StubEntity tank(1001);
  CAstar astar(kCols, kRows);
  const std::vector<Tile> line = {{10, 5}, {10, 6}, {10, 7}, {10, 8}, {10, 9}, {10, 10}};
  auto compare = [&](const char* stage, const std::vector<std::pair<Tile, CEntity*>>& placed) {
    CAstar fresh(kCols, kRows);
    for (const auto& [t, e] : placed) fresh.SetBuild(t.first, t.second, e);
    for (int flags = 0; flags < 4; ++flags) {
      const bool avoid = (flags & 2) != 0;
      const bool walls = (flags & 1) != 0;
      EXPECT_EQ(chain(astar.FindPath(2, 7, 20, 8, avoid, walls)),
                chain(fresh.FindPath(2, 7, 20, 8, avoid, walls)))
          << stage << " flags " << flags;
    }
  };
  compare("empty", {});
  std::vector<std::pair<Tile, CEntity*>> placed;
  for (const Tile& t : line) {
    astar.SetBuild(t.first, t.second, &wall);
    placed.push_back({t, &wall});
  }
  compare("walls", placed);
  for (auto& [t, e] : placed) {
    astar.SetBuild(t.first, t.second, &tank);
    e = &tank;
  }
  compare("tanks", placed);
  astar.SetBuild(10, 7, &wall);
  placed[2].second = &wall;
  compare("one wall", placed);
  for (const Tile& t : line) astar.SetBuild(t.first, t.second, nullptr);
  compare("cleared", {});
}

}  // namespace
