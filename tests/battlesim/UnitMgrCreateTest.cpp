// Unit manager: creation by unit type, sides and counts, target searches with
// their ties and bounds, deaths, removal, walls and the duplicate-id rule.

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "support/LogCapture.h"

namespace {

using battlekit::TestUnit;
using engine::Size;
using engine::Value;
using engine::Vec2;

// Sets up small hand-placed battles on a real unit manager and checks what it reports: side
// counts, id lookups, target searches, tile lookups and the goals of other entities. The fixture
// makes one manager, and its helpers create entities with id 0, which lets the manager pick the
// id. Later fixtures add a tile map, or the building and soldier tables with the shared barracks
// list. Creation leaves a reference that frames.step() releases, so in tests without a map an
// entity that must outlive a step is first added to the scene.
class UnitMgrCreateTest : public battlekit::BattleTest {
 protected:
  UnitMgrCreateTest() { mgr = makeMgr(); }

  // Hit points and attack values are set after creation, so the tests do not depend on the numbers
  // the unit table gives.
  CEntity* unit(int camp, Vec2 point, int nameId = 1001, int groundAtk = 10, int airAtk = 0) {
    CEntity* e = mgr->createCombatUnit(camp, nameId, 1, point, 0);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
    e->setPropValue(CEntity::PROP_GROUND_ATK, Value(groundAtk));
    e->setPropValue(CEntity::PROP_AIR_ATK, Value(airAtk));
    return e;
  }
  CEntity* building(int camp, Vec2 point, int nameId = 1003) {
    CEntity* e = mgr->createBuildingUnit(camp, nameId, 1, point, 0, true);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
    return e;
  }

