// A whole battle stepped headless: same seed and deployments, same outcome;
// one scenario's outcome pinned in one line; the battle's action record played
// back through the entities' replay steps shows every recorded death by its
// time and ends with the recorded destruction.

#include <gtest/gtest.h>

#include <algorithm>

#include "BattleKit.h"
#include "battlesim/EntityAction.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/HeadlessBattle.h"

namespace {

using engine::Vec2;
using testsupport::HeadlessBattle;

class HeadlessBattleTest : public ::testing::Test {
 protected:
  HeadlessBattleTest() : env(battlekit::resources()) {
    RESOLUTION = 1;
    IPublicData::setSessionIdentity(HeadlessBattle::kAttacker, "s");  // the attacker plays
    scene = env.runScene();
  }
  ~HeadlessBattleTest() override {
    IPublicData::setSessionIdentity(0, "");
    RESOLUTION = 0;
  }

  // Three buildings and a turret behind a short wall; six tanks come from the west.
  static HeadlessBattle::Scenario scenario(uint32_t seed) {
    HeadlessBattle::Scenario s;
    s.seed = seed;
    for (Vec2 tile : {Vec2(24, 18), Vec2(26, 20), Vec2(24, 22)}) {
      HeadlessBattle::Unit b;
      b.nameId = HeadlessBattle::kBuilding;
      b.tile = tile;
      b.hp = 300;
      s.buildings.push_back(b);
    }
    HeadlessBattle::Unit t;
    t.nameId = HeadlessBattle::kTurret;
    t.tile = Vec2(25, 20);
    t.hp = 400;
    t.attack = 25;
    t.fireRadius = 220;
    t.fireRate = 1.5f;
    s.turrets.push_back(t);
    for (int y = 18; y <= 22; ++y) s.walls.push_back(Vec2(21, static_cast<float>(y)));
    for (int i = 0; i < 6; ++i) {
      HeadlessBattle::Unit u;
      u.tile = Vec2(8, static_cast<float>(15 + 2 * i));
      u.hp = 120;
      u.attack = 18;
      u.fireRadius = 70;
      u.fireRate = 1.0f;
      u.moveSpeed = 1.5f;
      s.wave.push_back(u);
    }
    s.timeLimit = 120;
    return s;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_F(HeadlessBattleTest, SameSeedAndDeploymentsGiveTheSameOutcome) {
  HeadlessBattle battle(scene, frames);
  const HeadlessBattle::Outcome first = battle.run(scenario(5));
  const HeadlessBattle::Outcome second = battle.run(scenario(5));
  EXPECT_EQ(first.summary(), second.summary());
  EXPECT_GT(first.shotsFired, 0) << "the sides met";
}

// The battle runs in the battle screens' fixed steps: neither the frame
// time nor the play speed changes its outcome.
TEST_F(HeadlessBattleTest, TheSameOutcomeAtEverySpeedOnAnyFrames) {
  HeadlessBattle battle(scene, frames);
  const std::string pinned = battle.run(scenario(5)).summary();
  struct Row {
    float frameTime;
    float speed;
  };
  const Row rows[] = {{1.0f / 60, 1}, {0.05f, 2}, {1.0f / 60, 4}, {0.05f, 4}, {0.1f, 3}};
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << "frame " << row.frameTime << ", speed " << row.speed);
    HeadlessBattle::Scenario s = scenario(5);
    s.frameTime = row.frameTime;
    s.speed = row.speed;
    EXPECT_EQ(battle.run(s).summary(), pinned);
  }
}

TEST_F(HeadlessBattleTest, GoldenOutcome) {
  HeadlessBattle battle(scene, frames);
  // Any change to the simulation shows here.
  EXPECT_EQ(battle.run(scenario(5)).summary(),
            "destruction 100% buildings_left 0 attackers_left 5 shots 89 time 25.03");
}

}  // namespace

namespace {

TEST_F(HeadlessBattleTest, TheRecordPlayedBackShowsEveryDeathByItsTimeAndTheRecordedDestruction) {
  struct Case {
    const char* what;
    HeadlessBattle::Scenario scenario;
  };
  HeadlessBattle::Scenario shortOne = scenario(5);
  shortOne.timeLimit = 12;  // the wave is still at the wall when the time is up
  HeadlessBattle::Scenario fewTanks = scenario(11);
  fewTanks.wave.resize(2);
  HeadlessBattle::Scenario fromTheNorth = scenario(8);
  for (size_t i = 0; i < fromTheNorth.wave.size(); ++i) {
    fromTheNorth.wave[i].tile = Vec2(static_cast<float>(20 + 2 * i), 6);
  }
  const Case cases[] = {
      {"the pinned battle", scenario(5)},
      {"a wave from the north, around the wall", fromTheNorth},
      {"a battle cut short", shortOne},
      {"two tanks only", fewTanks},
  };
  HeadlessBattle battle(scene, frames);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    HeadlessBattle::Record record;
    const HeadlessBattle::Outcome fought = battle.run(c.scenario, &record);
    EXPECT_EQ(fought.summary(), battle.run(c.scenario).summary()) << "recording changes nothing";
    ASSERT_FALSE(record.deaths.empty());
    int placements = 0;
    int moves = 0;
    int shots = 0;
    int attacks = 0;
    for (const auto& [id, steps] : record.steps) {
      for (const msg::entity_action& a : steps) {
        placements += a.type() == ACTION_NONE;
        moves += a.type() == ACTION_MOVE;
        shots += a.type() == ACTION_FIRE;
        attacks += a.type() == ACTION_ATTACK;
      }
    }
    EXPECT_EQ(placements, static_cast<int>(c.scenario.wave.size()));
    EXPECT_GT(moves, 0);
    EXPECT_EQ(shots, fought.shotsFired);
    EXPECT_GT(attacks, 0);

    const float late = HeadlessBattle::deathTolerance(c.scenario);
    const HeadlessBattle::ReplayOutcome replayed = battle.replay(record, late);
    EXPECT_EQ(replayed.idMismatches, 0) << "the troops are recreated under their recorded ids";
    for (const auto& [id, clock] : record.deaths) {
      SCOPED_TRACE("entity " + std::to_string(id));
      auto it = replayed.deaths.find(id);
      ASSERT_NE(it, replayed.deaths.end()) << "recorded dead at clock " << clock;
      // The clock counts down: by its time means at a clock not below it, less the lateness.
      EXPECT_GE(it->second, clock - late);
    }
    EXPECT_EQ(replayed.outcome.destruction, fought.destruction);
    EXPECT_EQ(replayed.outcome.buildingsLeft, fought.buildingsLeft);
  }
}

}  // namespace
