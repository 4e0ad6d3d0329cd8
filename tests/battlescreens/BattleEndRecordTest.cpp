// The end record an attack reports: its rows (actions of troops and
// buildings, buildings destroyed from the start, walls), the time left, the
// damage form against the defender 9999, the background path, and that
// every required field is set (the session refuses a body missing one).

#include <gtest/gtest.h>

#include "BattleScreenKit.h"
#include "battlesim/EntityAction.h"
#include "generals/GeneralInfoLayer.h"
#include "generals/GeneralSearchLayer.h"
#include "session/ComService.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

namespace battlescreens {
namespace {

using engine::Vec2;
using SRB = StartRecordBuilder;
using testsupport::GameTestServer;

// Battles are brought to a known state by killing units or lowering their HP, then ended, and the
// end record is compared with that state. BattleEnd with true as its second argument writes the
// record at once, while endAndSend takes the usual way with its second of delay. The first tests
// read the record straight from the screen; the derived class connects to a local game server and
// reads the commands back as they were sent. Records, units and buildings are matched by their IDs
// where their order in the lists is not fixed.
class BattleEndRecord : public BattleScreenTest {
 public:
  static constexpr Vec2 kField{5, 5};

  // Builds a new list at each call; the units themselves stay owned by the manager.
  std::vector<CEntity*> own() const {
    std::vector<CEntity*> out;
    CUnitMgr::getUnitMgr()->getAllUnit(kPlayer, out, false);
    return out;
  }
  // Ends the battle now and steps to the end command 1 s later.
  const msg::battle_end_info& endAndSend() {
    // With the targets dead, the next frame ends the battle and 60 more bring the send, so 62
    // frames leave one to spare. The reference returned below points into the screen's list and is
    // good as long as the screen lives.
    for (CEntity* e : battle->getTargets()) e->setDead();
    frames.stepFrames(62);
    EXPECT_EQ(battle->ends, 1);
    return battle->endRecords.back();
  }
  // Gives nullptr for a building that the record does not report, which some tests expect. The
  // pointer leads into the record passed in.
  static const msg::build_info* endBuild(const msg::battle_end_info& r, int id) {
    for (const msg::build_info& b : r.builds()) {
      if (b.id() == id) return &b;
    }
    return nullptr;
  }
};

TEST_F(BattleEndRecord, RowsOfTroopsAndBuildingsWithTheBuildingDestroyedFromTheStart) {
  testsupport::LogCapture log;
  open(plainBase()
           .building(5003, SRB::kTurret, 1, 30, 30, SRB::kBuildingHp)  // used up
           .wall(5004, 10, 30)
           .wall(5005, 11, 30)
           .troop(SRB::kTank, 1, 3)
           .build());
  touch.tap(screenOf(kField));
  replyArrived(41);
  touch.tap(screenOf(Vec2(6, 5)));
  ASSERT_EQ(battle->getTroopRecords().size(), 2u);
  // The battle lasts 180 s, so 135 s are left on the timer after this.
  frames.advance(45);
  std::vector<CEntity*> troops = own();
  ASSERT_EQ(troops.size(), 2u);
  // One of two troops and one of two walls die, so that each kind shows a dead and a living case
  // in the same record.
  troops[1]->setDead();
  battle->getWalls()[0]->setDead();
  const msg::battle_end_info& r = endAndSend();

  EXPECT_TRUE(r.IsInitialized()) << r.InitializationErrorString();
  EXPECT_TRUE(log.contains("CBattleBaseLayer::getEndCmd() before"));
  EXPECT_TRUE(log.contains("CBattleBaseLayer::getEndCmd() end"));
  // The field holds the time left and not the time used: 180 - 45 = 135. The 62 frames up to the
  // send would have taken it below 135, so it is fixed when the battle ends.
  EXPECT_EQ(r.replay().time_cost(), 135);
  EXPECT_EQ(r.star(), 3);
  EXPECT_EQ(r.percent(), 100);
  EXPECT_EQ(r.atk_user().uid(), kPlayer);
  EXPECT_EQ(r.def_user().uid(), kDefender);
  EXPECT_EQ(r.type(), 0);

  // A live troop has its placement only; a dead one its death after it.
  ASSERT_EQ(r.replay().troops_size(), 2);
  int dead = 0;
  for (const msg::troop_send& t : r.replay().troops()) {
    ASSERT_GE(t.action_list_size(), 1);
    EXPECT_EQ(t.action_list(0).type(), ACTION_NONE);
    // Matched by entity ID, as the order of the rows is not relied on.
    if (t.entity_id() == troops[1]->getEntityID()) {
      ++dead;
      ASSERT_EQ(t.action_list_size(), 2);
      EXPECT_EQ(t.action_list(1).type(), ACTION_DEAD);
      // Three frames of tolerance, since the death is written with the timer of the frame that
      // noticed it.
      EXPECT_NEAR(t.action_list(1).time(), 135, 0.05);
    } else {
      EXPECT_EQ(t.action_list_size(), 1);
    }
  }
  // Without this count the loop would also pass if no row belonged to the dead troop.
  EXPECT_EQ(dead, 1);
  // The troops still on the field, the dead one at 0 HP.
  ASSERT_EQ(r.atk_troops_size(), 2);
  // Each unit has a row of its own, so the number in it is 1 and not 2.
  EXPECT_EQ(r.atk_troops(0).num(), 1);

  // The used-up turret: no replay build, but a target with life 0.
  // Headquarters, store and the two wall pieces.
  ASSERT_EQ(r.replay().builds_size(), 4);
  for (const msg::build_send& b : r.replay().builds()) EXPECT_NE(b.build().id(), 5003);
  // The turret entered the battle with its whole HP already lost. It left no action to replay, yet
  // its life still has to be reported.
  const msg::build_info* used = endBuild(r, 5003);
  ASSERT_NE(used, nullptr);
  EXPECT_EQ(used->life(), 0);
  EXPECT_EQ(used->type(), SRB::kTurret);
  // Only the dead wall is reported.
  EXPECT_NE(endBuild(r, 5004), nullptr);
  EXPECT_EQ(endBuild(r, 5004)->life(), 0);
  // A wall has no store of resources, so the field stays unset, while the headquarters below has
  // it set.
  EXPECT_FALSE(endBuild(r, 5004)->has_res_store());
  EXPECT_EQ(endBuild(r, 5005), nullptr);
  const msg::build_info* hq = endBuild(r, 5001);
  ASSERT_NE(hq, nullptr);
  EXPECT_EQ(hq->posx(), 20);
  EXPECT_EQ(hq->posy(), 20);
  EXPECT_TRUE(hq->has_res_store());
}

TEST_F(BattleEndRecord, BuildingNeverHitHasNoActionAndADeadOneItsDeath) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(kField));
  frames.advance(10);
  // The first target is the headquarters at (20, 20), the second the store, which nothing has hit.
  battle->getTargets()[0]->setDead();
  // No frame runs between the death and this call, so the death has to be in the record without
  // one.
  battle->BattleEnd(false, true);
  const msg::battle_end_info& r = battle->endRecords.at(0);
  ASSERT_EQ(r.replay().builds_size(), 2);
  EXPECT_EQ(r.replay().builds(0).action_list_size(), 1);
  EXPECT_EQ(r.replay().builds(0).action_list(0).type(), ACTION_DEAD);
  // The action carries the tile of the building itself.
  EXPECT_FLOAT_EQ(r.replay().builds(0).action_list(0).posx(), 20);
  EXPECT_EQ(r.replay().builds(1).action_list_size(), 0);
  EXPECT_EQ(endBuild(r, 5001)->life(), 0);
  // A building at full HP is reported with life 1, a destroyed one with 0.
  EXPECT_EQ(endBuild(r, 5002)->life(), 1);
}

