// A headless battle's outcome carries the attack screens' rating of its
// defenders.

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "support/HeadlessBattle.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::HeadlessBattle;

// Fights small headless battles against four buildings and checks the destruction, percent and
// stars of each outcome. The scenario varies only in the number of attackers and the hit points of
// one building, so the expected rating follows from which buildings can fall.
class HeadlessRating : public ::testing::Test {
 protected:
  HeadlessRating() : env(resources()) {
    RESOLUTION = 1;
    IPublicData::setSessionIdentity(HeadlessBattle::kAttacker, "s");
    scene = env.runScene();
  }
  // The identity and RESOLUTION are globals that outlive the fixture, so they are reset here for
  // the tests that run after it.
  ~HeadlessRating() override {
    IPublicData::setSessionIdentity(0, "");
    RESOLUTION = 0;
  }
  static HeadlessBattle::Scenario scenario(int attackers, int fortHp) {
    HeadlessBattle::Scenario s;
    s.timeLimit = 40;
    for (Vec2 tile : {Vec2(24, 18), Vec2(26, 20), Vec2(24, 22), Vec2(30, 30)}) {
      HeadlessBattle::Unit b;
      b.nameId = HeadlessBattle::kBuilding;
      b.tile = tile;
      // With fortHp 60 all four buildings are equal; with 100000000 the one at (30, 30) outlasts
      // the battle while the other three fall.
      b.hp = tile == Vec2(30, 30) ? fortHp : 60;
      s.buildings.push_back(b);
    }
    // Four attackers stand at (18, 18) to (18, 21); with 0 the wave stays empty.
    for (int i = 0; i < attackers; ++i) {
      HeadlessBattle::Unit u;
      u.tile = Vec2(18, static_cast<float>(18 + i));
      u.hp = 100000;
      u.attack = 30;
      u.fireRadius = 80;
      s.wave.push_back(u);
    }
    return s;
  }
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_F(HeadlessRating, OutcomeRatesTheDefendersAsTheScreensDo) {
  HeadlessBattle battle(scene, frames);
  const HeadlessBattle::Outcome all = battle.run(scenario(4, 60));
  EXPECT_EQ(all.destruction, 100);
  EXPECT_EQ(all.percent, 100);
  EXPECT_EQ(all.stars, 3);
  // Runs on the same battle object, so nothing of the full destruction before may carry over.
  const HeadlessBattle::Outcome none = battle.run(scenario(0, 60));
  EXPECT_EQ(none.percent, 0);
  EXPECT_EQ(none.stars, 0);
  // Three of four equal buildings: 75 %, two stars.
  const HeadlessBattle::Outcome most = battle.run(scenario(4, 100000000));
  EXPECT_EQ(most.buildingsLeft, 1);
  EXPECT_EQ(most.percent, 75);
  EXPECT_EQ(most.stars, 2);
}

}  // namespace
}  // namespace battlescreens
