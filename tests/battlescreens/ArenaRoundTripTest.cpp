// The replay round trip of the arena: a challenge fought on the arena battle
// screen with a seeded generator against the loopback test game server, the
// end command (83) the server received made into an arena report, and that
// report played through the arena replay screen to its recorded end.

#include <gtest/gtest.h>

#include <iostream>
#include <map>
#include <mutex>

#include "ArenaKit.h"
#include "base/CBaseLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "session/CGameApp.h"
#include "session/ComService.h"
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

constexpr float kStep = 0.05f;

class ArenaRoundTrip : public ArenaTest {
 public:
  ArenaRoundTrip() {
    IPublicData::setSessionIdentity(kPlayer, "s");
    // Reply 59 brings the record kept for the battle id asked for.
    server.setResponder([this](const GameTestServer::Frame& f, GameTestServer& s) {
      if (f.cmd != 59) return;
      msg::get_battle_replay_send asked;
      msg::get_battle_replay_reply reply;
      reply.mutable_reply()->set_err_no(0);
      {
        std::lock_guard<std::mutex> lock(recordsMutex);
        if (!asked.ParseFromString(f.body) || records.count(asked.nid()) == 0) {
          reply.mutable_reply()->set_err_no(1);
        } else {
          *reply.mutable_replay() = records[asked.nid()];
        }
      }
      s.push(59, reply.SerializeAsString(), "REP");
    });
    EXPECT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    // The two armies stop eleven tiles apart: the kinds reach across them
    // with single shots, at every level the bosses and their copies come in.
    std::vector<SRB::Row> rows;
    for (int kind : {SRB::kTank, SRB::kAir, SRB::kBoss}) {
      for (int lv = 1; lv <= 10; ++lv) {
        rows.push_back({{"Fid", std::to_string(kind)},
                        {"Flevel", std::to_string(lv)},
                        {"Ftype", kind == SRB::kAir ? "1" : "0"},
                        {"Fpopulation", kind == SRB::kAir ? "2" : "1"},
                        {"Fblood", std::to_string(kind == SRB::kBoss ? 100 * lv : 100)},
                        {"Fground_attack", "5"},
                        {"Fair_attack", "5"},
                        {"Frange_of_fire", "400"},
                        {"Fdamage_type", "0"},
                        {"Fspeed_of_fire", "1"},
                        {"Fmove_speed", "1"}});
      }
    }
    env.writable().write("config/t_dict_soldiers.xml", SRB::dump(rows));
    if (CCorpsData* old = CCorpsData::getCorpsData()) old->removeFromParent();
    if (CCorpsData* corps = CCorpsData::create()) scene->addChild(corps);
  }
  ~ArenaRoundTrip() override {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
  }
  void keep(int bid, const msg::replay_info& record) {
    std::lock_guard<std::mutex> lock(recordsMutex);
    records[bid] = record;
  }
  static Troops troops(std::initializer_list<std::array<int, 3>> rows) {
    Troops out;
    for (const auto& r : rows) troop(&out, r[0], r[1], r[2]);
    return out;
  }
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
      bool dead = false;
      for (const msg::entity_action& a : t.action_list()) dead = dead || a.type() == 3;
      n += dead ? 0 : 1;
    }
  }
  return n;
}

TEST_F(ArenaRoundTrip, EveryArenaRecordPlaysBackToItsRecordedEnd) {
  writeGeneralSkills({{19, 1, 50}, {10, 1, 2}});
  struct Row {
    const char* what;
    bool armed;
    Troops own;
    Bosses ownBosses;
    std::function<void(msg::start_arena_attack_reply&)> opponent;
    float backgroundAt;
    // What makes the row the case it names.
    std::function<void(const LiveArena::Outcome&)> check;
  };
  Bosses copied;
  *copied.Add() = boss(SRB::kBoss, 10, kPlayer);
  const Row rows[] = {
      {"a win by wipe-out", true, troops({{SRB::kTank, 1, 5}}), Bosses(),
       [](msg::start_arena_attack_reply& s) {
         troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 2);
       },
       -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.end.result(), 1);
         EXPECT_GE(o.end.replay().time_cost(), 1);
         EXPECT_EQ(survivorsIn(o.end.replay(), kOpponent), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kPlayer), 0);
       }},
      {"a timeout loss, its record fetched by 59", false, troops({{SRB::kTank, 1, 2}}),
       Bosses(),
       [](msg::start_arena_attack_reply& s) {
         troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 2);
       },
       -1,
       [](const LiveArena::Outcome& o) {
         EXPECT_EQ(o.end.result(), 0);
         EXPECT_EQ(o.end.replay().time_cost(), 0);
         EXPECT_EQ(survivorsIn(o.end.replay(), kOpponent), 2);
         EXPECT_EQ(survivorsIn(o.end.replay(), kPlayer), 2);
       }},
      {"a background loss", true, troops({{SRB::kTank, 1, 3}}), Bosses(),
       [](msg::start_arena_attack_reply& s) {
         troop(s.mutable_enemy_info()->mutable_troops(), SRB::kTank, 1, 3);
       },
       100,
       [](const LiveArena::Outcome& o) {
         EXPECT_TRUE(o.backgrounded);
         EXPECT_EQ(o.end.result(), 0);
         EXPECT_EQ(o.end.replay().time_cost(), 99);
         EXPECT_GT(survivorsIn(o.end.replay(), kOpponent), 0);
         EXPECT_GT(survivorsIn(o.end.replay(), kPlayer), 0);
       }},
      {"skill-19 boss copies and silenced air units", true, troops({{SRB::kAir, 1, 3}}), copied,
       [](msg::start_arena_attack_reply& s) {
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
         EXPECT_EQ(levels[kPlayer], (std::vector<int>{10, 5}));
         EXPECT_EQ(levels[kOpponent], (std::vector<int>{4, 2}));
         EXPECT_GT(o.end.replay().gskills_size(), 0);
       }},
  };
  LiveArena live(scene, frames, &server);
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
    row.opponent(c.start);
    c.seed = 7;
    c.frameTime = kStep;
    c.backgroundAt = row.backgroundAt;
    c.toBackground = [this] { app.applicationDidEnterBackground(); };
    const LiveArena::Outcome out = live.fight(c);
    ASSERT_TRUE(out.end.IsInitialized());
    row.check(out);
    std::cout << row.what << ": result " << out.end.result() << ", time_cost "
              << out.end.replay().time_cost() << ", " << deathsIn(out.end.replay())
              << " deaths\n";
    const msg::arena_report report = LiveArena::reportOf(out.end, ++bid);
    keep(bid, report.replay());
    for (const std::string& fault : live.replayFaults(report, report.replay(), kStep)) {
      ADD_FAILURE() << fault;
    }
  }
}

}  // namespace
}  // namespace battlescreens
