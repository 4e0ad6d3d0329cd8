// The home base's troop ticks, driven by the frame stepper (one frame of
// the tick's length fires each one-second timer once): production with its
// capacity wait, batches and the fresh production request, the upgrade,
// unlocking kinds at a barracks level, finishing a queue at once and the
// buildings' stored resources. Production replies go straight into the
// receiver; the requests are read back at the loopback server.
#include <climits>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "BaseKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CCorpsData.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "support/LogCapture.h"

namespace {

using basekit::BaseTest;
using basekit::kUid;

// Feeds replies into a paused home base and checks how the army data in IPublicData changes with
// each second of ticks. Queued rows describe queue entries, Produce turns them into a production
// reply, recv17 delivers it, and tick17 lets one second pass; both count the requests with command
// 17 that were sent meanwhile. Handling a production reply already runs one tick, so an entry
// queued at time 0 stands at 1 before the first tick17. The army data is static and so is cleared
// around each test and before each table case.
struct Queued {
  int id;
  int lv;
  int num;
  int time;
};

// The helpers and the two inherited functions are public because the table's lambdas reach them
// through a TroopTicks reference, where protected members would be out of reach.
class TroopTicks : public BaseTest {
 public:
  using BaseTest::recv;
  using BaseTest::sentBy;

 protected:
  // The troop table and the empty army data have to be in place before the base is made. The base
  // is then paused, so that its timers run only inside tick17.
  void SetUp() override {
    BaseTest::SetUp();
    addTable(CCorpsData::create());
    clearArmy();
    makeBase();
    base->pause();
  }
  void TearDown() override {
    clearArmy();
    BaseTest::TearDown();
  }
  // Besides the messages, the plain counters are reset too, as clearing the messages does not
  // touch them.
  static void clearArmy() {
    IPublicData::m_produce_info.Clear();
    IPublicData::m_corps_info.Clear();
    IPublicData::m_upgreade_info.Clear();
    IPublicData::m_nCurTroops = IPublicData::m_nTrainingTroops = IPublicData::m_nMaxTroops = 0;
    IPublicData::m_nlegionSupportTime = 0;
  }