TEST_F(BattleEndRecord, TimerRunOutGivesTimeCostZero) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(kField));
  replyArrived(41);
  // The extra half second makes sure the timer has passed zero, and the 62 frames after it cover
  // the wait before the send.
  frames.advance(CBattleBaseLayer::kBattleTime + 0.5);
  frames.stepFrames(62);
  ASSERT_EQ(battle->ends, 1);
  // The time left stops at 0 and does not turn negative.
  EXPECT_EQ(battle->endRecords[0].replay().time_cost(), 0);
  EXPECT_TRUE(battle->endRecords[0].IsInitialized());
}

// The three units stand on the free tiles nearest the touched one, each
// record on its unit's own tile.
TEST_F(BattleEndRecord, GeneralSkill1WritesThreeRecordsWithOneTimeNearTheTouchedTile) {
  // One tap makes three troops here. Five are in stock, so the number is not cut.
  writeGeneralSkills({{1, 1, 3}});
  open(plainBase().troop(SRB::kTank, 1, 5).attackGeneral(31, 0, 0, 0, {{1, 1}}).build());
  touch.tap(screenOf(kField));
  battle->BattleEnd(false, true);
  const msg::replay_info& replay = battle->endRecords.at(0).replay();
  ASSERT_EQ(replay.troops_size(), 3);
  for (const msg::troop_send& t : replay.troops()) {
    ASSERT_EQ(t.action_list_size(), 1);
    // The three records are compared with the first of them, as they come from the same tap.
    EXPECT_FLOAT_EQ(t.action_list(0).time(), replay.troops(0).action_list(0).time());
    // At most one tile off in x and in y, which is the block of 3 x 3 tiles around the touched
    // one.
    EXPECT_LE(std::abs(t.action_list(0).posx() - kField.x), 1);
    EXPECT_LE(std::abs(t.action_list(0).posy() - kField.y), 1);
  }
  EXPECT_EQ(replay.attack_general_size(), 1);
}

