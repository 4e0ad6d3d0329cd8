// The live half of the replay round trip: a headless scenario fought on the
// real raid screen, its end record as the test game server got it. The
// record is pinned, the same when fought twice, and fit for playback.

#include <gtest/gtest.h>

#include <google/protobuf/text_format.h>

#include <fstream>
#include <functional>
#include <iostream>
#include <sstream>

#include "BattleScreenKit.h"
#include "battlesim/EntityAction.h"
#include "session/ComService.h"
#include "support/DevServerProcess.h"
#include "support/GameTestServer.h"
#include "support/LiveBattle.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using testsupport::HeadlessBattle;
using testsupport::LiveBattle;

class LiveRoundTrip : public BattleScreenTest {
 public:
  LiveRoundTrip() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  static HeadlessBattle::Scenario scenario() {
    HeadlessBattle::Scenario s;
    s.frameTime = 0.05f;
    HeadlessBattle::Unit b;
    b.tile = Vec2(12, 12);
    s.buildings.push_back(b);
    b.tile = Vec2(16, 12);
    s.buildings.push_back(b);
    HeadlessBattle::Unit t;
    t.tile = Vec2(14, 16);
    s.turrets.push_back(t);
    s.walls = {Vec2(10, 15), Vec2(11, 15)};
    for (const Vec2& tile : {Vec2(5, 5), Vec2(5, 7), Vec2(7, 5), Vec2(6, 6)}) {
      HeadlessBattle::Unit u;
      u.tile = tile;
      s.wave.push_back(u);
    }
    return s;
  }
  static std::string golden() {
    std::ifstream in(GAME_FIXTURE_DIR "/battlescreens/live_round_trip.txt");
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  testsupport::SessionTestKit kit;
  testsupport::GameTestServer server;
};

TEST_F(LiveRoundTrip, EndRecordIsPinnedRepeatableAndFitForPlayback) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  LiveBattle live(scene, frames, touch, server);
  const msg::battle_end_info first = live.fight(scenario(), kDefender);
  ASSERT_TRUE(first.IsInitialized());
  EXPECT_EQ(first.def_user().uid(), kDefender);
  EXPECT_EQ(first.replay().troops_size(), 4);
  for (const std::string& fault : LiveBattle::playbackFaults(first, live.startRecord())) {
    ADD_FAILURE() << fault;
  }
  const std::string pinned = golden();
  ASSERT_FALSE(pinned.empty()) << "missing " GAME_FIXTURE_DIR "/battlescreens/live_round_trip.txt";
  EXPECT_EQ(LiveBattle::dump(first), pinned);

  // The screen adds no randomness of its own.
  CEntity::clearEntityID();
  const msg::battle_end_info second = live.fight(scenario(), kDefender);
  EXPECT_EQ(LiveBattle::dump(second), LiveBattle::dump(first));
}