 public:
  // A production reply with one queue per barrack (ids 501, 502, ...).
  static msg::army_produce_info_reply Produce(const std::vector<std::vector<Queued>>& barracks,
                                              int capacity) {
    msg::army_produce_info_reply r;
    r.mutable_reply()->set_err_no(0);
    r.set_max_troops(capacity);
    // Ids follow the order of the outer list, so the first queue belongs to building 501 and the
    // second to 502. An empty inner list gives a barrack without entries.
    int id = 501;
    for (const auto& queue : barracks) {
      msg::barrack_info* b = r.add_barracks();
      b->set_id(id++);
      for (const Queued& q : queue) {
        msg::produce_info* p = b->add_produces();
        p->set_id(q.id);
        p->set_lv(q.lv);
        p->set_build_num(q.num);
        p->set_build_time(q.time);
      }
    }
    return r;
  }
  // The 17s that one second of ticks sent.
  size_t tick17() {
    // The base is resumed for a single frame of 1.0 s and paused again at once, so a one-second
    // timer fires once per call and other frames stepped by a test do not advance it.
    size_t n = 0;
    for (const auto& f : sentBy([&] {
           base->resume();
           frames.step(1.0f);
           base->pause();
         }))
      n += f.cmd == 17;
    return n;
  }
  size_t recv17(const msg::army_produce_info_reply& r) {
    size_t n = 0;
    for (const auto& f : sentBy([&] { recv(17, r); })) n += f.cmd == 17;
    return n;
  }
  // Returns the number of the first row with this id whatever its level, or 0 if there is none, so
  // a kind that is absent and a row of 0 read alike.
  static int troops(int id) {
    for (const auto& t : IPublicData::m_produce_info.troops())
      if (t.id() == id) return t.num();
    return 0;
  }
  // Takes the position in the reply and not the building id: barrack(0) is building 501. The index
  // must be within the list.
  static const msg::barrack_info& barrack(int i) { return IPublicData::m_produce_info.barracks(i); }
};

// The fixture is passed in because the lambdas capture nothing.
struct Case {
  const char* name;
  std::function<void(TroopTicks&)> run;
};

// All cases run on one base. Each lambda first delivers the state it needs, and panels or layers
// it creates are removed at its end so that later ticks do not reach them.
TEST_F(TroopTicks, ProductionAndUpgradeTicks) {
  const std::vector<Case> cases = {
      {"produce time 3 finishes on the fourth tick, and 17 goes out once",
       [](TroopTicks& t) {
         // The reply's own run is the first tick.
         EXPECT_EQ(t.recv17(TroopTicks::Produce({{{20002, 1, 1, 0}}}, 100)), 0u);
         EXPECT_EQ(t.tick17(), 0u);
         EXPECT_EQ(t.tick17(), 0u);
         // The time may stand at the full 3 seconds without the unit being done; it takes the next
         // tick to finish it. That makes 1 on the reply, then 2, 3 and the finish.
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 3);
         EXPECT_EQ(t.tick17(), 1u);
         EXPECT_EQ(TroopTicks::troops(20002), 1);
         EXPECT_EQ(TroopTicks::barrack(0).produces_size(), 0);
         // One unit of 20002 takes 2 places, so the present count goes to 2 while the training
         // count falls back to 0.
         EXPECT_EQ(IPublicData::m_nCurTroops, 2);
         EXPECT_EQ(IPublicData::m_nTrainingTroops, 0);
         EXPECT_EQ(t.tick17(), 0u);  // an empty queue idles
       }},
      {"no room: the head waits at its full time and no 17 goes out",
       [](TroopTicks& t) {
         // The entry arrives at its full time, and one unit of 20001 needs 5 places, so a capacity
         // of 4 holds it back.
         t.recv17(TroopTicks::Produce({{{20001, 1, 1, 3}}}, 4));
         EXPECT_EQ(t.tick17(), 0u);
         EXPECT_EQ(TroopTicks::troops(20001), 0);
         // The time does not run past 3 while waiting, so the unit is finished on the first tick
         // that finds room.
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 3);
         // Raising the capacity to 5 is enough, so a unit that fills the camp exactly is let in.
         IPublicData::m_nMaxTroops = 5;
         EXPECT_EQ(t.tick17(), 1u);
         EXPECT_EQ(TroopTicks::troops(20001), 1);
       }},
      {"two buildings finish on one tick: two troops, one 17",
       [](TroopTicks& t) {
         // Both entries go from 2 to 3 on the reply and finish together on the next tick. The
         // request is sent once per tick and not once per unit.
         t.recv17(TroopTicks::Produce({{{20001, 1, 1, 2}}, {{20002, 1, 1, 2}}}, 100));
         EXPECT_EQ(t.tick17(), 1u);
         EXPECT_EQ(TroopTicks::troops(20001), 1);
         EXPECT_EQ(TroopTicks::troops(20002), 1);
       }},
      {"a batch of 2: the first unit leaves 1 at time 0, the second removes the entry and "
       "rebuilds the open panel's list",
       [](TroopTicks& t) {
         // The panel is opened before the reply so that the tick run by the reply is counted among
         // its refreshes.
         TroopsProduceLayer* panel = TroopsProduceLayer::CreateWithID(501, 0);
         ASSERT_NE(panel, nullptr);
         // The reply brings the time from 2 to 3, and the first tick finishes one unit of the two.
         t.recv17(TroopTicks::Produce({{{20002, 1, 2, 2}}}, 100));
         EXPECT_EQ(t.tick17(), 1u);
         ASSERT_EQ(TroopTicks::barrack(0).produces_size(), 1);
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_num(), 1);
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 0);
         // The list is rebuilt only when an entry leaves the queue; a batch that merely gets
         // smaller does not cause it.
         EXPECT_TRUE(panel->rebuiltLists().empty());
         // The second unit starts again from 0: three ticks bring it to 3, and the fourth finishes
         // it.
         for (int i = 0; i < 3; ++i) EXPECT_EQ(t.tick17(), 0u);
         EXPECT_EQ(t.tick17(), 1u);
         EXPECT_EQ(TroopTicks::barrack(0).produces_size(), 0);
         EXPECT_EQ(TroopTicks::troops(20002), 2);
         EXPECT_EQ(panel->producedUnits().size(), 2u);
         EXPECT_EQ(panel->producedUnits()[1].barrackId, 501);
         EXPECT_EQ(panel->rebuiltLists(), std::vector<int>{20002});
         // The reply's run and five ticks: six refreshes of the panel.
         EXPECT_EQ(panel->getTimeCdCount(), 6);
         panel->removeFromParent();
       }},
      {"queue entries of fewer than 1 unit are skipped with a line each, negative troops "
       "count 0",
       [](TroopTicks& t) {
         testsupport::LogCapture log;
         // The first queue hides one real unit behind two entries of 0 and -2, and the second
         // holds nothing but INT_MIN. Skipped entries must be dropped from the data, or they would
         // block the head of the queue.
         msg::army_produce_info_reply p = TroopTicks::Produce(
             {{{20002, 1, 0, 3}, {20001, 1, -2, 3}, {20002, 1, 1, 0}}, {{20001, 1, INT_MIN, 9}}},
             100);
         // The -5 has to count as 0, or it would lower the present count that capacity is checked
         // against.
         for (auto [id, num] : {std::pair{20001, -5}, std::pair{20002, 2}}) {
           msg::troop_info* troop = p.add_troops();
           troop->set_id(id);
           troop->set_lv(1);
           troop->set_num(num);
         }
         EXPECT_EQ(t.recv17(p), 0u) << "nothing finishes from nothing";
         EXPECT_EQ(log.count("units: skipped"), 3u);
         EXPECT_EQ(log.count("CBaseLayer: barrack 501 queues troop 20002 level 1 with 0 units: "
                             "skipped"),
                   1u);
         EXPECT_EQ(log.count("as 0"), 1u);
         ASSERT_EQ(TroopTicks::barrack(0).produces_size(), 1);
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_num(), 1);
         EXPECT_EQ(TroopTicks::barrack(1).produces_size(), 0);
         EXPECT_EQ(TroopTicks::troops(20001), 0);
         EXPECT_EQ(TroopTicks::troops(20002), 2);
         EXPECT_EQ(IPublicData::m_nCurTroops, 4) << "two units of population 2";
         // Only the one valid entry is in training, and it takes 2 places.
         EXPECT_EQ(IPublicData::m_nTrainingTroops, 2);
         for (int i = 0; i < 2; ++i) EXPECT_EQ(t.tick17(), 0u);
         EXPECT_EQ(t.tick17(), 1u) << "the one real unit";
         EXPECT_EQ(TroopTicks::troops(20002), 3);
       }},
      {"the tick drives the legion-battle countdown and the support cool-down",
       [](TroopTicks& t) {
         LBFirstLayer* first = LBFirstLayer::create();
         ASSERT_NE(first, nullptr);
         // The reply's own tick brings the cool-down from 1 to 0, and the tick after it must leave
         // it at 0 rather than go below.
         IPublicData::m_nlegionSupportTime = 1;
         t.recv17(TroopTicks::Produce({}, 10));
         t.tick17();
         EXPECT_EQ(first->getTimeStepCount(), 2);
         EXPECT_EQ(IPublicData::m_nlegionSupportTime, 0);
         first->removeFromParent();
       }},
      {"the tick stays one timer after a second 17, and counts one second per call",
       [](TroopTicks& t) {
         t.recv17(TroopTicks::Produce({{{20001, 1, 1, 0}}}, 100));
         // The second reply replaces the queue, so the time is 1 again. If it also started another
         // timer, the next tick would add 2 and the time would be 3 instead of 2.
         t.recv17(TroopTicks::Produce({{{20001, 1, 1, 0}}}, 100));
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 1);
         t.tick17();
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 2);
         // The elapsed time passed in is ignored: a call with 30 seconds still adds only 1.
         t.base->updateTroopsInfo(30.0f);
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).build_time(), 3);
       }},
      {"a kind the table lacks: its head never finishes, the barrack after it goes on",
       [](TroopTicks& t) {
         testsupport::LogCapture log;
         // A kind without a table row has no full time to reach, so even a time of 50 does not
         // finish it. The barrack behind it must still be served on the same tick.
         t.recv17(TroopTicks::Produce({{{29999, 1, 1, 50}}, {{20002, 1, 1, 2}}}, 100));
         EXPECT_EQ(log.count("CBaseLayer: troop 29999 level 1 is not in the troop table"), 1u);
         EXPECT_EQ(t.tick17(), 1u);
         EXPECT_EQ(TroopTicks::troops(20002), 1);
         EXPECT_EQ(t.tick17(), 0u);
         EXPECT_EQ(TroopTicks::barrack(0).produces_size(), 1);
         // The line was written once on the reply and is not repeated on the ticks, which would
         // otherwise fill the log every second.
         EXPECT_EQ(log.count("CBaseLayer: troop 29999 level 1 is not in the troop table"), 1u);
       }},
      {"a unit finished on a standing barracks (its door and floor animations)",
       [](TroopTicks& t) {
         msg::user_info_reply info;
         info.mutable_reply()->set_err_no(0);
         // Handling this reply creates the tile map, which has to exist before a building can be
         // placed.
         t.recv(13, info);
         CTileMap* map = CTileMap::getTileMap();
         ASSERT_NE(map, nullptr);
         // The building gets id 501, the id Produce gives to the first queue, so the tick can
         // match the queue to a building on the map.
         auto* barracks = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->createBuildingUnit(
             kUid, 10009, 1, map->convertTileToMapCoord(engine::Vec2(20, 20)), 501, true));
         ASSERT_NE(barracks, nullptr);
         // At time 3 the unit finishes during the reply itself, so the troop is there before a
         // tick has run.
         t.recv17(TroopTicks::Produce({{{20002, 1, 1, 3}}}, 100));
         EXPECT_EQ(TroopTicks::troops(20002), 1);
         EXPECT_EQ(t.tick17(), 0u);  // the emptied queue stops the animation
       }},
      {"an upgrade at 4 of 5 completes on the next tick: army list, troops, each barrack's first "
       "match",
       [](TroopTicks& t) {
         msg::army_info* a = IPublicData::m_corps_info.add_army_list();
         a->set_id(20001);
         a->set_lv(1);
         // Capacity 0 leaves no room for a new unit, so the queues keep their entries while the
         // upgrade completes. The first barrack queues the same kind twice to show which of the
         // two is changed.
         msg::army_produce_info_reply p =
             TroopTicks::Produce({{{20001, 1, 1, 0}, {20001, 1, 1, 0}}, {{20001, 1, 2, 0}}}, 0);
         msg::troop_info* troop = p.add_troops();
         troop->set_id(20001);
         troop->set_lv(1);
         troop->set_num(3);
         t.recv(17, p);
         msg::army_update_info_reply u;
         u.mutable_reply()->set_err_no(0);
         u.set_id(20001);
         u.set_lv(1);
         u.set_update_time(3);
         t.recv(18, u);  // its own first step: 4
         EXPECT_EQ(IPublicData::m_upgreade_info.update_time(), 4);
         t.tick17();
         // An id of 0 marks that no upgrade is running.
         EXPECT_EQ(IPublicData::m_upgreade_info.id(), 0);
         EXPECT_EQ(IPublicData::m_corps_info.army_list(0).lv(), 2);
         EXPECT_EQ(IPublicData::m_produce_info.troops(0).lv(), 2);
         EXPECT_EQ(TroopTicks::barrack(0).produces(0).lv(), 2);
         // Only the first matching entry of each barrack is raised, so the second one here stays
         // at level 1.
         EXPECT_EQ(TroopTicks::barrack(0).produces(1).lv(), 1);
         EXPECT_EQ(TroopTicks::barrack(1).produces(0).lv(), 2);
         // Another tick must not raise the level to 3, as the finished upgrade is cleared and not
         // applied again.
         t.tick17();  // idles
         EXPECT_EQ(IPublicData::m_corps_info.army_list(0).lv(), 2);
       }},
  };
  // A failed ASSERT inside a lambda ends only that case, and the trace names the case in the
  // failure.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    clearArmy();
    c.run(*this);
  }
}