  CUnitMgr* mgr = nullptr;
};

TEST_F(UnitMgrCreateTest, CreationSortsIntoSidesByUnitType) {
  CEntity* own = unit(kPlayer, Vec2(0, 0));
  CEntity* foe = unit(kOther, Vec2(10, 0));
  CEntity* system = building(0, Vec2(20, 0));
  CEntity* wall = building(kOther, Vec2(30, 0), 30000);
  EXPECT_NE(dynamic_cast<CCombatUnit*>(own), nullptr);
  EXPECT_NE(dynamic_cast<CBuildingUnit*>(system), nullptr);
  EXPECT_EQ(own->getType(), UNIT_TANK);
  EXPECT_EQ(own->getPropValue(CEntity::PROP_DESC).asString(), "tank") << "from the unit table";
  EXPECT_EQ(own->getHitPos(), Vec2(0, 20));
  EXPECT_EQ(system->getType(), UNIT_BUILDING);
  EXPECT_EQ(wall->getType(), UNIT_WALL);
  EXPECT_EQ(mgr->getPlayerCount(), 1);
  EXPECT_EQ(mgr->getEnemyCount(), 2) << "the system side is hostile; walls join no side";
  std::vector<CEntity*> hostile;
  // The list is wider than the count: it holds the wall as well, so its size, 3, cannot stand in
  // for getEnemyCount().
  mgr->getAllEnemyUnit(kPlayer, hostile);
  EXPECT_EQ(hostile, (std::vector<CEntity*>{foe, system, wall}));
  EXPECT_EQ(mgr->getEntityByID(own->getEntityID()), own);
  EXPECT_EQ(mgr->getEntityByID(999), nullptr);
  EXPECT_EQ(own->getEntityID(), 1);
  EXPECT_EQ(mgr->getEntityByNameID(1001), (std::vector<CEntity*>{own, foe}));
}

// The second unit would join the player side, so a player count of 0 shows that a refused entity
// leaves no trace in the counts.
TEST_F(UnitMgrCreateTest, DuplicateIdIsRefusedAndTheFirstEntityStays) {
  testsupport::LogCapture log;
  CEntity* first = mgr->createCombatUnit(kOther, 1001, 1, Vec2(0, 0), 40);
  scene->addChild(first);
  CEntity* second = mgr->createCombatUnit(kPlayer, 1001, 1, Vec2(5, 0), 40);
  EXPECT_EQ(second, nullptr);
  EXPECT_TRUE(log.contains("CUnitMgr: entity id 40 already registered, kind 1001 refused"));
  EXPECT_EQ(mgr->getEntityByID(40), first);
  EXPECT_EQ(mgr->getPlayerCount(), 0);
  EXPECT_EQ(mgr->getEnemyCount(), 1);
  EXPECT_EQ(mgr->getEntityByNameID(1001).size(), 1u);
  EXPECT_EQ(mgr->createBuildingUnit(kOther, 1003, 1, Vec2(), 40, true), nullptr);
  frames.step();  // the refused entities are released; the first is untouched
  EXPECT_EQ(mgr->getEntityByID(40), first);
}

// Local ids have to be unique across managers, not just within one, because entities of both can
// stand in the same scene and outlive their manager.
TEST_F(UnitMgrCreateTest, LocalIdsStayUniqueWhicheverManagerGoesFirst) {
  // Two managers live side by side (a screen opened over another); one goes
  // while the other keeps making units.
  struct Case {
    const char* what;
    bool olderGoes;  // the manager made first is destroyed, else the newer one
  };
  for (const Case& c : {Case{"the older goes", true}, Case{"the newer goes", false}}) {
    SCOPED_TRACE(c.what);
    CUnitMgr* older = makeMgr();
    CUnitMgr* newer = makeMgr();
    std::set<int> ids;
    auto make = [&](CUnitMgr* m) {
      CEntity* e = m->createCombatUnit(kPlayer, 1001, 1, Vec2(0, 0), 0);
      if (e == nullptr) return false;
      scene->addChild(e);  // kept alive beyond the managers
      ids.insert(e->getEntityID());
      return true;
    };
    ASSERT_TRUE(make(older));
    ASSERT_TRUE(make(newer));
    ASSERT_TRUE(make(newer));
    frames.step();  // the creation references are released
    CUnitMgr* stays = c.olderGoes ? newer : older;
    (c.olderGoes ? older : newer)->removeFromParent();
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(make(stays)) << "unit " << i << " refused";
    // The set drops repeats, so 3 early ids and 3 late ones make 6 only if none was handed out
    // twice.
    EXPECT_EQ(ids.size(), 6u) << "every local id is new";
    stays->removeFromParent();
  }
}

// Nearer neighbours have to be passed over: the foe at distance 1 and the own buildings at 5 and
// 6. That leaves the 1006 at 20 ahead of the tank at 30.
TEST_F(UnitMgrCreateTest, FriendSearchTakesOnlyHurtMobileUnitsOfTheRealClasses) {
  CEntity* me = unit(kPlayer, Vec2(0, 0));
  building(kPlayer, Vec2(5, 0));
  building(kPlayer, Vec2(6, 0), 1007);
  CEntity* friendTank = unit(kPlayer, Vec2(30, 0));
  CEntity* blast = unit(kPlayer, Vec2(20, 0), 1006);
  unit(kOther, Vec2(1, 0));
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, false), blast);
  // With the last argument true only damaged friends qualify, and so far there is none. After 10
  // damage the tank at 30 is found, although the unhurt unit at 20 is nearer.
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, true), nullptr);
  friendTank->delHp(10, nullptr);
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, true), friendTank);
}

TEST_F(UnitMgrCreateTest, AnEntityDestroyedWithoutRemovalLeavesTheManager) {
  CEntity* hunter = unit(kPlayer, Vec2(0, 0));
  CEntity* prey = unit(kOther, Vec2(10, 0));
  scene->addChild(hunter);
  scene->addChild(prey);
  const int id = prey->getEntityID();
  // Gives the hunter a pointer to the prey, which has to be cleared when the prey is destroyed, or
  // the goal would refer to freed memory.
  hunter->ChangeGoal(CEntity::newGoal(CEntity::GOAL_ATTACK, prey));
  frames.step();             // the creation references are released
  prey->removeFromParent();  // its last reference: destroyed at once
  EXPECT_EQ(mgr->getEntityByID(id), nullptr);
  EXPECT_EQ(mgr->getEnemyCount(), 0) << "it left its count";
  EXPECT_EQ(mgr->getPlayerCount(), 1);
  EXPECT_EQ(hunter->getCurrentGoal()->target, nullptr);
  EXPECT_EQ(mgr->getUnitNearest(hunter, 1000, true, 0, false), nullptr);
}

