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

// Every query, with each pair of flags, answers on `astar` as on `fresh`.
// Returns how many answers `astar` replayed without searching.
int answerAsFresh(CAstar& astar, CAstar& fresh, const std::vector<std::pair<Tile, Tile>>& queries,
                  int round) {
  int replays = 0;
  for (size_t q = 0; q < queries.size(); ++q) {
    const auto& [from, to] = queries[q];
    for (int flags = 0; flags < 4; ++flags) {
      const bool avoid = (flags & 2) != 0;
      const bool walls = (flags & 1) != 0;
      const auto want =
          chain(fresh.FindPath(from.first, from.second, to.first, to.second, avoid, walls));
      const uint64_t before = astar.SearchesRun();
      EXPECT_EQ(chain(astar.FindPath(from.first, from.second, to.first, to.second, avoid, walls)),
                want)
          << "round " << round << " query " << q << " flags " << flags;
      if (astar.SearchesRun() == before) ++replays;
    }
  }
  return replays;
}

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
    answerAsFresh(astar, fresh, queries, round);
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

// Units step off a tile and back, or hand it on to the next unit: a search
// whose tiles read as they did is still replayed, and every answer is the
// answer of a grid that never searched before.
TEST(AstarMemory, TilesThatReadAsBeforeKeepTheSearch) {
  CAstar astar(kCols, kRows);
  for (int r = 4; r < 20; ++r) astar.SetOccupy(12, r, true);
  ASSERT_NE(astar.FindPath(2, 10, 25, 11, true, false), nullptr);
  const uint64_t searches = astar.SearchesRun();
  // Beside the path: freed, taken again, freed and taken once more.
  for (int k = 0; k < 2; ++k) {
    astar.SetOccupy(12, 12, false);
    astar.SetOccupy(12, 12, true);
  }
  // A tile taken and left.
  astar.SetOccupy(5, 10, true);
  astar.SetOccupy(5, 10, false);
  const auto again = chain(astar.FindPath(2, 10, 25, 11, true, false));
  EXPECT_EQ(astar.SearchesRun(), searches);
  // Still taken by another unit once the first left.
  StubEntity first(1001);
  StubEntity second(1002);
  astar.SetBuild(6, 10, &first);
  ASSERT_NE(astar.FindPath(2, 10, 25, 11, true, false), nullptr);
  astar.SetBuild(6, 10, nullptr);
  astar.SetBuild(6, 10, &second);
  EXPECT_EQ(chain(astar.FindPath(2, 10, 25, 11, true, false)), again);
  EXPECT_EQ(astar.SearchesRun(), searches);
  // A tile that ends otherwise than it began is searched again.
  astar.SetOccupy(12, 12, false);
  astar.SetOccupy(12, 12, true);
  astar.SetOccupy(12, 12, false);
  CAstar fresh(kCols, kRows);
  for (int r = 4; r < 20; ++r) fresh.SetOccupy(12, r, r != 12);
  EXPECT_EQ(chain(astar.FindPath(2, 10, 25, 11, true, false)),
            chain(fresh.FindPath(2, 10, 25, 11, true, false)));
  EXPECT_EQ(astar.SearchesRun(), searches + 1);
  EXPECT_NE(chain(fresh.FindPath(2, 10, 25, 11, true, false)), again);
}