TEST_F(LiveRoundTrip, EveryRecordPlaysBackThroughTheReplayScreenToItsRecordedEnd) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  struct Row {
    const char* what;
    bool armed;
    msg::battle_start_info start;
    std::vector<Vec2> wave;
    float liveSpeed;
    float replaySpeed;
    bool armForReplay = false;  // the kinds change between the battle and its replay
    int turret = 0;             // the turret's attack (0: it does no harm)
    // What makes the row the case it names.
    std::function<void(const msg::battle_end_info&)> check = nullptr;
    // Played through the legion-battle replay, which has no seed: every
    // death at its recorded time at the latest, the recorded end.
    bool legionReplay = false;
  };
  const HeadlessBattle::Scenario pinned = scenario();
  const msg::battle_start_info plain = LiveBattle::startRecordOf(pinned, kDefender);
  // Four stores of 300 HP: one tank destroys two of them in the 180 s.
  msg::battle_start_info sturdy;
  {
    StartRecordBuilder b;
    b.defender(kDefender)
        .store(5001, 3, 12, 12, 40, 20, 0)
        .store(5002, 3, 16, 12, 40, 20, 0)
        .store(5003, 3, 20, 16, 40, 20, 0)
        .store(5004, 3, 12, 20, 40, 20, 0)
        .building(5005, StartRecordBuilder::kTurret, 3, 14, 16)
        .wall(5006, 10, 15)
        .wall(5007, 11, 15)
        .troop(StartRecordBuilder::kTank, 1, 1);
    sturdy = b.build();
  }
  auto airOf = [&](int num) {
    msg::battle_start_info start = plain;
    StartRecordBuilder air;
    air.troop(StartRecordBuilder::kAir, 1, num);
    *start.mutable_atk_troops() = air.build().atk_troops();
    return start;
  };
  // Close in on the base, so that the fight ends before the timer.
  const std::vector<Vec2> near = {Vec2(10, 10), Vec2(11, 10), Vec2(18, 12), Vec2(14, 19)};
  msg::battle_start_info support = LiveBattle::startRecordOf(pinned, 10150);
  {
    StartRecordBuilder extra;
    extra.defSupport(StartRecordBuilder::kTank, 1, 2)
        .boss(StartRecordBuilder::kBoss, 1, 0, 10150, StartRecordBuilder::kStore, 7, 1);
    support.mutable_def_support()->CopyFrom(extra.build().def_support());
    support.mutable_bosses()->CopyFrom(extra.build().bosses());
  }
  msg::battle_start_info generals = plain;
  {
    StartRecordBuilder extra;
    extra.attackGeneral(31, 40, 10, 20).defGeneral(32, 10, 30, 0);
    generals.mutable_attack_general()->CopyFrom(extra.build().attack_general());
    generals.mutable_def_general()->CopyFrom(extra.build().def_general());
  }
  const Row rows[] = {
      {"cut by the timer (time_cost 0) with two of four stores destroyed", true, sturdy,
       {Vec2(18, 12)}, 1, 1, false, 0,
       [](const msg::battle_end_info& end) {
         EXPECT_EQ(end.replay().time_cost(), 0);
         EXPECT_GT(end.percent(), 0);
         EXPECT_LT(end.percent(), 100);
       }},
      {"a partial raid: both air units shot down before the base fell", true, airOf(2),
       {Vec2(18, 12), Vec2(10, 10)}, 1, 1, false, 40,
       [](const msg::battle_end_info& end) {
         EXPECT_GT(end.replay().time_cost(), 0) << "ended by its troops, not the timer";
         EXPECT_GT(end.percent(), 0);
         EXPECT_LT(end.percent(), 100);
         for (const msg::troop_send& t : end.replay().troops()) {
           EXPECT_EQ(t.id(), StartRecordBuilder::kAir);
           EXPECT_EQ(t.action_list_size(), 2) << "placed and shot down";
         }
       }},
      {"air units: the base destroyed, one shot down on the way", true, airOf(4), near, 1, 1,
       false, 30,
       [](const msg::battle_end_info& end) {
         EXPECT_EQ(end.percent(), 100);
         int down = 0;
         for (const msg::troop_send& t : end.replay().troops()) {
           EXPECT_EQ(t.id(), StartRecordBuilder::kAir);
           down += t.action_list_size() > 1;
         }
         EXPECT_GT(down, 0);
       }},
      {"armed: the base destroyed before the timer", true, plain, near, 1, 1},
      {"defender support and a defender boss with a skill", true, support, near, 1, 1},
      {"live at speed 2, replayed at 4", true, plain, near, 2, 4},
      {"generals on both sides", true, generals, near, 1, 1},
      {"fought unarmed, replayed armed: the drift destroys nothing", false, plain, near, 1, 1,
       true},
      {"a legion battle through its own replay at speed 2", true,
       LiveBattle::startRecordOf(pinned, 170), {Vec2(14, 19), Vec2(11, 10)}, 1, 2, false, 30,
       nullptr, true},
  };
  LiveBattle live(scene, frames, touch, server);
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    if (row.armed) {
      LiveBattle::armTheKinds(env, scene);
    } else {
      LiveBattle::disarmTheKinds(env, scene);
    }
    LiveBattle::armTheTurret(env, scene, row.turret);
    CEntity::clearEntityID();
    const msg::battle_end_info end = live.fight(row.start, row.wave, 0.05f, row.liveSpeed);
    ASSERT_TRUE(end.IsInitialized());
    if (row.check) row.check(end);
    for (const std::string& fault : LiveBattle::playbackFaults(end, live.startRecord())) {
      ADD_FAILURE() << fault;
    }
    if (row.armForReplay) LiveBattle::armTheKinds(env, scene);
    // At any speed the raid replay fights the battle's own battle, in the
    // same steps; the legion replay has no seed.
    LiveBattle::Replay how;
    how.frames.speed = row.replaySpeed;
    how.sameBattle = !row.armForReplay && !row.legionReplay;
    how.lateBy = row.armForReplay;
    how.legion = row.legionReplay;
    for (const std::string& fault : live.replayFaults(end, how)) ADD_FAILURE() << fault;
    if (row.armed) {
      int deaths = 0;
      for (const auto* list : {&end.replay().troops(), &end.replay().bosses()}) {
        for (const msg::troop_send& t : *list) {
          for (const msg::entity_action& a : t.action_list()) deaths += a.type() == 3;
        }
      }
      for (const msg::build_send& b : end.replay().builds()) {
        for (const msg::entity_action& a : b.action_list()) deaths += a.type() == 3;
      }
      EXPECT_GT(deaths, 0) << "the record has deaths to replay";
      std::cout << row.what << ": " << deaths << " deaths, time_cost "
                << end.replay().time_cost() << ", stars " << end.star() << ", percent "
                << end.percent() << "\n";
    }
  }
}