// Death and removal both take an entity off its side's count, but together they may do so only
// once. The count starts at 2, tank and hq. Removed alive, the tank leaves it at removeUnit();
// dead first, it leaves at setDead() and the later removal changes nothing. Both ways give 1.
TEST_F(UnitMgrCreateTest, ARemovedUnitLeavesTheCountsSoTheBattleCanEnd) {
  struct Case {
    const char* what;
    bool dieFirst;  // the removed entity died before it was removed
  };
  for (const Case& c : {Case{"removed alive", false}, Case{"removed after its death", true}}) {
    SCOPED_TRACE(c.what);
    mgr->removeAllUnit();
    CEntity* mine = unit(kPlayer, Vec2(0, 0));
    CEntity* tank = unit(kOther, Vec2(10, 0));
    CEntity* hq = building(kOther, Vec2(20, 0));
    CEntity* wall = building(kOther, Vec2(30, 0), 30000);
    ASSERT_EQ(mgr->getEnemyCount(), 2);
    if (c.dieFirst) tank->setDead();
    mgr->removeUnit(tank);  // as a script removes a unit
    mgr->removeUnit(wall);
    EXPECT_EQ(mgr->getEnemyCount(), 1) << "one count per entity, walls in none";
    hq->setDead();
    EXPECT_EQ(mgr->getEnemyCount(), 0) << "nothing left";
    mgr->removeUnit(mine);
    EXPECT_EQ(mgr->getPlayerCount(), 0);
    frames.step();
  }
}

// A building is listed whatever its side, and walls are included although the side counts leave
// them out. The dead one and the combat unit are not.
TEST_F(UnitMgrCreateTest, AllBuildingsAreTheLiveBuildings) {
  unit(kPlayer, Vec2(0, 0));
  CEntity* b = building(0, Vec2(0, 0));
  CEntity* dead = building(kOther, Vec2(0, 0));
  CEntity* wall = building(kOther, Vec2(0, 0), 30000);
  dead->setDead();
  std::vector<CBuildingUnit*> buildings;
  mgr->getAllBuilding(buildings);
  EXPECT_EQ(buildings, (std::vector<CBuildingUnit*>{dynamic_cast<CBuildingUnit*>(b),
                                                    dynamic_cast<CBuildingUnit*>(wall)}));
}

class UnitMgrMapTest : public UnitMgrCreateTest {
 protected:
  UnitMgrMapTest() { map = makeMap(); }
  Vec2 at(int x, int y) { return map->convertTileToMapCoord(Vec2(x, y)); }
  CTileMap* map = nullptr;
};

// A rampart gets one piece per tile, both ends included, in either direction: row 7 to row 4 gives
// 4. A line that is neither row nor column, (3,7) to (5,9), gives none. Columns 38 to 45 would
// need 8 pieces, but the run is cut to 2 at the map's edge.
TEST_F(UnitMgrMapTest, RampartsAlongARowOrAColumn) {
  struct Case {
    Vec2 from, to;
    size_t pieces;
  };
  for (const Case& c : {Case{{3, 7}, {3, 4}, 4}, Case{{3, 7}, {5, 9}, 0}, Case{{2, 5}, {6, 5}, 5},
                        Case{{38, 5}, {45, 5}, 2}}) {
    mgr->removeAllUnit();
    mgr->createRampart(kOther, 1, at(c.from.x, c.from.y), at(c.to.x, c.to.y));
    std::vector<CEntity*> pieces = mgr->getEntityByNameID(30000);
    EXPECT_EQ(pieces.size(), c.pieces) << c.from.x << "," << c.from.y;
    for (CEntity* p : pieces) EXPECT_NE(p->getParent(), nullptr) << "on the map";
    EXPECT_EQ(mgr->getEnemyCount(), 0) << "walls join no side";
  }
  mgr->removeAllUnit();
  // Vec2::ZERO as the end means there is no end point, so just the starting piece is built.
  mgr->createRampart(kOther, 1, at(8, 8), Vec2::ZERO);
  EXPECT_EQ(mgr->getEntityByNameID(30000).size(), 1u);
}

