// A whole battle stepped headless: same seed and deployments, same outcome;
// one scenario's outcome pinned in one line.

#include <gtest/gtest.h>

#include "BattleKit.h"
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

TEST_F(HeadlessBattleTest, GoldenOutcome) {
  HeadlessBattle battle(scene, frames);
  // Any change to the simulation shows here.
  EXPECT_EQ(battle.run(scenario(5)).summary(),
            "destruction 100% buildings_left 0 attackers_left 5 shots 89 time 24.80");
}

}  // namespace