// At level 1 barracks 600 unlocks two kinds and gets a production entry. A repeated call changes
// nothing, and level 3 adds the one new kind without a second entry for the same building.
TEST_F(TroopTicks, UnlockingTwiceAddsNothing) {
  base->alterTroopsUnlocked(600, 1);
  ASSERT_EQ(IPublicData::m_corps_info.army_list_size(), 2);
  EXPECT_EQ(IPublicData::m_corps_info.army_list(0).id(), 20001);
  EXPECT_EQ(IPublicData::m_corps_info.army_list(1).id(), 20002);
  EXPECT_EQ(IPublicData::m_corps_info.army_list(1).lv(), 1);
  ASSERT_EQ(IPublicData::m_produce_info.barracks_size(), 1);
  EXPECT_EQ(IPublicData::m_produce_info.barracks(0).id(), 600);
  base->alterTroopsUnlocked(600, 1);
  EXPECT_EQ(IPublicData::m_corps_info.army_list_size(), 2);
  EXPECT_EQ(IPublicData::m_produce_info.barracks_size(), 1);
  base->alterTroopsUnlocked(600, 3);
  ASSERT_EQ(IPublicData::m_corps_info.army_list_size(), 3);
  EXPECT_EQ(IPublicData::m_corps_info.army_list(2).id(), 20003);
  EXPECT_EQ(IPublicData::m_produce_info.barracks_size(), 1);
  EXPECT_EQ(base->getCorpsLv(20003), 1);
  // A kind that is not in the army list reads as level 1, so callers cannot tell it from an
  // unlocked one by this value.
  EXPECT_EQ(base->getCorpsLv(12345), 1);
}