// Air raids that every troop's death ended, the units shot down by the
// turret: the replay fights the same battle, so every death comes in the
// frame the battle recorded it in, on the battle's frame time, be it one
// tick a frame or one every three, and however long the deployment took
// (an idle turret turns after 10 s).
TEST_F(LiveRoundTrip, AirRaidsEndedByTheirTroopsReplayEveryDeathInItsFrame) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  struct Row {
    std::vector<Vec2> wave;
    int turret;
    float frameTime;
    float deployWait = 0;  // seconds of deployment before the first troop
  };
  const float sixtieth = 1.0f / 60;
  const Row rows[] = {
      {{Vec2(10, 10)}, 40, 0.05f},
      {{Vec2(10, 10)}, 40, sixtieth},
      {{Vec2(18, 12), Vec2(10, 10)}, 40, 0.05f},
      {{Vec2(18, 12), Vec2(10, 10)}, 40, sixtieth},
      {{Vec2(18, 12)}, 40, 0.05f},
      {{Vec2(14, 19)}, 40, 0.05f},
      {{Vec2(10, 10)}, 20, 0.05f},
      {{Vec2(10, 10)}, 60, sixtieth},
      {{Vec2(10, 10)}, 40, 0.05f, 12},
      {{Vec2(18, 12), Vec2(10, 10)}, 40, sixtieth, 25},
  };
  LiveBattle::armTheKinds(env, scene);
  LiveBattle live(scene, frames, touch, server);
  for (const Row& row : rows) {
    SCOPED_TRACE(testing::Message() << row.wave.size() << " air, turret " << row.turret
                                    << ", frame " << row.frameTime << ", deployment "
                                    << row.deployWait << " s");
    msg::battle_start_info start = LiveBattle::startRecordOf(scenario(), kDefender);
    StartRecordBuilder air;
    air.troop(StartRecordBuilder::kAir, 1, static_cast<int>(row.wave.size()));
    *start.mutable_atk_troops() = air.build().atk_troops();
    LiveBattle::armTheTurret(env, scene, row.turret);
    CEntity::clearEntityID();
    const msg::battle_end_info end = live.fight(start, row.wave, row.frameTime, 1, row.deployWait);
    ASSERT_TRUE(end.IsInitialized());
    EXPECT_GT(end.replay().time_cost(), 0) << "ended before the timer";
    EXPECT_LT(end.percent(), 100) << "ended by its troops, not by the base";
    ASSERT_EQ(end.replay().troops_size(), static_cast<int>(row.wave.size()));
    for (const msg::troop_send& t : end.replay().troops()) {
      ASSERT_EQ(t.action_list_size(), 2) << "placed and shot down";
      EXPECT_EQ(t.action_list(1).type(), ACTION_DEAD);
    }
    for (const std::string& fault : LiveBattle::playbackFaults(end, live.startRecord())) {
      ADD_FAILURE() << fault;
    }
    CEntity::clearEntityID();
    for (const std::string& fault : live.replayFaults(end, row.frameTime, 1)) ADD_FAILURE() << fault;
  }
}

