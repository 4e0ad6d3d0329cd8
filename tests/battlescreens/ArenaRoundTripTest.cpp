// The replay round trip of the arena: a challenge fought on the arena battle
// screen with a seeded generator against the loopback test game server, the
// end command (83) the server received made into an arena report, and that
// report played through the arena replay screen to its recorded end.

#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>

#include <fstream>
#include <iostream>
#include <map>
#include <mutex>
#include <sstream>

#include "ArenaKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "session/CGameApp.h"
#include "base/BaseRequests.h"
#include "data/CBossData.h"
#include "data/CWeaponConfig.h"
#include "session/ComService.h"
#include "support/DevServerProcess.h"
#include "support/GameTestServer.h"
#include "support/LiveArena.h"
#include "support/LiveBattle.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using SRB = StartRecordBuilder;
using testsupport::GameTestServer;
using testsupport::LiveArena;
using testsupport::LiveBattle;
using Troops = google::protobuf::RepeatedPtrField<msg::troop_info>;
using Bosses = google::protobuf::RepeatedPtrField<msg::boss_status>;

// Both the fight and its playback in the kStep tests run at this frame time, twenty steps to a
// second.
constexpr float kStep = 0.05f;

// Fixture that puts a loopback server, a live session and a soldiers table of its own behind the
// arena screens. The order of the members matters: they are destroyed in reverse, so the app ends
// the session first, the server goes next, and the records and the mutex its responder reaches
// through this outlive it.
class ArenaRoundTrip : public ArenaTest {
 public:
  ArenaRoundTrip() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    // Reply 59 brings the record kept for the battle id asked for.
    server.setResponder([this](const GameTestServer::Frame& f, GameTestServer& s) {
      // Other commands get no answer from this responder.
      if (f.cmd != 59) return;
      msg::get_battle_replay_send asked;
      msg::get_battle_replay_reply reply;
      reply.mutable_reply()->set_err_no(0);
      {
        // The record is copied into the reply under the lock, since keep() may be writing the map
        // from the test's thread. The lock is released before the reply is serialized and pushed.
        std::lock_guard<std::mutex> lock(recordsMutex);
        // A body that does not parse or an id with no record is answered with err_no 1 and no
        // replay. Testing count() first also keeps the subscript below from adding an empty record
        // for an unknown id.
        if (!asked.ParseFromString(f.body) || records.count(asked.nid()) == 0) {
          reply.mutable_reply()->set_err_no(1);
        } else {
          *reply.mutable_replay() = records[asked.nid()];
        }
      }
      s.push(59, reply.SerializeAsString(), "REP");
    });
    // The responder is in place before the connection opens, so the first request already finds
    // it. Waiting for one connection lets the test body start with the link up.
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    // The ground armies stop far apart: the kinds reach across the whole
    // arena with single shots, at every level the bosses and their copies
    // come in.
    std::vector<SRB::Row> rows;
    // Three kinds at ten levels give 30 rows. Only the boss's HP grows with its level: level 4 has
    // 400, level 6 has 600 and level 10 has 1000, while tanks and air units stay at 100. The
    // fights below are tuned to these numbers.
    for (int kind : {SRB::kTank, SRB::kAir, SRB::kBoss}) {
      for (int lv = 1; lv <= 10; ++lv) {
        rows.push_back({{"Fid", std::to_string(kind)},
                        {"Flevel", std::to_string(lv)},
                        {"Ftype", kind == SRB::kAir ? "1" : "0"},
                        {"Fpopulation", kind == SRB::kAir ? "2" : "1"},
                        {"Fblood", std::to_string(kind == SRB::kBoss ? 100 * lv : 100)},
                        {"Fground_attack", "5"},
                        {"Fair_attack", "5"},
                        {"Frange_of_fire", "2000"},
                        {"Fdamage_type", "0"},
                        {"Fspeed_of_fire", "1"},
                        {"Fmove_speed", "1"}});
      }
    }
    // The table is written before the old CCorpsData is replaced, so the one the battle uses is
    // created with these rows already in the file.
    env.writable().write("config/t_dict_soldiers.xml", SRB::dump(rows));
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  }
  // Layers a test left in the scene are taken out here, while the app, the server and the kit
  // still exist: a destructor's body runs before the members are destroyed. Either layer may be
  // absent, hence the checks.
  ~ArenaRoundTrip() override {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
  // Makes a record available to the 59 responder. Keeping a second record under the same battle id
  // replaces the first.
  void keep(int bid, const msg::replay_info& record) {
    std::lock_guard<std::mutex> lock(recordsMutex);
    records[bid] = record;
  }
  // Each row's three numbers go to troop() in the order given. The list is returned by value, so a
  // table row can own it.
  static Troops troops(std::initializer_list<std::array<int, 3>> rows) {
    Troops out;
    for (const auto& r : rows) troop(&out, r[0], r[1], r[2]);
    return out;
  }
  // Adds one general whose stats are the same for each caller; just the id and the skills vary. A
  // skill pair is its id and then its level, so {19, 1} is skill 19 at level 1.
  static void general(google::protobuf::RepeatedPtrField<msg::general_info>* list, int gid,
                      std::vector<std::pair<int, int>> skills) {
    msg::general_info* g = list->Add();
    g->set_gid(gid);
    g->set_type(1);
    g->set_atk(7);
    g->set_def(3);
    g->set_speed(1);
    g->set_level(1);
    for (const auto& s : skills) {
      msg::general_skill_info* k = g->add_skills();
      k->set_id(s.first);
      k->set_level(s.second);
    }
  }

  std::mutex recordsMutex;
  std::map<int, msg::replay_info> records;  // by battle id, read by the server's thread
  testsupport::SessionTestKit kit;
  GameTestServer server;
  // Its end stops the session: it lives as long as the test.
  CGameApp app;
};