TEST_F(BattleEndRecord, DefenderNineNineNineNineGetsTheDamageDealt) {
  StartRecordBuilder b;
  b.defender(9999).building(5001, SRB::kHeadquarters, 2, 20, 20).troop(SRB::kTank, 1, 3);
  open(b.build());
  touch.tap(screenOf(kField));
  CEntity* hq = battle->getTargets().at(0);
  // The headquarters loses 37 HP. Against this defender the record gives those 37 as its life and
  // not the HP that remain.
  hq->setCurrentHp(hq->getHp() - 37);
  battle->BattleEnd(false, true);
  const msg::battle_end_info& r = battle->endRecords.at(0);
  ASSERT_NE(endBuild(r, 5001), nullptr);
  EXPECT_EQ(endBuild(r, 5001)->life(), 37);
}

// The defender's support is reported by its dead only (HP 0); a boss on
// the field by its current HP, and against the defender 9999 by the damage
// it took.
TEST_F(BattleEndRecord, DefenderSupportByItsDeadAndBossesByHpOrDamage) {
  // The table has to be there before the first screen opens, and both rounds use it.
  writeBossTable(SRB::kBoss, 500);
  // The two rounds differ in the defender alone, so a difference in the boss's HP comes from the
  // form of the report.
  for (int defender : {kDefender, 9999}) {
    SCOPED_TRACE(testing::Message() << "defender " << defender);
    open(SRB()
             .defender(defender)
             .building(5001, SRB::kHeadquarters, 1, 20, 20)
             .building(5015, SRB::kTurret, 1, 24, 24)
             .boss(SRB::kBoss, 1, 0, defender, SRB::kTurret)
             .defSupport(SRB::kTank, 1, 3)
             .troop(SRB::kTank, 1, 3)
             .build());
    touch.tap(screenOf(kField));
    const auto& support = battle->getDefSupportRecords();
    ASSERT_EQ(support.size(), 3u);
    // One of the three support units dies; the two that live must not appear in the record.
    CUnitMgr::getUnitMgr()->getEntityByID(support[1].entity_id())->setDead();
    ASSERT_EQ(battle->getBossRecords().size(), 1u);
    // The defender's boss has its record already, although the player placed none. The record
    // leads to the unit on the field.
    CEntity* boss = CUnitMgr::getUnitMgr()->getEntityByID(battle->getBossRecords()[0].entity_id());
    ASSERT_NE(boss, nullptr);
    boss->setCurrentHp(boss->getHp() - 37);
    battle->BattleEnd(false, true);
    const msg::battle_end_info& r = battle->endRecords.at(0);
    ASSERT_EQ(r.def_support_size(), 1);
    EXPECT_EQ(r.def_support(0).id(), SRB::kTank);
    EXPECT_EQ(r.def_support(0).hp(), 0);
    ASSERT_EQ(r.bosses_size(), 1);
    EXPECT_EQ(r.bosses(0).id(), SRB::kBoss);
    // After a loss of 37 the usual form gives the remaining HP, and the damage form gives 37.
    EXPECT_EQ(r.bosses(0).hp(), defender == 9999 ? 37 : boss->getHp() - 37);
    // The screen goes last, because the references to its support and end records above point into
    // it.
    battle->removeFromParent();
    battle = nullptr;
    frames.step();
    replyArrived(42);
  }
}

TEST_F(BattleEndRecord, BackgroundSendCarriesThatMomentAndTheEndStepDoesNotWriteAgain) {
  open(plainBase().troop(SRB::kTank, 1, 3).build());
  touch.tap(screenOf(kField));
  replyArrived(41);
  frames.advance(20);
  battle->BattleEnd(false, true);
  ASSERT_EQ(battle->ends, 1);
  // 180 - 20 = 160 s were left at the moment of the background call.
  EXPECT_EQ(battle->endRecords[0].replay().time_cost(), 160);
  EXPECT_EQ(battle->endRecords[0].replay().troops_size(), 1);
  // 90 frames are 1.5 s, enough to pass the end step that would normally write and send.
  frames.stepFrames(90);
  EXPECT_EQ(battle->ends, 1);
  // The record was written once: nothing appended twice.
  EXPECT_EQ(battle->getEndRecord().replay().troops_size(), 1);
  // The headquarters and the store, each once. A second write would have given four.
  EXPECT_EQ(battle->getEndRecord().builds_size(), 2);
}