// One clock for every battle: the same drops at the same battle times give
// the same record at every play speed and on any frames, and the record
// replays with every death in the frame that ran its step, on any frames at
// any speed. The frames of a row come in rounds of 0.2 s (one frame of
// 0.05 s, twelve of 1/60 s, four uneven ones), the drops 0.8 s of battle
// time apart: a whole number of rounds at every speed.
TEST_F(LiveRoundTrip, TheSameDropsGiveTheSameRecordAtEverySpeedOnAnyFramesAndReplayInStep) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  LiveBattle::armTheKinds(env, scene);
  LiveBattle::armTheTurret(env, scene, 30);
  const std::vector<std::pair<const char*, std::vector<float>>> frameKinds = {
      {"0.05 s frames", {0.05f}},
      {"1/60 s frames", {1.0f / 60}},
      {"uneven frames", {0.02f, 0.07f, 0.03f, 0.08f}},
  };
  const float speeds[] = {1, 2, 4};
  struct Row {
    std::string what;
    LiveBattle::Frames frames;
  };
  std::vector<Row> rows;
  for (float speed : speeds) {
    for (const auto& [name, times] : frameKinds) {
      Row row;
      row.what = std::string(name) + " at speed " + std::to_string(static_cast<int>(speed));
      row.frames.times = times;
      row.frames.speed = speed;
      rows.push_back(row);
    }
  }
  const std::vector<Vec2> near = {Vec2(10, 10), Vec2(11, 10), Vec2(18, 12), Vec2(14, 19)};
  LiveBattle::Drops drops;
  drops.after = {0.8f, 1.6f, 3.2f};
  // Air units, some of them shot down by the turret on the way.
  msg::battle_start_info start = LiveBattle::startRecordOf(scenario(), kDefender);
  StartRecordBuilder air;
  air.troop(StartRecordBuilder::kAir, 1, 4);
  *start.mutable_atk_troops() = air.build().atk_troops();
  LiveBattle live(scene, frames, touch, server);
  std::string first;
  std::vector<msg::battle_end_info> records;
  for (const Row& row : rows) {
    SCOPED_TRACE("fought on " + row.what);
    CEntity::clearEntityID();
    const msg::battle_end_info end = live.fight(start, near, row.frames, drops);
    ASSERT_TRUE(end.IsInitialized());
    for (const std::string& fault : LiveBattle::playbackFaults(end, live.startRecord())) {
      ADD_FAILURE() << fault;
    }
    if (first.empty()) {
      first = LiveBattle::dump(end);
      int deaths = 0;
      for (const msg::troop_send& t : end.replay().troops()) {
        for (const msg::entity_action& a : t.action_list()) deaths += a.type() == ACTION_DEAD;
      }
      EXPECT_GT(deaths, 0) << "the turret shoots troops down";
      EXPECT_GT(end.percent(), 0);
      EXPECT_EQ(end.replay().troops_size(), 4);
    } else {
      // The same dead at the same clocks, the same percent and stars.
      EXPECT_EQ(LiveBattle::dump(end), first);
    }
    records.push_back(end);
  }
  // Each record played on other frames at another speed than it was fought.
  for (size_t i = 0; i < records.size(); ++i) {
    const Row& on = rows[(i + 4) % rows.size()];
    SCOPED_TRACE("fought on " + rows[i].what + ", replayed on " + on.what);
    LiveBattle::Replay how;
    how.frames = on.frames;
    CEntity::clearEntityID();
    for (const std::string& fault : live.replayFaults(records[i], how)) ADD_FAILURE() << fault;
  }
}