TEST_F(UnitMgrMapTest, TilesWallRunsAndTheWallDeathReplan) {
  // Rows 4 to 7 of column 10 become pieces[0] to pieces[3], so pieces[2] stands on (10,6). The
  // single piece, made afterwards, is pieces[4].
  mgr->createRampart(kOther, 2, at(10, 4), at(10, 7));
  CEntity* single = mgr->createBuildingUnit(kOther, 30000, 3, at(11, 5), 0, true);
  std::vector<CEntity*> pieces = mgr->getEntityByNameID(30000);
  ASSERT_EQ(pieces.size(), 5u);
  for (CEntity* p : pieces) p->setPropValue(CEntity::PROP_TOTAL_HP, Value(10));

  EXPECT_EQ(mgr->getBuildingByTile(Vec2(10, 6)), pieces[2]);
  EXPECT_EQ(mgr->getBuildingByTile(Vec2(-1, 6)), nullptr);
  EXPECT_EQ(mgr->getBuildingByTile(Vec2(400, 6)), nullptr);
  EXPECT_EQ(mgr->getEntityByTile(Vec2(10, 6)), pieces[2]);
  std::vector<CBuildingUnit*> run;
  // The search starts inside the run, at (10,5), and has to grow both ways; the result is ordered
  // from the (10,4) end.
  mgr->selectWall(dynamic_cast<CBuildingUnit*>(pieces[1]), run);
  ASSERT_EQ(run.size(), 4u) << "the level-3 piece beside the run is not part of it";
  for (size_t i = 0; i < run.size(); ++i) EXPECT_EQ(run[i], pieces[i]);

  CEntity* attacker = unit(kPlayer, at(10, 12));
  CEntity* farAway = unit(kPlayer, at(30, 30));
  // Both units attack the single piece, not the one that dies next, so a dropped goal comes from
  // the opening in the wall and not from a lost target.
  attacker->ChangeGoal(CEntity::newGoal(CEntity::GOAL_ATTACK, single));
  farAway->ChangeGoal(CEntity::newGoal(CEntity::GOAL_ATTACK, single));
  pieces[3]->setDead();
  EXPECT_EQ(attacker->getCurrentGoal()->type, CEntity::GOAL_IDLE) << "near the opened tile";
  EXPECT_EQ(farAway->getCurrentGoal()->type, CEntity::GOAL_ATTACK);
  EXPECT_EQ(mgr->getBuildingByTile(Vec2(10, 7)), nullptr) << "its tiles are free";

  mgr->removeUnit(single);
  EXPECT_EQ(mgr->getBuildingByTile(Vec2(11, 5)), nullptr);
  EXPECT_EQ(farAway->getCurrentGoal()->type, CEntity::GOAL_IDLE) << "its target was removed";
}

}  // namespace

namespace {

// The refused building asks for another tile, (6,6), under the id of the first. A tile left taken
// would keep naming an entity that is released at the next step.
TEST_F(UnitMgrMapTest, ARefusedDuplicateLeavesNoTileBehind) {
  CEntity* first = mgr->createBuildingUnit(kOther, 1003, 1, at(5, 5), 70, true);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(mgr->createBuildingUnit(kOther, 1003, 1, at(6, 6), 70, true), nullptr);
  EXPECT_EQ(map->getOccupy(Vec2(6, 6)), nullptr);
  EXPECT_FALSE(map->isBlock(Vec2(6, 6)));
  frames.step();
  EXPECT_EQ(mgr->getBuildingByTile(Vec2(5, 5)), first);
  EXPECT_EQ(mgr->getEnemyCount(), 1);
}

// The screen clears the map after the manager forgets its entities: until
// then no tile may name an entity that is about to be destroyed.
TEST_F(UnitMgrMapTest, RemoveAllUnitLeavesNoOccupierBehind) {
  std::vector<CEntity*> made = {building(kOther, at(5, 5)), building(kOther, at(12, 9), 30000),
                                building(kOther, at(20, 14)), unit(kPlayer, at(8, 20)),
                                unit(kOther, at(25, 25))};
  int occupied = 0;
  const Size size = map->getMapSize();
  auto forEachTile = [&](auto&& f) {
    for (int y = 0; y < static_cast<int>(size.height); ++y)
      for (int x = 0; x < static_cast<int>(size.width); ++x) f(Vec2(x, y));
  };
  // Counts tiles, not entities, and guards the test itself: if nothing stood on the map, the
  // checks for empty tiles at the end would prove nothing.
  forEachTile([&](Vec2 t) { occupied += map->getOccupy(t) != nullptr; });
  ASSERT_GT(occupied, 0) << "the entities stand on their tiles";
  frames.step();  // the creation references are released

  mgr->removeAllUnit();
  for (CEntity* e : made) e->removeFromParent();  // as the screen clears the map: destroyed
  forEachTile([&](Vec2 t) {
    EXPECT_EQ(map->getOccupy(t), nullptr) << t.x << "," << t.y;
    EXPECT_FALSE(map->isBlock(t)) << t.x << "," << t.y;
    EXPECT_EQ(mgr->getBuildingByTile(t), nullptr);
  });
}

// Mind control changes the camp for a while, but the tank stays in the enemy count. The hunter's
// goal is set during the control, so its end has to clear that goal too; the run of 5.1 outlasts
// the control.
TEST_F(UnitMgrCreateTest, AfterAMindControlEndsNobodyKeepsTheUnitAsTarget) {
  CEntity* tank = unit(kOther, Vec2(0, 0));
  CEntity* hunter = unit(kPlayer, Vec2(50, 0));
  scene->addChild(tank);
  scene->addChild(hunter);
  tank->mindControlUnit(kPlayer, 500, 0);
  EXPECT_EQ(mgr->getEnemyCount(), 1) << "the side never changes";
  hunter->ChangeGoal(CEntity::newGoal(CEntity::GOAL_ATTACK, tank));
  run(5.1);
  EXPECT_EQ(tank->getCamp(), kOther);
  EXPECT_EQ(hunter->getCurrentGoal()->type, CEntity::GOAL_IDLE);
}

}  // namespace