TEST_F(TroopTicks, AQueueFinishedAtOnceJoinsTheTroopsAndLeavesTheCounts) {
  msg::army_produce_info_reply p = Produce({{{20001, 1, 2, 1}, {20002, 1, 3, 0}}}, 100);
  msg::troop_info* troop = p.add_troops();
  troop->set_id(20002);
  troop->set_lv(1);
  // Near the top of an int but with room for the 3 queued units, so the first sum is exact at
  // 2000000003.
  troop->set_num(2000000000);
  recv(17, p);
  // Read after the reply and compared afterwards, as finishing a queue at once moves units into
  // the troop list without adding to the present count.
  const int present = IPublicData::m_nCurTroops;
  base->accomplishTroopsProduce(501);
  EXPECT_EQ(troops(20001), 2);
  EXPECT_EQ(troops(20002), 2000000003);
  EXPECT_EQ(barrack(0).produces_size(), 0);
  EXPECT_EQ(IPublicData::m_nCurTroops, present);
  // Row 0 is 20002, the only troop the reply held; 20001 was appended when its queue finished.
  IPublicData::m_produce_info.mutable_troops(0)->set_num(INT_MAX);
  // The queue was emptied above, so the new entry is at index 0. INT_MAX plus its 5 units would
  // overflow if the sum were not capped.
  IPublicData::m_produce_info.mutable_barracks(0)->add_produces()->set_id(20002);
  IPublicData::m_produce_info.mutable_barracks(0)->mutable_produces(0)->set_build_num(5);
  base->accomplishTroopsProduce(501);
  EXPECT_EQ(troops(20002), INT_MAX);  // saturates
}

