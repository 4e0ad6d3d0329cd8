#pragma once
// The live half of the replay round trip: a HeadlessBattle scenario fought
// on the real raid screen (CBattleLayer) under touches at a fixed frame time,
// its end record taken from the end command (42) that the test game server
// received over the real session.
//
//   LiveBattle live(scene, frames, touch, server);
//   msg::battle_end_info end = live.fight(scenario, 150);
//   EXPECT_TRUE(LiveBattle::playbackFaults(end, live.startRecord()).empty());
//
// The caller provides what the attack screen reads: the running scene with
// the StartRecordBuilder tables (units, buildings, soldiers, VIP), the
// player's identity and a session connected to `server`. The start record
// maps the scenario's buildings to stores, its turrets to turrets, its walls
// to wall pieces and its wave to troops of one kind; the wave is placed in
// its order, one touch per troop on its tile. Main thread only.

#include <string>
#include <vector>

#include "messages/msg.pb.h"
#include "support/HeadlessBattle.h"

namespace engine {
class Scene;
}

namespace testsupport {

class EngineEnvironment;
class FrameStepper;
class GameTestServer;
class TouchInjector;

class LiveBattle {
 public:
  LiveBattle(engine::Scene* scene, FrameStepper& frames, TouchInjector& touch,
             GameTestServer& server);

  // The raid start record of a scenario for a defender.
  static msg::battle_start_info startRecordOf(const HeadlessBattle::Scenario& scenario,
                                              int defenderUid);
  // Fights the scenario to its end (until the end command is out, at most
  // the battle time and the 1 s end step) with frames of the scenario's
  // frame time, and returns the end record the server got. A record that
  // did not arrive is empty (and a test failure is reported).
  msg::battle_end_info fight(const HeadlessBattle::Scenario& scenario, int defenderUid);
  // How a battle or a replay is stepped: frames of these lengths in turn
  // (one length: a fixed frame time) at `speed` (the engine's time scale, as
  // the speed button sets it).
  struct Frames {
    std::vector<float> times{0.05f};
    float speed = 1;
    // The shortest frame's game time, for the frame limits.
    float shortest() const;
  };
  // The drops of a fight: the first troop placed once `deployWait` seconds
  // of the deployment countdown have passed (it starts the battle at 180),
  // each later one `after[i - 1]` seconds of battle time after the start,
  // as soon as a frame ends with the battle clock there (the frames are
  // counted from the start: a drop time that is a multiple of one round of
  // `frames` at its speed is met exactly); without `after`, one frame apart.
  struct Drops {
    float deployWait = 0;
    std::vector<float> after;
  };
  // The same on a start record of the caller's, the wave placed on these
  // tiles in order, the battle played at `speed`, the first troop placed
  // once `deployWait` seconds of the deployment countdown have passed.
  msg::battle_end_info fight(const msg::battle_start_info& start,
                             const std::vector<engine::Vec2>& wave, float frameTime,
                             float speed = 1, float deployWait = 0);
  msg::battle_end_info fight(const msg::battle_start_info& start,
                             const std::vector<engine::Vec2>& wave, const Frames& frames,
                             const Drops& drops);

  // The other half: the end record played through the battle replay screen
  // (CBattleReplayLayer, or with `legion` the legion-battle replay
  // RBBattleReplayLayer) with `frames`, and measured. Both screens step
  // the battle in the same fixed steps, so the measure is in steps, seen
  // at the end of each frame:
  // (a) every recorded troop, boss and support unit is made under its
  // recorded entity id on its recorded tile where the battle's touch made
  // it: after the first step whose clock is at or below its time and
  // before the next (in the last frame, when that one ends the replay), and
  // every queue holds exactly the entries not yet due; (b) with
  // `sameBattle` (the replay fights the battle's own battle: the same kinds
  // and the battle's seed) every recorded death (a type-3 step) shows in
  // the frame that ran the step of its recorded clock; without, no later
  // than that, or with `lateBy` (the kinds changed since the battle) no
  // later than the death tolerance of the headless battle (the longest
  // fire-rate period of the kinds on the field, ten frames); (c) the replay
  // ends in the first frame whose clock is at or below time_cost, with
  // exactly the record's dead and living (each of them made), the record's
  // percent shown and at least its stars lit, and with `sameBattle` (not
  // the legion replay, which takes none) the record's loot taken.
  // Returns what broke the measure, one line each; empty when it holds.
  struct Replay {
    Frames frames;
    bool sameBattle = true;
    bool legion = false;
    bool lateBy = false;
  };
  std::vector<std::string> replayFaults(const msg::battle_end_info& record, const Replay& how);
  // The raid replay on a fixed frame time; `sameFrames` false: the kinds
  // changed since the battle.
  std::vector<std::string> replayFaults(const msg::battle_end_info& record, float frameTime,
                                        float speed, bool sameFrames = true);
  // Gives the start-record builder's troop, boss and turret kinds guns
  // (weapon table under tag 2 on the scene), so that battles have deaths;
  // disarmTheKinds goes back to the builder's unarmed kinds.
  static void armTheKinds(EngineEnvironment& env, engine::Scene* scene);
  static void disarmTheKinds(EngineEnvironment& env, engine::Scene* scene);
  // Loads the start-record builder's building table with a turret gun of
  // `attack` (StartRecordBuilder::buildingTable); 0: the turret does no harm.
  static void armTheTurret(EngineEnvironment& env, engine::Scene* scene, int attack);
  // The longest fire-rate period of the kinds on the field now.
  static float longestFirePeriod();
  const msg::battle_start_info& startRecord() const { return start_; }

  // A record (or any message) as text, one field per line, for golden
  // comparisons and the devserver scenarios.
  static std::string dump(const google::protobuf::Message& record);
  // What keeps a record from playing back: entity ids used twice, a troop
  // record not starting with its one placement at or below 180 on a map
  // tile, a death that is not its record's last step or a second death, a
  // build record naming no building of the start record. Empty when none.
  static std::vector<std::string> playbackFaults(const msg::battle_end_info& record,
                                                 const msg::battle_start_info& start,
                                                 int mapWidth = 40, int mapHeight = 40);

 private:
  engine::Scene* scene_;
  FrameStepper& frames_;
  TouchInjector& touch_;
  GameTestServer& server_;
  msg::battle_start_info start_;
};

}  // namespace testsupport