// The measure names each way a replay can stray from its record: a record
// the raid screen wrote, changed in one place, played and measured.
TEST_F(LiveRoundTrip, EachStrayFromTheRecordIsNamed) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  LiveBattle::armTheKinds(env, scene);
  LiveBattle live(scene, frames, touch, server);
  const std::vector<Vec2> near = {Vec2(10, 10), Vec2(11, 10), Vec2(18, 12), Vec2(14, 19)};
  CEntity::clearEntityID();
  const msg::battle_end_info end =
      live.fight(LiveBattle::startRecordOf(scenario(), kDefender), near, 0.05f);
  ASSERT_TRUE(end.IsInitialized());
  CEntity::clearEntityID();
  ASSERT_TRUE(live.replayFaults(end, 0.05f, 1).empty());
  struct Row {
    const char* what;
    std::function<void(msg::replay_info&)> change;
    const char* fault;
  };
  const Row rows[] = {
      {"a wall recorded standing, off the map",
       [](msg::replay_info& r) {
         for (msg::build_send& b : *r.mutable_builds()) {
           if (b.build().type() != StartRecordBuilder::kWall || b.action_list_size() > 0) continue;
           b.mutable_build()->set_posx(500);
           return;
         }
         ADD_FAILURE() << "no standing wall in the record";
       },
       ": recorded alive, never made"},
      {"a troop of a kind the unit table does not know",
       [](msg::replay_info& r) { r.mutable_troops(0)->set_id(424242); }, ": never made"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    msg::battle_end_info changed = end;
    row.change(*changed.mutable_replay());
    CEntity::clearEntityID();
    const std::vector<std::string> faults = live.replayFaults(changed, 0.05f, 1);
    bool named = false;
    for (const std::string& f : faults) named = named || f.find(row.fault) != std::string::npos;
    EXPECT_TRUE(named) << testing::PrintToString(faults);
  }
}

// The three records the devserver serves, fought on the raid screen: the
// attack report's whole record (55), the defence report's record (answered
// by 59 type 0, the report of 55 carries none) and a legion-battle record
// (158). The raid screen writes the end record of every attack screen.
struct DevserverRecords {
  msg::battle_end_info attack, defence, legion;
};

DevserverRecords fightTheDevserverRecords(LiveRoundTrip& t, LiveBattle& live) {
  LiveBattle::armTheKinds(t.env, t.scene);
  const HeadlessBattle::Scenario pinned = LiveRoundTrip::scenario();
  const std::vector<Vec2> near = {Vec2(10, 10), Vec2(11, 10), Vec2(18, 12), Vec2(14, 19)};
  DevserverRecords r;
  CEntity::clearEntityID();
  r.attack = live.fight(LiveBattle::startRecordOf(pinned, BattleScreenTest::kDefender), near, 0.05f);
  msg::battle_start_info generals = LiveBattle::startRecordOf(pinned, 160);
  StartRecordBuilder extra;
  extra.attackGeneral(31, 40, 10, 20).defGeneral(32, 10, 30, 0);
  generals.mutable_attack_general()->CopyFrom(extra.build().attack_general());
  generals.mutable_def_general()->CopyFrom(extra.build().def_general());
  CEntity::clearEntityID();
  r.defence = live.fight(generals, {Vec2(18, 12), Vec2(10, 10)}, 0.05f, 2);
  CEntity::clearEntityID();
  r.legion = live.fight(LiveBattle::startRecordOf(pinned, 170), {Vec2(14, 19), Vec2(11, 10)}, 0.05f);
  return r;
}

const char* const kDevserverReplays = GAME_FIXTURE_DIR "/../../tools/devserver/scenarios/replays.txt";
const char* const kReplaySeeds = GAME_FIXTURE_DIR "/../../fuzz/corpus/replay_record/";

std::string text(const google::protobuf::Message& m) {
  std::string out;
  google::protobuf::TextFormat::PrintToString(m, &out);
  return out;
}

