#pragma once
// The replay round trip of the arena: a challenge fought on the real arena
// battle screen (CArenaBattleLayer) with a seeded generator at a fixed frame
// time, the end command (83) taken as the test game server received it, an
// arena report made of it, and that report played through the arena replay
// screen (CArenaBattleReplayLayer) and measured.
//
//   LiveArena live(scene, frames, &server);
//   LiveArena::Outcome out = live.fight(challenge);
//   msg::arena_report report = LiveArena::reportOf(out.end, 301);
//   EXPECT_TRUE(live.replayFaults(report, report.replay(), 0.05f).empty());
//
// The caller provides what the screens read: the running scene with the
// unit, soldier, skill and placement tables, the player's identity and a
// session connected to the server. Main thread only.

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "messages/msg.pb.h"

namespace engine {
class Scene;
}

namespace testsupport {

class FrameStepper;
class GameTestServer;

class LiveArena {
 public:
  struct Challenge {
    google::protobuf::RepeatedPtrField<msg::troop_info> troops;  // deployed
    google::protobuf::RepeatedPtrField<msg::boss_status> bosses;  // deployed
    msg::start_arena_attack_reply start;  // the stored start reply (generals, opponent)
    uint32_t seed = 1;
    float frameTime = 0.05f;
    // Once the fight's clock is at or below this (never when below 0),
    // `toBackground` runs once: the application goes to the background.
    float backgroundAt = -1;
    std::function<void()> toBackground;
  };
  struct Outcome {
    msg::end_arena_attack_send end;  // as the server got it; empty when none came
    int silenced[2] = {0, 0};        // air units silenced: the player's side, the opponent's
    bool backgrounded = false;       // the background came while the battle went on
    // Entities that died once the battle had ended (its record written), in
    // the second before the end command: none of them is in the record.
    std::vector<int> diedAfterEnd;
  };

  // `server` is the loopback server the session talks to; without one the
  // replay's requests are not checked and no fight can be had.
  LiveArena(engine::Scene* scene, FrameStepper& frames, GameTestServer* server);

  // Fights the challenge until its end command is out (at most the battle
  // time, the build and the 1 s end step) and returns what the server got.
  // The battle screen is gone afterwards; a missing end is a test failure.
  Outcome fight(const Challenge& challenge);

  // The arena report of an attack (type 1) ended by `end`: its opponent,
  // result and record, under battle id `bid`.
  static msg::arena_report reportOf(const msg::end_arena_attack_send& end, int bid);

  // Plays `report` through the arena replay screen with frames of
  // `frameTime` and measures it against `record` (the report's own record,
  // or the one reply 59 brings when the report has none):
  // (a) a report whose time_cost is below 1 sends one 59 {type 1, nID = bid}
  // (checked on the loopback server), any other none;
  // (b) when the battle is built, every troop and boss of the record (those
  // of kinds the unit table does not know too: a replay that cannot make
  // one strays from the record) stands under its recorded entity id, kind
  // and side on its recorded tile, and nothing else; they stay there until
  // the first frame whose clock is at or below 119, which releases them;
  // (c) every recorded death shows at a clock no lower than its time less
  // the death tolerance of the headless battle (the longest fire-rate
  // period of the kinds on the field, ten frames);
  // (d) the replay ends in the first frame whose clock is at or below
  // time_cost (or 0, when time_cost is below), with exactly the record's
  // survivors on each side (made, alive and standing), and the
  // settlement shows the report's result (3 stars for a win, else 0).
  // Returns what broke the measure, one line each; empty when it holds.
  std::vector<std::string> replayFaults(const msg::arena_report& report,
                                        const msg::replay_info& record, float frameTime);

 private:
  engine::Scene* scene_;
  FrameStepper& frames_;
  GameTestServer* server_;
};

}  // namespace testsupport