// Counts the actions of type 3, the deaths, over troops and bosses together; the comparison adds 1
// or 0.
int deathsIn(const msg::replay_info& r) {
  int n = 0;
  for (const auto* list : {&r.troops(), &r.bosses()})
    for (const msg::troop_send& t : *list)
      for (const msg::entity_action& a : t.action_list()) n += a.type() == 3;
  return n;
}

// Units of `uid` the record holds without a death.
int survivorsIn(const msg::replay_info& r, int uid) {
  int n = 0;
  for (const auto* list : {&r.troops(), &r.bosses()}) {
    for (const msg::troop_send& t : *list) {
      if (t.uid() != uid) continue;
      // A unit is a survivor unless a type 3 action turns up, so one with no actions at all counts
      // as alive too.
      bool dead = false;
      for (const msg::entity_action& a : t.action_list()) dead = dead || a.type() == 3;
      n += dead ? 0 : 1;
    }
  }
  return n;
}

// Each row is one battle taken through the whole trip: fight it, check that it really was the case
// the row names, turn the end command into a report, and measure the playback against the record.
// The check matters because a battle that drifted to another outcome could still play back without
// a fault and leave the named case untested.
TEST_F(ArenaRoundTrip, EveryArenaRecordPlaysBackToItsRecordedEnd) {
  // Rows are skill id, level and value. The last battle shows both values at work: the 50 of skill
  // 19 gives copies at half the boss's level, and the 2 of skill 10 is the number of units
  // expected to be silenced.
  writeGeneralSkills({{19, 1, 50}, {10, 1, 2}});
  struct Row {
    const char* what;
    // Chooses between arming and disarming the kinds before the fight. It is applied for each row
    // anew because the rows share one environment and scene.
    bool armed;
    Troops own;
    Bosses ownBosses;
    std::function<void(msg::start_arena_attack_reply&)> opponent;
    // -1 lets the battle run without interruption; the background row uses 100, and its record
    // then ends at 99.
    float backgroundAt;
    // What makes the row the case it names.
    std::function<void(const LiveArena::Outcome&)> check;
  };
  Bosses copied;
  *copied.Add() = boss(SRB::kBoss, 10, kPlayer);
  // A boss of 1000 HP on each side outlasts the other side's fire for the
  // whole battle, while the troops beside it fall.
  Bosses sturdy;
  *sturdy.Add() = boss(SRB::kBoss, 10, kPlayer);
  // The lone tank is there to fall, so that the record has a death to play back, while the level
  // 10 boss keeps the battle going to the timer.
  auto sturdyOpponent = [](msg::start_arena_attack_reply& s) {
    troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 1);
    *s.mutable_enemy_info()->add_bosses() = boss(SRB::kBoss, 10, kOpponent);
  };
  // A boss of 400 HP against one of 600 falls just after the timer: in the
  // second the battle runs on before its end command.
  Bosses weaker;
  *weaker.Add() = boss(SRB::kBoss, 4, kPlayer);
  auto strongerOpponent = [](msg::start_arena_attack_reply& s) {
    troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 1);
    *s.mutable_enemy_info()->add_bosses() = boss(SRB::kBoss, 6, kOpponent);
  };
  const Row rows[] = {
      {"a timeout loss with a death in the second after the timer, not in the record", true,
       troops({{SRB::kTank, 1, 1}}), weaker, strongerOpponent, -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.end.result(), 0);
         // The recorded time_cost is the clock's reading at the end, and the clock counts down: 0
         // here means that the timer ran out, whereas a win before the timer leaves at least 1.
         EXPECT_EQ(o.end.replay().time_cost(), 0);
         // Must be fatal: the loop below reads element 0 of this list.
         ASSERT_EQ(o.diedAfterEnd.size(), 1u) << "one death in the second after the timer";
         for (const auto* list : {&o.end.replay().troops(), &o.end.replay().bosses()}) {
           for (const msg::troop_send& t : *list) {
             // The unit that fell in that last second is looked up by its entity id among troops
             // and bosses alike, since the check does not assume which of them it was.
             if (t.entity_id() != o.diedAfterEnd[0]) continue;
             EXPECT_EQ(t.action_list_size(), 1) << "recorded alive: placed, no death";
           }
         }
       }},
      {"a win by wipe-out", true, troops({{SRB::kTank, 1, 5}}), Bosses(),
       [](msg::start_arena_attack_reply& s) {
         troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 2);
       },
       -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.end.result(), 1);
         // At least 1 on the clock shows that the opponents were wiped out before the timer could
         // end the battle.
         EXPECT_GE(o.end.replay().time_cost(), 1);
         EXPECT_EQ(survivorsIn(o.end.replay(), kOpponent), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kPlayer), 0);
       }},
      {"a timeout loss with deaths, its record fetched by 59", true, troops({{SRB::kTank, 1, 2}}),
       sturdy, sturdyOpponent, -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.end.result(), 0);
         EXPECT_EQ(o.end.replay().time_cost(), 0);
         // Deaths on the one hand and survivors on both sides on the other prove that the timer
         // ended this battle, not a wipe-out, and that the playback has deaths to reproduce.
         EXPECT_GT(deathsIn(o.end.replay()), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kOpponent), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kPlayer), 0);
       }},
      {"a background loss with a death before it", true, troops({{SRB::kTank, 1, 2}}), sturdy,
       sturdyOpponent, 100,
       [](const LiveArena::Outcome& o) {
         EXPECT_TRUE(o.backgrounded);
         EXPECT_EQ(o.end.result(), 0);
         // The app goes to the background at 100 and the record closes one second lower on the
         // clock, at 99.
         EXPECT_EQ(o.end.replay().time_cost(), 99);
         EXPECT_GT(deathsIn(o.end.replay()), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kOpponent), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kPlayer), 0);
       }},
      {"skill-19 boss copies and silenced air units", true, troops({{SRB::kAir, 1, 3}}), copied,
       [](msg::start_arena_attack_reply& s) {
         // Both sides get skill 19, so each side's boss should be copied. Skill 10 is with the
         // defending general alone, which is why the player brings air units to be silenced.
         general(s.mutable_atk_general(), 41, {{19, 1}});
         general(s.mutable_enemy_info()->mutable_def_general(), 51, {{10, 1}, {19, 1}});
         troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 3);
         *s.mutable_enemy_info()->add_bosses() = boss(SRB::kBoss, 4, kOpponent);
       },
       -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.silenced[0], 2);
         std::map<int, std::vector<int>> levels;  // side -> boss levels
         for (const msg::troop_send& b : o.end.replay().bosses())
           if (b.id() == SRB::kBoss) levels[b.uid()].push_back(b.lv());
         // The comparison covers order and count: the boss first, then exactly one copy at half
         // its level, 10 to 5 for the player and 4 to 2 for the opponent.
         EXPECT_EQ(levels[kPlayer], (std::vector<int>{10, 5}));
         EXPECT_EQ(levels[kOpponent], (std::vector<int>{4, 2}));
         EXPECT_GT(o.end.replay().gskills_size(), 0);
       }},
  };
  LiveArena live(scene, frames, &server);
  // Raised before each use, so the five rows take 401 to 405 and a 59 for one battle cannot bring
  // the record of another.
  int bid = 400;
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.armed) {
      LiveBattle::armTheKinds(env, scene);
    } else {
      LiveBattle::disarmTheKinds(env, scene);
    }
    LiveArena::Challenge c;
    c.troops = row.own;
    c.bosses = row.ownBosses;
    c.start.mutable_reply()->set_err_no(0);
    c.start.mutable_enemy_info()->set_enemy_id(kOpponent);
    // The row's function comes after the common fields, so it receives a start that already has
    // its err_no and enemy id and just adds troops, bosses or generals.
    row.opponent(c.start);
    // A fixed seed keeps the outcomes the same from run to run; the checks depend on that.
    c.seed = 7;
    c.frameTime = kStep;
    c.backgroundAt = row.backgroundAt;
    // Calls the app's own background handler, so the battle is interrupted in the way the platform
    // would do it.
    c.toBackground = [this] { app.applicationDidEnterBackground(); };
    const LiveArena::Outcome out = live.fight(c);
    // An end command that lacks a required field stops the test before any of its fields are read.
    ASSERT_TRUE(out.end.IsInitialized());
    // A fatal assertion inside the check returns from the lambda alone, so the playback below
    // still runs and reports its own faults.
    row.check(out);
    std::cout << row.what << ": result " << out.end.result() << ", time_cost "
              << out.end.replay().time_cost() << ", " << deathsIn(out.end.replay())
              << " deaths\n";
    const msg::arena_report report = LiveArena::reportOf(out.end, ++bid);
    // Kept before the playback starts: a 59 for this id would otherwise be answered with err_no 1.
    keep(bid, report.replay());
    // The report is what the screen plays and the record is what it is measured against. Each
    // fault is a failure of its own, so one run shows them all.
    for (const std::string& fault : live.replayFaults(report, report.replay(), kStep)) {
      ADD_FAILURE() << fault;
    }
  }
}