// Units that keep moving between two tiles each, as a crowd around a building
// does: replays are used, and each answer is a fresh grid's.
TEST(AstarMemory, UnitsSteppingToAndFroAnswerAsAFreshGrid) {
  std::mt19937 gen(5);
  std::uniform_int_distribution<int> col(0, kCols - 2);
  std::uniform_int_distribution<int> row(0, kRows - 1);
  StubEntity wall(CAstar::WALL_NAME_ID);
  Grid grid;
  for (int i = 0; i < 120; ++i) grid.blocks.insert({col(gen), row(gen)});
  CAstar astar(kCols, kRows);
  lay(astar, grid, nullptr);
  // Each unit stands on one of its two tiles.
  std::vector<std::pair<Tile, bool>> units;
  for (int i = 0; i < 12; ++i) {
    const Tile t{col(gen), row(gen)};
    if (grid.blocks.count(t) || grid.blocks.count({t.first + 1, t.second})) continue;
    units.push_back({t, false});
    grid.blocks.insert(t);
    astar.SetOccupy(t.first, t.second, true);
  }
  std::vector<std::pair<Tile, Tile>> queries;
  for (int i = 0; i < 6; ++i) queries.push_back({{col(gen), row(gen)}, {col(gen), row(gen)}});
  int replayed = 0;
  for (int round = 0; round < 120; ++round) {
    // Some units step over and some step back, in turn.
    for (size_t u = 0; u < units.size(); ++u) {
      if ((round + u) % 3 != 0) continue;
      auto& [t, over] = units[u];
      const Tile from = over ? Tile{t.first + 1, t.second} : t;
      const Tile to = over ? t : Tile{t.first + 1, t.second};
      grid.blocks.erase(from);
      astar.SetOccupy(from.first, from.second, false);
      grid.blocks.insert(to);
      astar.SetOccupy(to.first, to.second, true);
      over = !over;
    }
    // Now and then a wall piece stands beside a unit's tiles, and goes.
    const Tile w = units[round % units.size()].first;
    astar.SetBuild(w.first, w.second, round % 4 == 0 ? &wall : nullptr);
    CAstar fresh(kCols, kRows);
    lay(fresh, grid, nullptr);
    if (round % 4 == 0) fresh.SetBuild(w.first, w.second, &wall);
    const int replays = answerAsFresh(astar, fresh, queries, round);
    // Each round moved units since the last asking: a replay here is one
    // that the tiles reading as before kept.
    if (round > 0) replayed += replays;
  }
  EXPECT_GT(replayed, 0);
}

// Each tile of the grid in turn is blocked, or freed, and set back, with a
// search remembered before: every answer is a fresh grid's, whichever tile it
// is, so no tile a search read is missing from what it remembers, and tiles
// it did not read keep it. One grid is random; on the other the only way runs
// along the first row, the first tiles of the band a search remembers.
TEST(AstarMemory, EachTileThatChangesAloneIsSeen) {
  std::mt19937 gen(9);
  std::uniform_int_distribution<int> col(0, kCols - 1);
  std::uniform_int_distribution<int> row(0, kRows - 1);
  struct Case {
    const char* name;
    Grid grid;
    std::vector<std::pair<Tile, Tile>> queries;
  };
  Case random{"random", {}, {{{3, 4}, {9, 7}}, {{2, 20}, {27, 3}}}};
  for (int i = 0; i < 150; ++i) random.grid.blocks.insert({col(gen), row(gen)});
  // Some toward a blocked goal.
  random.queries.push_back({{col(gen), row(gen)}, *random.grid.blocks.begin()});
  random.queries.push_back({{col(gen), row(gen)}, *random.grid.blocks.rbegin()});
  Case topRow{"over the first row", {}, {{{2, 5}, {25, 5}}, {{4, 9}, {20, 2}}}};
  for (int r = 1; r < kRows; ++r) {
    for (int c = 11; c <= 13; ++c) topRow.grid.blocks.insert({c, r});
  }
  int replays = 0;
  for (const Case& test : {random, topRow}) {
    const Grid& grid = test.grid;
    CAstar astar(kCols, kRows);
    lay(astar, grid, nullptr);
    for (size_t q = 0; q < test.queries.size(); ++q) {
      const auto& [from, to] = test.queries[q];
      for (int r = 0; r < kRows; ++r) {
        for (int c = 0; c < kCols; ++c) {
          const Tile t{c, r};
          const bool blocked = grid.blocks.count(t) != 0;
          ASSERT_NE(astar.FindPath(from.first, from.second, to.first, to.second, true, false),
                    nullptr);
          astar.SetOccupy(c, r, !blocked);
          CAstar fresh(kCols, kRows);
          lay(fresh, grid, nullptr);
          fresh.SetOccupy(c, r, !blocked);
          const uint64_t before = astar.SearchesRun();
          EXPECT_EQ(
              chain(astar.FindPath(from.first, from.second, to.first, to.second, true, false)),
              chain(fresh.FindPath(from.first, from.second, to.first, to.second, true, false)))
              << test.name << " query " << q << " tile " << c << "," << r;
          if (astar.SearchesRun() == before) ++replays;
          astar.SetOccupy(c, r, blocked);
        }
      }
    }
  }
  EXPECT_GT(replays, kCols * kRows) << "tiles no search read keep it";
}

}  // namespace