// The mode's start and end commands, as the test game server got them.
class BattleModeCommands : public BattleEndRecord {
 public:
  // The identity is set before the test body runs, so the commands sent there can carry the
  // player's ID.
  BattleModeCommands() { IPublicData::setSessionIdentity(kPlayer, "s"); }
  // Gives the frames of one command that have reached the server. It sends a marker and waits
  // until the server has seen it; as one connection keeps its order, whatever was sent before the
  // marker has arrived too.
  std::vector<GameTestServer::Frame> sent(int cmd) {
    ComService::ShareComService()->SendCmd(kMarker, std::string());
    // Markers of earlier calls stay in the server's list, so the wait is for one more than those
    // already sent and not just for any marker.
    const size_t markers = markersSent++;
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      size_t seen = 0;
      for (const auto& f : server.frames()) seen += f.cmd == kMarker;
      return seen > markers;
    }));
    // The list reaches back to the start of the test, so callers take the last entry for the
    // current round.
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }
  // A command number that the table of modes does not use, so markers are not mistaken for starts
  // or ends.
  static constexpr int kMarker = 81;
  size_t markersSent = 0;
  testsupport::SessionTestKit kit;
  GameTestServer server;
};

TEST_F(BattleModeCommands, TableOfModesToStartAndEndCommands) {
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  // The commands below need the connection, so the test waits for it first.
  ASSERT_TRUE(server.waitForConnections(1));
  struct Row {
    int type;
    bool revenge;
    int startCmd;
    int endCmd;
    bool mission;
    int recordType;
  };
  // Mission and result ID get different values, so that a swapped field would show.
  IPublicData::m_nMission = 4;
  GeneralSearchLayer::m_nLastAttackResultID = 77;
  size_t round = 0;
  for (const Row& row :
       {Row{BATTLE_PVE, false, 41, 42, true, 0}, Row{BATTLE_PVP, false, 41, 42, false, 0},
        Row{BATTLE_PVP, true, 41, 42, false, 1},
        Row{BATTLE_GENERAL_SEARCH, false, 173, 174, false, 0},
        Row{BATTLE_GENERAL_SEARCH, true, 173, 174, false, 1}}) {
    SCOPED_TRACE(testing::Message() << "type " << row.type << " revenge " << row.revenge);
    open(plainBase().troop(SRB::kTank, 1, 3).build(), row.type);
    // Set before the start, so that both commands of the round are made with it.
    battle->setIsReven(row.revenge);
    // Started and ended by direct calls; the background path sends the end command without a frame
    // being stepped.
    battle->BattleStart();
    battle->BattleEnd(false, true);
    const size_t before = round;
    if (row.startCmd == 41) {
      std::vector<GameTestServer::Frame> starts = sent(41);
      // Frames of earlier rounds are still in the list. After one finished round it must hold more
      // than one start, or the old one would pass for the new.
      ASSERT_GT(starts.size(), before);
      msg::start_attack_enemy_send start;
      ASSERT_TRUE(start.ParseFromString(starts.back().body));
      EXPECT_EQ(start.uid(), kPlayer);
      // The command names its target either by mission or by enemy, and the other field stays
      // unset.
      EXPECT_EQ(start.has_mission(), row.mission);
      EXPECT_EQ(start.has_enemy_id(), !row.mission);
      if (row.mission) EXPECT_EQ(start.mission(), 4);
      if (!row.mission) EXPECT_EQ(start.enemy_id(), kDefender);
      // Revenge turns the type to 1; in the other modes it is 0. The end command repeats it.
      EXPECT_EQ(start.type(), row.recordType);
      std::vector<GameTestServer::Frame> ends = sent(42);
      ASSERT_FALSE(ends.empty());
      msg::end_attack_enemy_send end;
      ASSERT_TRUE(end.ParseFromString(ends.back().body));
      EXPECT_EQ(end.info().type(), row.recordType);
      EXPECT_EQ(end.info().def_user().uid(), kDefender);
      ++round;
    } else {
      std::vector<GameTestServer::Frame> starts = sent(173);
      ASSERT_FALSE(starts.empty());
      msg::gb_start_attack_enemy_send start;
      ASSERT_TRUE(start.ParseFromString(starts.back().body));
      // In this mode the target is given by the ID of the search result, in the start and in the
      // end alike.
      EXPECT_EQ(start.result_id(), 77);
      std::vector<GameTestServer::Frame> ends = sent(174);
      ASSERT_FALSE(ends.empty());
      msg::gb_end_attack_enemy_send end;
      ASSERT_TRUE(end.ParseFromString(ends.back().body));
      EXPECT_EQ(end.result_id(), 77);
      EXPECT_EQ(end.info().type(), row.recordType);
    }
    EXPECT_TRUE(battle->isEndSent());
    battle->removeFromParent();
    battle = nullptr;
  }
}

}  // namespace
}  // namespace battlescreens