// The devserver's replay records are written by this round trip: run
//   tests_battlescreens --gtest_also_run_disabled_tests
//     --gtest_filter=LiveRoundTrip.DISABLED_WriteTheDevserverReplays
// after a change of the attack screens or the simulation that the replay
// test below reports, and commit tools/devserver/scenarios/replays.txt and
// the fuzz seeds in fuzz/corpus/replay_record/.
TEST_F(LiveRoundTrip, DISABLED_WriteTheDevserverReplays) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  LiveBattle live(scene, frames, touch, server);
  const DevserverRecords r = fightTheDevserverRecords(*this, live);
  msg::end_attack_reward reward;
  reward.mutable_resource()->set_gold(40);
  reward.mutable_resource()->set_steel(20);
  msg::offline_battle_report_reply reports;
  reports.mutable_reply()->set_err_no(0);
  msg::battle_report_info* defence = reports.add_report_list();
  defence->set_id(11);
  defence->set_type(0);
  defence->set_time(2000000000);
  // The chat panel's defence row shows a revenge button and the units
  // gathered by kind: the raider's troops come as two rows of one kind (the
  // same count in all).
  defence->set_revenge(1);
  *defence->mutable_info() = r.defence;
  defence->mutable_info()->clear_replay();
  auto* troops = defence->mutable_info()->mutable_troop_unit();
  if (troops->size() == 1 && troops->Get(0).num() > 1) {
    msg::troop_info second = troops->Get(0);
    second.set_lv(troops->Get(0).lv() + 1);
    second.set_num(1);
    troops->Mutable(0)->set_num(troops->Get(0).num() - 1);
    *troops->Add() = second;
  }
  *defence->mutable_reward() = reward;
  msg::battle_report_info* attack = reports.add_report_list();
  attack->set_id(12);
  attack->set_type(1);
  attack->set_time(1700000300);
  attack->set_revenge(0);
  *attack->mutable_info() = r.attack;
  *attack->mutable_reward() = reward;
  msg::get_battle_replay_reply fetched;
  fetched.mutable_reply()->set_err_no(0);
  *fetched.mutable_replay() = r.defence.replay();
  msg::get_playback_info_reply legion;
  legion.mutable_reply()->set_err_no(0);
  legion.mutable_report_info()->set_id(3);
  legion.mutable_report_info()->set_type(1);
  legion.mutable_report_info()->set_time(1700000400);
  *legion.mutable_report_info()->mutable_info() = r.legion;
  legion.mutable_report_info()->mutable_info()->clear_replay();
  *legion.mutable_report_info()->mutable_reward() = reward;
  *legion.mutable_replay() = r.legion.replay();
  // The same records seed the replay's fuzz target.
  for (const auto& [name, record] :
       {std::pair{"attack", &attack->info()}, {"defence", &r.defence}, {"legion", &r.legion}}) {
    std::ofstream seed(std::string(kReplaySeeds) + name + ".bin", std::ios::binary | std::ios::trunc);
    ASSERT_TRUE(seed) << kReplaySeeds << name;
    seed << record->SerializeAsString();
  }
  std::ofstream out(kDevserverReplays, std::ios::binary | std::ios::trunc);
  ASSERT_TRUE(out) << kDevserverReplays;
  out << "# The replay records: written by the replay round trip of the battle screen tests\n"
         "# (LiveRoundTrip.DISABLED_WriteTheDevserverReplays), not by hand.\n\n"
         "# 55 battle reports kept while away: one defence (far in the future, so it is\n"
         "# always newer than the stored offline time) without its record, and one\n"
         "# attack with its whole record\n"
         "request 55 msg.offline_battle_report_send\n"
         "reply 55 msg.offline_battle_report_reply {\n"
      << text(reports)
      << "}\n\n# 59 the record of a battle report (type 0), the defence report's\n"
         "request 59 msg.get_battle_replay_send\n"
         "reply 59 when type=0 msg.get_battle_replay_reply {\n"
      << text(fetched)
      << "}\n\n# 143 a legion battle's attack reports: none (the legion demo has its own).\n"
         "request 143 msg.get_rb_attack_report_send\n"
         "reply 143 msg.get_rb_attack_report_reply { reply { err_no: 0 } }\n"
         "\n# 158 a legion-battle attack's report with its record\n"
         "request 158 msg.get_playback_info_send\n"
         "reply 158 msg.get_playback_info_reply {\n"
      << text(legion) << "}\n";
}

