#pragma once
// A whole battle without a screen: the sample TMX map, a unit and a weapon
// table of a few kinds, the defenders' buildings, turrets and walls and a
// wave of attacking troops, stepped with a fixed frame time until one side
// is gone or the time is up.
//
// Each run starts from the same state: the battle's generator seeded, local
// entity ids and the bullets' sweep count restarted, a new map and unit
// manager on the running scene (removed again at the end). The engine
// environment (running scene, resource root at Resources/) is the caller's.
//
// The outcome is the destruction (dead defending buildings and turrets over
// all of them, wall pieces not counted) with the survivors of both sides;
// there are no stars until the battle screens rate them.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"

namespace engine {
class Scene;
}

namespace testsupport {

class FrameStepper;

class HeadlessBattle {
 public:
  static constexpr int kAttacker = 7;
  static constexpr int kDefender = 9;
  // Kinds of the battle's unit table.
  static constexpr int kTank = 1001;
  static constexpr int kBuilding = 1003;
  static constexpr int kWall = 30000;
  static constexpr int kTurret = 1007;

  struct Unit {
    int nameId = kTank;
    engine::Vec2 tile;
    int hp = 100;
    int attack = 10;
    float fireRadius = 60;
    float fireRate = 1.0f;
    float moveSpeed = 1.0f;  // points per 0.02 s
  };
  struct Scenario {
    uint32_t seed = 1;
    std::vector<Unit> buildings;  // plain buildings (attack ignored)
    std::vector<Unit> turrets;
    std::vector<engine::Vec2> walls;  // one wall piece per tile
    std::vector<Unit> wave;           // the attacking troops
    float timeLimit = 180.0f;         // seconds
    float frameTime = 0.05f;
  };
  struct Outcome {
    int destruction = 0;  // percent, 0 when there is nothing to destroy
    int buildingsLeft = 0;
    int attackersLeft = 0;
    int shotsFired = 0;
    float elapsed = 0;  // seconds stepped
    // One line with every field, for golden comparisons.
    std::string summary() const;
    bool operator==(const Outcome& o) const { return summary() == o.summary(); }
  };

  HeadlessBattle(engine::Scene* scene, FrameStepper& frames);
  Outcome run(const Scenario& scenario);

 private:
  engine::Scene* scene_;
  FrameStepper& frames_;
};

}  // namespace testsupport
