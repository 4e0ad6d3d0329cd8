/*
 * Checks battle ratings and battle type rules against fixed expected values. One table sends
 * target lists through rate() and compares fraction, percent and stars, while two smaller tests
 * feed levelTotal() and starsOf() directly, which shows the step that moved. The last test tries
 * the type and uid predicates around their boundaries. The tests share constants but no mutable
 * state, so their order is free.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "battlescreens/BattleRating.h"
#include "battlescreens/BattleType.h"

namespace {

using BattleRating::Target;

constexpr int kHq = BattleRating::kHeadquarters;
constexpr int kShop = 10001;

// The expected numbers fit a headquarters worth a quarter when other levels stand beside it: with
// it and 2 of 4 levels down, 0.25 + 0.75 * 2 / 4 gives 0.625. Without a headquarters the levels
// carry the whole share.
struct Case {
  const char* name;
  std::vector<Target> targets;
  float fraction;
  // The fraction times 100 plus one half, capped at 100: 0.5 gives 50.5, while 1.0 would give
  // 100.5 and stays at 100.
  float percent;
  int label;  // what the percent label shows
  int stars;
};

TEST(BattleRating, Table) {
  const std::vector<Case> cases = {
      {"no targets", {}, 1.0f, 100.0f, 100, 3},
      {"headquarters alone falls", {{kHq, 5, true}}, 1.0f, 100.0f, 100, 3},
      {"scripted headquarters alone falls",
       {{BattleRating::kScriptedHeadquarters, 1, true}},
       1.0f,
       100.0f,
       100,
       3},
      {"levels 1 1 2 without headquarters, the 2 falls",
       {{kShop, 1, false}, {kShop, 1, false}, {kShop, 2, true}},
       0.5f,
       50.5f,
       50,
       1},
      {"headquarters and level total 4, headquarters and a level 2 fall",
       {{kHq, 9, true}, {kShop, 2, true}, {kShop, 1, false}, {kShop, 1, false}},
       0.625f,
       63.0f,
       63,
       1},
      {"nothing destroyed", {{kHq, 1, false}, {kShop, 3, false}}, 0.0f, 0.5f, 0, 0},
      // The headquarters and 149 of 150 levels: a true 99.5 % rounds to 100
      // and three stars.
      {"a true 99.5 percent",
       {{kHq, 1, true}, {kShop, 149, true}, {kShop, 1, false}},
       0.995f,
       100.0f,
       100,
       3},
      {"75 percent", {{kShop, 3, true}, {kShop, 1, false}}, 0.75f, 75.5f, 75, 2},
      // Targets destroyed before the battle count in the level total: one of
      // two equal buildings is half the base, both are all of it (not 200 %).
      {"dead at start and a live one of the same level",
       {{kShop, 3, true}, {kShop, 3, false}},
       0.5f,
       50.5f,
       50,
       1},
      {"dead at start and the live one destroyed",
       {{kShop, 3, true}, {kShop, 3, true}},
       1.0f,
       100.0f,
       100,
       3},
      // A base destroyed from the start rates as destroyed, not as 0 / 0.
      {"every target dead from the start",
       {{kHq, 1, true}, {kShop, 2, true}, {kShop, 1, true}},
       1.0f,
       100.0f,
       100,
       3},
      {"level total 0 gives no share", {{kShop, 0, true}, {kShop, 0, false}}, 0.0f, 0.5f, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const BattleRating::Result r = BattleRating::rate(c.targets);
    EXPECT_FLOAT_EQ(r.fraction, c.fraction);
    EXPECT_FLOAT_EQ(r.percent, c.percent);
    // No targets, or a level total of 0, would give 0 / 0 if simply divided.
    EXPECT_TRUE(std::isfinite(r.percent));
    EXPECT_LE(r.percent, 100.0f);
    // The cast cuts the decimals, so the added half makes it round: 62.5 becomes 63.0 and shows
    // 63.
    EXPECT_EQ(static_cast<int>(r.percent), c.label);
    EXPECT_EQ(r.stars, c.stars);
  }
}

TEST(BattleRating, LevelTotalLeavesOutTheHeadquartersOnly) {
  EXPECT_EQ(BattleRating::levelTotal({{kHq, 9, false}, {kShop, 2, true}, {kShop, 3, false}}), 5);
  EXPECT_EQ(BattleRating::levelTotal({{BattleRating::kScriptedHeadquarters, 4, true}}), 0);
}

// A threshold belongs to the higher rating, so the pairs sit just below and exactly on 50, 75 and
// 100.
TEST(BattleRating, StarThresholds) {
  EXPECT_EQ(BattleRating::starsOf(49.9f), 0);
  EXPECT_EQ(BattleRating::starsOf(50.0f), 1);
  EXPECT_EQ(BattleRating::starsOf(74.9f), 1);
  EXPECT_EQ(BattleRating::starsOf(75.0f), 2);
  EXPECT_EQ(BattleRating::starsOf(99.9f), 2);
  EXPECT_EQ(BattleRating::starsOf(100.0f), 3);
}

TEST(BattleType, FlagsAndUidRanges) {
  struct Row {
    int type, uid;
    bool scripted, pvpHud;
  };
  // For a general search uid 99 is scripted and 100 is not; for an elite battle the same step
  // turns the PvP display on.
  const Row rows[] = {
      {BATTLE_GENERAL_SEARCH, 99, true, false},
      {BATTLE_GENERAL_SEARCH, 100, false, false},
      {BATTLE_ELITE, 100, false, true},
      {BATTLE_ELITE, 99, false, false},
      {BATTLE_PVE, 12345, true, false},
      {BATTLE_NONE, 0, true, false},
      {BATTLE_PVP, 5, false, true},
      {BATTLE_REVENGE, 500, false, true},
      {BATTLE_LEGION, 5, false, false},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(testing::Message() << "type " << r.type << " uid " << r.uid);
    EXPECT_EQ(BattleType::isScripted(r.type, r.uid), r.scripted);
    EXPECT_EQ(BattleType::hasPvpHud(r.type, r.uid), r.pvpHud);
  }
  EXPECT_FALSE(BattleType::seedsRandom(100));
  EXPECT_TRUE(BattleType::seedsRandom(150));
  EXPECT_TRUE(BattleType::startsDamaged(9999));
  // The boundary is 10000: 9999 places no spent boss, 10000 does.
  EXPECT_FALSE(BattleType::placesSpentBoss(9999));
  EXPECT_TRUE(BattleType::placesSpentBoss(10000));
  // The uid sum wraps instead of overflowing.
  EXPECT_EQ(BattleType::battleSeed(0x7fffffff, 2), 0x80000001u);
}

}  // namespace
