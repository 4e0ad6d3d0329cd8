// The live half of the replay round trip: a headless scenario fought on the
// real raid screen, its end record as the test game server got it. The
// record is pinned, the same when fought twice, and fit for playback.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "BattleScreenKit.h"
#include "session/ComService.h"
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