// The measure names each way a replay can stray from its record: the screen
// is handed a report changed in one place and measured against the record
// the battle wrote.
TEST_F(ArenaRoundTrip, EachStrayFromTheRecordIsNamed) {
  LiveBattle::armTheKinds(env, scene);
  LiveArena::Challenge c;
  // Four tanks against two of the same level make a win, which the assertion on the result below
  // relies on.
  c.troops = troops({{SRB::kTank, 1, 4}});
  c.start.mutable_reply()->set_err_no(0);
  c.start.mutable_enemy_info()->set_enemy_id(kOpponent);
  troop(c.start.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 2);
  c.frameTime = kStep;
  LiveArena live(scene, frames, &server);
  const LiveArena::Outcome out = live.fight(c);
  ASSERT_TRUE(out.end.IsInitialized());
  // Nothing is kept for the responder under 500, as the report carries its record with it.
  const msg::arena_report record = LiveArena::reportOf(out.end, 500);
  ASSERT_EQ(record.result(), 1);
  // The unchanged report has to measure without a fault first; otherwise a fault found below might
  // not come from the change.
  EXPECT_TRUE(live.replayFaults(record, record.replay(), kStep).empty());
  // The first recorded death.
  auto firstDeath = [](msg::replay_info* r) -> msg::troop_send* {
    // Looks for a troop whose second action is a death, the first being its placing. The pointer
    // leads into the message passed in, so changing the unit changes that message; nullptr means
    // that no troop fits.
    for (msg::troop_send& t : *r->mutable_troops())
      if (t.action_list_size() > 1 && t.action_list(1).type() == 3) return &t;
    return nullptr;
  };
  struct Row {
    const char* what;
    std::function<void(msg::arena_report&)> change;
    const char* fault;
    bool ofRecord = false;  // the record measured against changes, not the report
    bool both = false;      // the report and the record measured against change alike
  };
  const Row rows[] = {
      {"a unit placed off its tile",
       [](msg::arena_report& r) {
         msg::entity_action* a = r.mutable_replay()->mutable_troops(0)->mutable_action_list(0);
         // Only the placing is moved, by two; the record it is measured against keeps the old
         // tile.
         a->set_posy(a->posy() + 2);
       },
       "off its recorded tile when built"},
      {"a unit under another entity id",
       [](msg::arena_report& r) { r.mutable_replay()->mutable_troops(0)->set_entity_id(77); },
       ": not made"},
      {"the end later than time_cost",
       [](msg::arena_report& r) {
         // The clock counts down, so a smaller time_cost is a later end: a record that ended at 90
         // would now be played on to 87.
         r.mutable_replay()->set_time_cost(r.replay().time_cost() - 3);
       },
       "ended at clock"},
      {"a recorded death left out",
       [&](msg::arena_report& r) {
         msg::troop_send* t = firstDeath(r.mutable_replay());
         ASSERT_NE(t, nullptr);
         // The death stands right after the placing, so where these are the two actions, removing
         // the last leaves a unit that is built and then lives to the end.
         t->mutable_action_list()->RemoveLast();
       },
       "alive at the end, recorded dead"},
      {"a death 20 s after the record's",
       [&](msg::arena_report& r) {
         // The record's death comes earlier than the one the replay plays.
         msg::troop_send* t = firstDeath(r.mutable_replay());
         ASSERT_NE(t, nullptr);
         // Raising the time moves the death earlier on a clock that counts down: 60 becomes 80.
         // The replay of the untouched report still kills the unit at 60, which is 20 seconds late
         // by the changed record.
         t->mutable_action_list(1)->set_time(t->action_list(1).time() + 20);
       },
       ": dead at clock", true},
      {"a unit of a kind the unit table does not know, in the record as in the report",
       [](msg::arena_report& r) { r.mutable_replay()->mutable_troops(0)->set_id(424242); },
       ": not made", false, true},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    // Each row changes a copy of its own, so the changes do not add up from row to row.
    msg::arena_report changed = record;
    row.change(changed);
    // Three pairings: a changed report against the true record by default, the true report against
    // a changed record for ofRecord, and the changed one on both sides for both. In the last the
    // two agree, so the fault has to come from the unit that could not be made.
    const std::vector<std::string> faults =
        row.both       ? live.replayFaults(changed, changed.replay(), kStep)
        : row.ofRecord ? live.replayFaults(record, changed.replay(), kStep)
                       : live.replayFaults(changed, record.replay(), kStep);
    bool named = false;
    // One change may cause several faults; it is enough that one of them contains the expected
    // text.
    for (const std::string& f : faults) named = named || f.find(row.fault) != std::string::npos;
    EXPECT_TRUE(named) << testing::PrintToString(faults);
  }
}

