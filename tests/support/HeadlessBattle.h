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
// all of them, wall pieces not counted) with the survivors of both sides,
// and the battle screens' rating of the same defenders (BattleRating).
//
// The battle runs as the battle screens run it, in fixed steps of game time
// (engine::FixedStepHold, CEntity::kBattleStep, 1/60 s): a frame at `speed`
// runs as many steps as its scaled time holds and carries the rest on, so
// the frame time and the speed change nothing of the battle, and the time
// limit is a whole number of steps. What depends on the step length:
// - The entity tick is a 0.05 s interval timer, a call every third step.
//   Everything below that runs per tick follows.
// - A walking step is speed x speed-up x tick / 0.02 points, clamped to the
//   next waypoint per axis, so the positions where units meet their targets,
//   enter a fire radius or reach a blocked tile depend on the tick length;
//   an air unit's drift while firing likewise.
// - Bullets fly per step (speed x step, clamped per axis) and test their hit
//   per step (within 1 point, the rectangles, the outline within half the
//   bullet's width), so the step of impact, and the targets an area hit
//   collects at that moment, depend on the step; a sweeping bullet turns 50
//   degrees a second in steps.
// - A shot ends with an action one fire-rate period later (divided by the
//   speed-up), stepped per step; the next shot comes at the first tick
//   after that, so the real period is rounded up to the tick.
// - Goal timers count ticks: the 3 s re-plan of a breakthrough attack, the
//   10 s and 5-10 s random turns of idle turrets, waits and pauses.
// - Freezes, mind control, burning (a 1 s timer), speed-ups, invincibility
//   and the blood bar's hide delay end at step granularity.
// - Replays: replay() plays at speed 1, counts its clock down by the frame
//   time and looks at due steps once per frame; only the head step of each
//   entity per frame, and the replay's walking steps use the frame time, not
//   the tick.
// Where the outcome depends on the order of random draws (the battle's one
// generator, CBattleRandom):
// - every combat unit and turret draws its initial facing when it is made,
//   so the order of creation matters;
// - every shot of a combat unit draws its skill-weapon roll, also with a
//   chance of 0; an air unit's first aim draws its hover point (two draws);
// - an idle turret draws its random facing and its next wait (two draws);
//   a mind-control turret draws one roll per target per volley;
// - an impact of a plain turret's bullet draws the splash roll of general
//   skill 8 when the side has it; skills that fire by chance draw too;
// - a guard's patrol point draws up to four numbers per try;
// - a delayed death draws its delay.
// The ticks run in the order the entities entered the scene, the bullets and
// actions in the order they were made, and the replay step walks the
// entities by ascending id: reordering creation changes every later draw.
// (The masks of the masked counters use the C library's generator and do not
// change any outcome.)

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/base/Vec2.h"
#include "messages/msg.pb.h"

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
    float timeLimit = 180.0f;         // seconds of game time
    float frameTime = 0.05f;          // seconds between frames
    float speed = 1;                  // the engine's time scale while run() fights
  };
  struct Outcome {
    int destruction = 0;  // percent, 0 when there is nothing to destroy
    int buildingsLeft = 0;
    int attackersLeft = 0;
    int shotsFired = 0;
    float elapsed = 0;  // seconds of game time stepped
    // The attack screens' rating of the defenders (buildings and turrets,
    // each of level 1, none a headquarters): percent as the HUD shows it
    // and the star count. Not part of summary(), whose line is pinned.
    int percent = 0;
    int stars = 0;
    // One line with every field, for golden comparisons.
    std::string summary() const;
    bool operator==(const Outcome& o) const { return summary() == o.summary(); }
  };

  // The action record of a battle, written as the battle screen writes it
  // through its EntityPropCallback (the recorder is installed in
  // CEntity::m_pCallBack while the battle runs): a placement step for every
  // deployed troop, a move step whenever a unit reaches the next point of its
  // path, an attack step whenever a unit or turret takes a target, a shot
  // step for every shot fired (seen by the fire counters after each frame)
  // and a death step. Each step carries the battle clock (seconds left, the
  // time limit counted down by the frame time before each frame) and the
  // entity's tile.
  struct Record {
    Scenario scenario;
    // Entity id -> its steps, in the order they were written.
    std::map<int, google::protobuf::RepeatedPtrField<msg::entity_action>> steps;
    // Entity id -> the clock at its death.
    std::map<int, float> deaths;
    // The entity id of each troop of the wave, in deployment order.
    std::vector<int> waveIds;
    Outcome outcome;
    int stepCount() const;
  };
  struct ReplayOutcome {
    Outcome outcome;
    // Entity id -> the replay clock at its death.
    std::map<int, float> deaths;
    // Recreated entities whose id differed from the recorded one.
    int idMismatches = 0;
  };

  // How late a recorded death may show in a replay. A due step is looked at
  // once per frame, and only the head step of an entity each frame, so a
  // death waits one frame for each due step ahead of it; a shot step waits
  // while the weapon turns; and nothing of an entity's record moves while it
  // is in its firing status, which lasts one fire-rate period. So a death
  // shows at the latest one fire-rate period (the longest of the battle's
  // kinds) and ten frames after its recorded time.
  static float deathTolerance(float longestFirePeriod, float frameTime) {
    return longestFirePeriod + 10 * frameTime;
  }
  // The same for a scenario: its longest fire-rate period, its frame time.
  static float deathTolerance(const Scenario& scenario);

  HeadlessBattle(engine::Scene* scene, FrameStepper& frames);
  // Fights the scenario; with `record`, writes the battle's action record.
  Outcome run(const Scenario& scenario, Record* record = nullptr);
  // Plays a record back as a replay screen does: the defenders laid out as
  // in the battle, each troop created when its first step is due, every
  // entity handed its steps (setActionList), and each frame the clock
  // counted down by the frame time before CUnitMgr::doActionList(clock, dt)
  // and the frame itself. Runs until the recorded battle's time plus
  // `extraSeconds` (at most until the time limit) or until one side is gone.
  ReplayOutcome replay(const Record& record, float extraSeconds);

 private:
  class Recorder;
  struct Battle;
  void setUp(const Scenario& scenario, Battle& battle);
  void tearDown(Battle& battle, float step);

  engine::Scene* scene_;
  FrameStepper& frames_;
};

}  // namespace testsupport