namespace {

// Room is a barracks' Fsoldier_max minus the population of the troops in its produce list. The
// tables give 20 at level 1 and 30 at level 2, and each soldier 20001 takes 2 places.
class BarracksRoomTest : public UnitMgrCreateTest {
 protected:
  void SetUp() override {
    writeDump("t_dict_buildings.xml",
              {{{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "1"}, {"Fsoldier_max", "20"}},
               {{"Fid", "10009"}, {"Ftype", "1"}, {"Flevel", "2"}, {"Fsoldier_max", "30"}}});
    writeDump("t_dict_soldiers.xml",
              {{{"Fid", "20001"}, {"Ftype", "2"}, {"Flevel", "1"}, {"Fpopulation", "2"}}});
    CBuildingData* buildings = CBuildingData::create();
    CCorpsData* corps = CCorpsData::create();
    ASSERT_NE(buildings, nullptr);
    ASSERT_NE(corps, nullptr);
    scene->addChild(buildings);
    scene->addChild(corps);
  }
  // The barracks list is static, so its entries would carry over into the next test.
  void TearDown() override { IPublicData::m_produce_info.Clear(); }
  static void barracks(int id, int troops) {
    msg::barrack_info* b = IPublicData::m_produce_info.add_barracks();
    b->set_id(id);
    if (troops == 0) return;
    msg::produce_info* p = b->add_produces();
    p->set_id(20001);
    p->set_lv(1);
    p->set_build_num(troops);
    p->set_build_time(0);
  }
};

// The result is the id of a barracks, not its room. Entities 501, 503 and 504 are level 2; 501 and
// 504 tie at 24 free places, ahead of the 20 of 502, and the one listed first wins.
TEST_F(BarracksRoomTest, TheFirstBarracksWithTheMostRoom) {
  EXPECT_EQ(mgr->getMaxUsableCapacityByName(10009), 0) << "no barracks";
  mgr->createBuildingUnit(kPlayer, 10009, 2, Vec2(), 501, false);
  mgr->createBuildingUnit(kPlayer, 10009, 2, Vec2(), 503, false);
  mgr->createBuildingUnit(kPlayer, 10009, 2, Vec2(), 504, false);
  barracks(503, 15);  // 30 - 30: full
  barracks(502, 0);   // no entity: level 1, 20 free
  barracks(501, 3);   // 30 - 6 = 24
  barracks(504, 3);   // 24 too, but later
  EXPECT_EQ(mgr->getMaxUsableCapacityByName(10009), 501);
  IPublicData::m_produce_info.Clear();
  // Entities 501 and 504 still stand, but the search goes by the list, which now names just the
  // full 503. A barracks without free room does not qualify, so the answer is 0.
  barracks(503, 15);
  EXPECT_EQ(mgr->getMaxUsableCapacityByName(10009), 0) << "no room anywhere";
}

}  // namespace