TEST_F(LiveRoundTrip, TheDevserverRecordsPlayBackToTheirRecordedEnd) {
  testsupport::DevServerProcess dev;
  ASSERT_TRUE(dev.running()) << dev.output();
  LiveBattle::armTheKinds(env, scene);
  testsupport::RecordingReceiver receiver;
  ComService* service = ComService::ShareComService();
  ASSERT_TRUE(service->StartComm("127.0.0.1", dev.gamePort()));
  auto ask = [&](int cmd, const google::protobuf::MessageLite& request) {
    return receiver.ask(cmd, request, [&] { return dev.output(); });
  };

  msg::offline_battle_report_reply reports;
  ASSERT_TRUE(reports.ParseFromString(
      ask(55, baserequests::WithIdentity<msg::offline_battle_report_send>())));
  ASSERT_EQ(reports.report_list_size(), 2);
  const msg::battle_report_info& defence = reports.report_list(0);
  const msg::battle_report_info& attack = reports.report_list(1);
  EXPECT_EQ(defence.id(), 11);
  EXPECT_FALSE(defence.info().has_replay()) << "the defence record comes by 59";
  EXPECT_EQ(attack.id(), 12);
  ASSERT_TRUE(attack.info().has_replay());
  auto fetch = baserequests::WithIdentity<msg::get_battle_replay_send>();
  fetch.set_type(0);
  fetch.set_nid(11);
  msg::get_battle_replay_reply fetched;
  ASSERT_TRUE(fetched.ParseFromString(ask(59, fetch)));
  ASSERT_EQ(fetched.reply().err_no(), 0);
  auto playback = baserequests::WithIdentity<msg::get_playback_info_send>();
  playback.set_id(3);
  playback.set_target_uid(170);
  msg::get_playback_info_reply legion;
  ASSERT_TRUE(legion.ParseFromString(ask(158, playback)));
  ASSERT_EQ(legion.reply().err_no(), 0);

  msg::battle_end_info defenceRecord = defence.info();
  *defenceRecord.mutable_replay() = fetched.replay();
  msg::battle_end_info legionRecord = legion.report_info().info();
  *legionRecord.mutable_replay() = legion.replay();
  LiveBattle live(scene, frames, touch, server);
  struct Record {
    const char* what;
    const msg::battle_end_info* record;
    bool sameFrames;      // fought in the replay's steps
    bool legion = false;  // through the legion-battle replay, which has no seed
  };
  const Record records[] = {
      {"the attack report (55)", &attack.info(), true},
      {"the defence report (55, 59 type 0), fought at speed 2", &defenceRecord, true},
      {"the legion-battle report (158)", &legionRecord, true},
      {"the legion-battle report (158) on its own replay screen", &legionRecord, false, true}};
  for (const Record& r : records) {
    SCOPED_TRACE(r.what);
    CEntity::clearEntityID();
    LiveBattle::Replay how;
    how.sameBattle = r.sameFrames;
    how.lateBy = !r.sameFrames && !r.legion;
    how.legion = r.legion;
    for (const std::string& fault : live.replayFaults(*r.record, how)) ADD_FAILURE() << fault;
  }
  ComService::StopComm();
}

TEST(LiveBattleFaults, EachFaultOfARecordIsNamed) {
  msg::battle_start_info start;
  msg::build_info* b = start.add_builds();
  b->set_id(1);
  b->set_type(1);
  b->set_lv(1);
  b->set_posx(0);
  b->set_posy(0);
  msg::battle_end_info record;
  auto troop = [&](int entity, std::vector<std::pair<int, float>> steps, float x) {
    msg::troop_send* t = record.mutable_replay()->add_troops();
    t->set_uid(7);
    t->set_id(1001);
    t->set_lv(1);
    t->set_entity_id(entity);
    for (const auto& [type, time] : steps) {
      msg::entity_action* a = t->add_action_list();
      a->set_type(type);
      a->set_time(time);
      a->set_posx(x);
      a->set_posy(1);
    }
  };
  troop(1, {{0, 180}, {3, 100}}, 1);           // fine
  troop(1, {{0, 180}}, 1);                     // id used twice
  troop(2, {{0, 181}}, 1);                     // placed after 180
  troop(3, {{0, 170}}, 45);                    // off the map
  troop(4, {{3, 170}}, 1);                     // no placement first
  troop(5, {{0, 170}, {3, 100}, {3, 90}}, 1);  // died twice, a step after its death
  record.mutable_replay()->add_builds()->mutable_build()->CopyFrom(*b);
  msg::build_send* stray = record.mutable_replay()->add_builds();
  stray->mutable_build()->CopyFrom(*b);
  stray->mutable_build()->set_id(9);
  const std::vector<std::string> faults = LiveBattle::playbackFaults(record, start);
  const std::vector<std::string> want = {
      "troop 1: entity id used twice",      "troop 2: placed after 180",
      "troop 3: placed off the map",        "troop 4: does not start with its placement",
      "troop 5: a step after its death",    "troop 5: died twice",
      "building 9: not in the start record"};
  EXPECT_EQ(faults, want);
}

}  // namespace
}  // namespace battlescreens