// ---- the devserver's arena record --------------------------------------------------

const char* const kScenarios = GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/";
// The devserver's player: the uid its first login gets.
constexpr int kDevPlayer = 10001;
// The last test also looks for this number as text in the devserver's output, so the two have to
// change together.
constexpr int kDevBid = 301;

// The sample resources' kinds, soldiers, bosses and weapons, which the game
// reads against the devserver, in front of the test tables.
void useTheShippedTables(testsupport::EngineEnvironment& env, engine::Scene* scene) {
  // All four files are written before the first object is created anew, so no table is read while
  // another is still the test's own.
  for (const char* name :
       {"entity.xml", "t_dict_soldiers.xml", "t_dict_hero_new.xml", "weapon.xml"}) {
    std::ifstream in(std::string(GAME_RESOURCE_DIR "/config/") + name, std::ios::binary);
    ASSERT_TRUE(in) << GAME_RESOURCE_DIR "/config/" << name;
    std::ostringstream body;
    body << in.rdbuf();
    env.writable().write(std::string("config/") + name, body.str());
  }
  // For each table the old object leaves the scene before its successor is created, so the getter
  // is not left with two to choose from.
  if (CUnitConfig* old = CUnitConfig::getUnitConfig()) old->removeFromParent();
  if (CUnitConfig* units = CUnitConfig::create()) scene->addChild(units);
  if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
  if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  if (CWeaponConfig* old = CWeaponConfig::getWeaponConfig()) old->removeFromParent();
  if (CWeaponConfig* weapons = CWeaponConfig::create()) scene->addChild(weapons);
  if (CBossData* old = CBossData::getBossData()) old->removeFromParent();
  if (CBossData* bosses = CBossData::create()) scene->addChild(bosses);
}

