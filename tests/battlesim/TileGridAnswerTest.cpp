// Paths asked again on an unchanged grid are answered from the grid's
// memory; these cases hold every answer to the one a grid that never saw
// the earlier queries gives, through block changes and a wall piece that
// dies without the grid changing.

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "battlesim/StubEntity.h"
#include "battlesim/TileGrid.h"

namespace {

using battletest::StubEntity;
using engine::Vec2;

constexpr int kSide = 24;

std::unique_ptr<TileGrid> gridWith(const std::set<std::pair<int, int>>& blocks) {
  auto grid = TileGrid::create(kSide, kSide, 64, 32, false, {});
  for (const auto& [x, y] : blocks) grid->setBlock(Vec2(x, y));
  return grid;
}

struct Answer {
  bool ok;
  std::deque<Vec2> path;
  bool operator==(const Answer& o) const { return ok == o.ok && path == o.path; }
};

Answer ask(TileGrid& grid, const Vec2& from, const Vec2& to, int kind) {
  Answer a{false, {}};
  switch (kind) {
    case 0:
      a.ok = grid.FindConnectPath(from, to, a.path);
      break;
    case 1:
      a.ok = grid.FindDirectPath(from, to, a.path);
      break;
    case 4:
    case 5: {
      // The shared forms a unit weighing two paths reads.
      const TileGrid::PathAnswer answer =
          kind == 4 ? grid.FindConnectAnswer(from, to) : grid.FindDirectAnswer(from, to);
      a.ok = answer.ok;
      if (answer.points != nullptr) a.path.assign(answer.points->begin(), answer.points->end());
      break;
    }
    default:
      a.ok = grid.FindPathByMap(grid.convertMapToTileCoord(from), grid.convertMapToTileCoord(to),
                                a.path, kind == 2, true);
      break;
  }
  return a;
}

TEST(TileGridAnswers, SameAsAFreshGridThroughBlockChanges) {
  std::mt19937 gen(11);
  std::uniform_int_distribution<int> tile(0, kSide - 1);
  std::set<std::pair<int, int>> blocks;
  for (int i = 0; i < 120; ++i) blocks.insert({tile(gen), tile(gen)});
  auto grid = gridWith(blocks);
  // A few queries asked over and over, as units stuck behind others do.
  std::vector<std::pair<Vec2, Vec2>> queries;
  for (int i = 0; i < 6; ++i) {
    queries.push_back({grid->convertTileToMapCoord(Vec2(tile(gen), tile(gen))),
                       grid->convertTileToMapCoord(Vec2(tile(gen), tile(gen)))});
  }
  for (int round = 0; round < 40; ++round) {
    if (round % 3 == 2) {  // the grid changes now and then
      const std::pair<int, int> t{tile(gen), tile(gen)};
      if (blocks.erase(t) != 0) {
        grid->freeBlock(Vec2(t.first, t.second));
      } else {
        blocks.insert(t);
        grid->setBlock(Vec2(t.first, t.second));
      }
    }
    auto fresh = gridWith(blocks);
    for (size_t q = 0; q < queries.size(); ++q) {
      for (int kind = 0; kind < 6; ++kind) {
        const Answer want = ask(*fresh, queries[q].first, queries[q].second, kind);
        for (int again = 0; again < 2; ++again) {
          EXPECT_EQ(ask(*grid, queries[q].first, queries[q].second, kind), want)
              << "round " << round << " query " << q << " kind " << kind;
        }
      }
    }
  }
}

TEST(TileGridAnswers, AWallThatDiesWithoutAGridChangeIsSeen) {
  // A column of blocks with a far gap, and a wall piece standing in a near one.
  auto build = [](StubEntity& wall) {
    auto grid = gridWith({});
    for (int y = 0; y < kSide; ++y) {
      if (y != 20) grid->setBlock(Vec2(8, y));
    }
    grid->setOccupy(Vec2(8, 5), &wall);
    grid->freeBlock(Vec2(8, 5));
    return grid;
  };
  StubEntity wall(CAstar::WALL_NAME_ID);
  auto grid = build(wall);
  const Vec2 from = grid->convertTileToMapCoord(Vec2(4, 5));
  const Vec2 to = grid->convertTileToMapCoord(Vec2(12, 5));
  const Answer live = ask(*grid, from, to, 0);
  EXPECT_EQ(ask(*grid, from, to, 0), live);
  wall.markDead(true);  // hit points gone; its tiles are given back later
  StubEntity deadWall(CAstar::WALL_NAME_ID, true);
  const Answer want = ask(*build(deadWall), from, to, 0);
  EXPECT_FALSE(want == live) << "the wall's life decides the way";
  EXPECT_EQ(ask(*grid, from, to, 0), want);
  EXPECT_EQ(ask(*grid, from, to, 1), ask(*build(deadWall), from, to, 1));
}

// A unit re-plans from the same tile tick after tick: the stored answer is
// handed out itself, not copied, until the grid changes under it.
TEST(TileGridAnswers, ARepeatedQuerySharesTheStoredPoints) {
  auto grid = gridWith({{6, 4}, {6, 5}, {6, 6}});
  const Vec2 from = grid->convertTileToMapCoord(Vec2(3, 5));
  const Vec2 to = grid->convertTileToMapCoord(Vec2(10, 5));
  const TileGrid::PathAnswer first = grid->FindConnectAnswer(from, to);
  ASSERT_TRUE(first.ok);
  ASSERT_NE(first.points, nullptr);
  const TileGrid::PathAnswer again = grid->FindConnectAnswer(from, to);
  EXPECT_EQ(again.points, first.points) << "the same stored points";
  std::deque<Vec2> copied;
  EXPECT_TRUE(grid->FindConnectPath(from, to, copied));
  EXPECT_EQ(std::vector<Vec2>(copied.begin(), copied.end()), *first.points);

  // A tile on the way is blocked: the store no longer holds.
  grid->setBlock(grid->convertMapToTileCoord((*first.points)[first.points->size() / 2]));
  const TileGrid::PathAnswer changed = grid->FindConnectAnswer(from, to);
  EXPECT_NE(changed.points, first.points);
  EXPECT_NE(*changed.points, *first.points);
  EXPECT_EQ(first.points->size(), again.points->size()) << "a held answer stays as it was";

  // Next to the goal the direct answer is the goal itself; the same tile twice is rejected.
  const Vec2 near = grid->convertTileToMapCoord(Vec2(3, 6));
  const TileGrid::PathAnswer step = grid->FindDirectAnswer(from, near);
  EXPECT_TRUE(step.ok);
  ASSERT_NE(step.points, nullptr);
  EXPECT_EQ(*step.points, std::vector<Vec2>{near});
  EXPECT_TRUE(grid->FindConnectAnswer(from, from).rejected);
}

}  // namespace