TEST_F(TroopTicks, StoredResourcesGoToBuildingsOnly) {
  testsupport::LogCapture log;
  msg::user_info_reply info;
  info.mutable_reply()->set_err_no(0);
  recv(13, info);
  CTileMap* map = CTileMap::getTileMap();
  ASSERT_NE(map, nullptr);
  auto* mine = dynamic_cast<CBuildingUnit*>(CUnitMgr::getUnitMgr()->createBuildingUnit(
      kUid, 10001, 1, map->convertTileToMapCoord(engine::Vec2(20, 20)), 71, true));
  ASSERT_NE(mine, nullptr);
  ASSERT_NE(CUnitMgr::getUnitMgr()->createCombatUnit(
                kUid, 20001, 1, map->convertTileToMapCoord(engine::Vec2(30, 30)), 72),
            nullptr);
  msg::get_resource_reply r;
  r.mutable_reply()->set_err_no(0);
  // The ids name a combat unit, a building and nothing at all. The unit comes first, so the test
  // also shows that the mismatch does not stop the building after it from getting its store.
  for (int id : {72, 71, 73}) {
    msg::build_info* b = r.add_builds();
    b->set_id(id);
    b->set_type(10001);
    b->set_lv(1);
    b->set_posx(0);
    b->set_posy(0);
    // Each id yields its own amount, so the 710 read below can only come from the row for id 71.
    b->mutable_res_store()->set_gold(id * 10);
  }
  recv(20, r);
  EXPECT_EQ(mine->getStoreResource().gold(), 710);
  EXPECT_EQ(log.count("CBaseLayer: stored resources for entity 72, which is not a building"), 1u);
}

}  // namespace