// The start of the challenge the default scenario answers 82 with.
msg::start_arena_attack_reply defaultChallenge() {
  msg::start_arena_attack_reply start;
  // The shared answers the default scenario includes.
  std::ifstream in(std::string(kScenarios) + "base_answers.txt");
  std::ostringstream whole;
  whole << in.rdbuf();
  const std::string scenario = whole.str();
  // The text ends with the opening brace, so that brace is at the match plus the length less one:
  // these 39 characters found at 100 put it at 138.
  const std::string line = "reply 82 msg.start_arena_attack_reply {";
  const size_t at = scenario.find(line);
  EXPECT_NE(at, std::string::npos) << "no 82 reply in base_answers.txt";
  // A function that returns a value cannot use a fatal assertion, so the failure is noted above
  // and an empty start goes back to the caller.
  if (at == std::string::npos) return start;
  const size_t open = at + line.size() - 1;
  // Nested messages raise the depth and the brace that brings it back to 0 closes the reply: \"{ a
  // { b } }\" goes 1, 2, 1, 0. Braces inside quoted text are counted as well, so they must be
  // balanced.
  int depth = 0;
  size_t close = open;
  for (; close < scenario.size(); ++close) {
    if (scenario[close] == '{') ++depth;
    if (scenario[close] == '}' && --depth == 0) break;
  }
  // The outer braces are cut off, because the text format expects the fields of the top message
  // without them.
  EXPECT_TRUE(google::protobuf::TextFormat::ParseFromString(
      scenario.substr(open + 1, close - open - 1), &start));
  return start;
}

// The devserver's arena record is written by this round trip: run
//   tests_battlescreens --gtest_also_run_disabled_tests
//     --gtest_filter=ArenaRoundTrip.DISABLED_WriteTheDevserverArenaReplays
// after a change of the arena battle, its tables or the default scenario's
// challenge that the playback test below reports, and commit
// tools/devserver/scenarios/arena_replays.txt.
TEST_F(ArenaRoundTrip, DISABLED_WriteTheDevserverArenaReplays) {
  useTheShippedTables(env, scene);
  // Replaces the identity the fixture set, before the fight, so that the player's units are
  // recorded under the devserver's uid.
  IPublicData::setSessionIdentity(kDevPlayer, "s");
  LiveArena::Challenge c;
  c.start = defaultChallenge();
  // An empty challenge has to stop the run here, well before the scenario file is opened and
  // emptied.
  ASSERT_GT(c.start.troops_size(), 0);
  // The deployment screen's quick start sends every troop of the start.
  c.troops = c.start.troops();
  c.bosses = c.start.bosses();
  // The same frame time that the devserver playback test measures with.
  c.frameTime = kFrame;
  LiveArena live(scene, frames, &server);
  const LiveArena::Outcome out = live.fight(c);
  ASSERT_TRUE(out.end.IsInitialized());
  ASSERT_GE(out.end.replay().troops_size(), 1);
  msg::arena_report report = LiveArena::reportOf(out.end, kDevBid);
  report.set_enemy_name(c.start.enemy_info().enemy_name());
  report.set_pos_prev(12);
  report.set_pos_after(out.end.result() != 0 ? 10 : 12);
  // A constant, so writing the file again after an unchanged battle gives the same text.
  report.set_time(1700000400);
  msg::get_battle_replay_reply fetched;
  fetched.mutable_reply()->set_err_no(0);
  *fetched.mutable_replay() = report.replay();
  // The record has gone into the 59 answer by now, so the report can be emptied. The playback test
  // expects it with a time_cost of 0 and no troops.
  report.mutable_replay()->Clear();
  report.mutable_replay()->set_time_cost(0);
  msg::get_arena_report_reply reports;
  reports.mutable_reply()->set_err_no(0);
  *reports.add_reports() = report;
  // Opening truncates the old file, so it comes after the battle and its assertions: a failed
  // fight leaves the previous record as it was.
  std::ofstream file(std::string(kScenarios) + "arena_replays.txt",
                     std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(file) << kScenarios << "arena_replays.txt";
  file << "# The arena record: written by the arena round trip of the battle screen tests\n"
          "# (ArenaRoundTrip.DISABLED_WriteTheDevserverArenaReplays), not by hand: the\n"
          "# challenge of the default scenario's 82 reply fought on the arena battle\n"
          "# screen by the devserver's player.\n\n"
          "# 85 arena reports: that challenge, without its record (asked for by 59)\n"
          "request 85 msg.get_arena_report_send\n"
          "reply 85 msg.get_arena_report_reply {\n"
       << LiveBattle::dump(reports)
       << "}\n\n# 59 the record of an arena report (type 1)\n"
          "reply 59 when type=1 msg.get_battle_replay_reply {\n"
       << LiveBattle::dump(fetched) << "}\n";
  std::cout << "result " << out.end.result() << ", time_cost " << fetched.replay().time_cost()
            << ", " << deathsIn(fetched.replay()) << " deaths\n";
}

// The same arena screens with a devserver process in place of the loopback server. It is declared
// after the kit, so it is stopped before the kit goes.
class ArenaDevserver : public ArenaTest {
 public:
  testsupport::SessionTestKit kit;
  testsupport::DevServerProcess dev;
};

// Asks the devserver for the report and its record, compares the record with the challenge now in
// the scenario, and then lets the screen fetch and play it. A stale arena_replays.txt shows up in
// the counts or in the playback.
TEST_F(ArenaDevserver, TheArenaRecordPlaysBackToItsRecordedEnd) {
  ASSERT_TRUE(dev.running()) << dev.output();
  useTheShippedTables(env, scene);
  IPublicData::setSessionIdentity(kDevPlayer, "s");
  testsupport::RecordingReceiver receiver;
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", dev.gamePort()));
  auto ask = [&](int cmd, const google::protobuf::MessageLite& request) {
    return receiver.ask(cmd, request, [&] { return dev.output(); });
  };

  auto list = baserequests::WithIdentity<msg::get_arena_report_send>();
  list.set_noreplay(1);
  msg::get_arena_report_reply reports;
  ASSERT_TRUE(reports.ParseFromString(ask(85, list)));
  ASSERT_EQ(reports.reports_size(), 1);
  const msg::arena_report& report = reports.reports(0);
  EXPECT_EQ(report.type(), 1);
  EXPECT_EQ(report.bid(), kDevBid);
  EXPECT_EQ(report.replay().time_cost(), 0) << "the record comes by 59";
  EXPECT_EQ(report.replay().troops_size(), 0);
  auto fetch = baserequests::WithIdentity<msg::get_battle_replay_send>();
  // The scenario's 59 reply is bound to type=1, so the request has to carry it.
  fetch.set_type(1);
  fetch.set_nid(report.bid());
  msg::get_battle_replay_reply fetched;
  ASSERT_TRUE(fetched.ParseFromString(ask(59, fetch)));
  ASSERT_EQ(fetched.reply().err_no(), 0);
  ASSERT_GT(fetched.replay().troops_size(), 0);
  // The record is the arena battle's: it holds the challenge of the 82 reply.
  const msg::start_arena_attack_reply start = defaultChallenge();
  int own = 0, opponent = 0;
  for (const msg::troop_send& t : fetched.replay().troops()) {
    own += t.uid() == kDevPlayer;
    opponent += t.uid() == start.enemy_info().enemy_id();
  }
  // The challenge lists troops with a number, the record one entry for each unit: rows of 3 and 2
  // must appear as 5 entries.
  int deployed = 0, defending = 0;
  for (const msg::troop_info& t : start.troops()) deployed += t.num();
  for (const msg::troop_info& t : start.enemy_info().troops()) defending += t.num();
  EXPECT_EQ(own, deployed);
  EXPECT_EQ(opponent, defending);

  // Counts the 59 requests in the devserver's output so far; each search starts one character past
  // the last match.
  auto asked = [&] {
    const std::string out = dev.output();
    size_t n = 0;
    const std::string request = "<- 59 msg.get_battle_replay_send";
    for (size_t at = out.find(request); at != std::string::npos; at = out.find(request, at + 1))
      ++n;
    return n;
  };
  // The test's own 59, then the replay's.
  LiveArena live(scene, frames, nullptr);
  // The report's own replay is empty, so the measure uses the record fetched above while the
  // screen has to get its own.
  for (const std::string& fault : live.replayFaults(report, fetched.replay(), kFrame)) {
    ADD_FAILURE() << fault;
  }
  // The output comes from another process and may lag behind the playback, so the count is polled
  // until it is exactly two.
  EXPECT_TRUE(testsupport::pumpUntil([&] { return asked() == 2; })) << dev.output();
  const std::string served = dev.output();
  // The last request is the replay's, so searching from there on cannot be satisfied by the id in
  // the test's own request.
  const size_t last = served.rfind("<- 59 msg.get_battle_replay_send");
  ASSERT_NE(last, std::string::npos) << served;
  EXPECT_NE(served.find("type: 1 nID: 301", last), std::string::npos) << served;
  ComService::StopComm();
}

}  // namespace
}  // namespace battlescreens
