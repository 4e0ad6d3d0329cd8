/*
 * Drives CUnitMgr with minimal entities and checks registration, side counts, target search,
 * death, removal and id handling. The fixture sets the session identity, which decides the
 * player's own side, and puts a manager into a running scene. Its add helper creates a Unit,
 * parents it and registers it through CUnitMgrPeer. Units record the calls the manager forwards to
 * them, so tests can see who was told what. Local ids follow the order of creation, and several
 * expectations depend on that order.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/LogCapture.h"

// Registers entities the way the create functions do once they have made one.
class CUnitMgrPeer {
 public:
  // Keeps entity creation out of the tests: the caller brings a finished entity and gets the
  // manager's verdict, false for null or for an id already taken.
  static bool add(CUnitMgr* mgr, CEntity* e) { return mgr->registerEntity(e); }
};

namespace {

using engine::Value;
using engine::Vec2;

constexpr int kMe = 1001;
constexpr int kThem = 2002;

class Unit : public CEntity {
 public:
  // With id 0 the entity draws the next local id, starting at 1; any other id is used as given,
  // which is how a test forces a duplicate. The result is autoreleased, so the caller must parent
  // it before the next frame if it is to live on.
  static Unit* create(int camp, int nameId, int type, Vec2 pos, int id = 0) {
    auto* unit = new Unit();
    unit->init(camp, nameId, id, 1);
    unit->setPropValue(PROP_TOTAL_HP, Value(100));
    unit->setPropValue(PROP_UNIT_TYPE, Value(type));
    // Only a ground attack is set, and the nearest-target test relies on that: an air unit close
    // by is no target for these units.
    unit->setPropValue(PROP_GROUND_ATK, Value(10));
    unit->setPosition(pos);
    unit->autorelease();
    return unit;
  }
  void doActionList(float time, float) override { steps.push_back(time); }
  // Only records the call and clears nothing. When a removed entity disappears from a unit's
  // goals, that work was therefore not done here.
  void refreshTarget(CEntity* e) override { forgotten.push_back(e); }
  // Never reporting fulfilment keeps a goal from ending by itself, so goals change only when a
  // test or the manager changes them.
  bool IsCurrentGoalFulfilled() override { return false; }
  bool deadEnd(int, std::string) override { return false; }

  std::vector<CEntity*> forgotten;
  std::vector<float> steps;
};

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class CUnitMgrTest : public ::testing::Test {
 protected:
  CUnitMgrTest() : env(resources()) {
    // Set before any entity is registered, because the manager sorts entities into player and
    // enemy counts by comparing their camp with this identity.
    IPublicData::setSessionIdentity(kMe, "s");
    scene = env.runScene();
    mgr = CUnitMgr::create();
    scene->addChild(mgr);
  }
  ~CUnitMgrTest() override { IPublicData::setSessionIdentity(0, ""); }

  // The scene takes ownership before registration. A refused registration fails the test but still
  // returns the unit, so this helper does not suit duplicates.
  Unit* add(int camp, int nameId, int type, Vec2 pos, int id = 0) {
    Unit* unit = Unit::create(camp, nameId, type, pos, id);
    scene->addChild(unit);
    EXPECT_TRUE(CUnitMgrPeer::add(mgr, unit));
    return unit;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST(CUnitMgrRules, SidesAndTargetGroups) {
  EXPECT_FALSE(CUnitMgr::IsEnemy(0, 0));
  EXPECT_TRUE(CUnitMgr::IsEnemy(0, 5));
  EXPECT_TRUE(CUnitMgr::IsEnemy(5, 0));
  EXPECT_FALSE(CUnitMgr::IsEnemy(5, 5));
  // Side 0 is hostile to side 5 in both directions, but not to -1: differing ids alone do not make
  // an enemy.
  EXPECT_FALSE(CUnitMgr::IsEnemy(0, -1));
  for (int type : {0, 1, 100, 102, 104, 105, 106, 107, 108}) {
    EXPECT_TRUE(CUnitMgr::MatchTargetType(type, TARGET_GROUND)) << type;
    EXPECT_FALSE(CUnitMgr::MatchTargetType(type, TARGET_AIR)) << type;
  }
  for (int type : {103, 109}) {
    EXPECT_TRUE(CUnitMgr::MatchTargetType(type, TARGET_AIR));
    EXPECT_FALSE(CUnitMgr::MatchTargetType(type, TARGET_GROUND));
    EXPECT_TRUE(CUnitMgr::isAirUnit(type));
  }
  // Type 101 is in neither the ground nor the air group, so TARGET_ALL is more than those two
  // combined.
  EXPECT_FALSE(CUnitMgr::MatchTargetType(101, TARGET_GROUND));
  EXPECT_FALSE(CUnitMgr::MatchTargetType(101, TARGET_AIR));
  EXPECT_TRUE(CUnitMgr::MatchTargetType(101, TARGET_ALL));
  EXPECT_FALSE(CUnitMgr::isAirUnit(100));
}

TEST_F(CUnitMgrTest, RegistrationSidesCountsAndTheDuplicateRule) {
  EXPECT_EQ(CUnitMgr::getUnitMgr(), mgr);
  Unit* mine = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  add(kThem, 20, UNIT_BUILDING, Vec2(10, 0));
  add(0, 20, UNIT_TURRET, Vec2(20, 0));
  add(kThem, 30000, UNIT_WALL, Vec2(30, 0));
  EXPECT_EQ(mgr->getPlayerCount(), 1);
  EXPECT_EQ(mgr->getEnemyCount(), 2) << "the system side is hostile; walls count nowhere";

  testsupport::LogCapture log;
  // The twin reuses id 1 but has the other camp, so if it were registered by mistake, the enemy
  // count would rise from 2 to 3 and kind 10 would have two entries.
  Unit* twin = Unit::create(kThem, 10, UNIT_TANK, Vec2(5, 5), mine->getEntityID());
  scene->addChild(twin);
  EXPECT_FALSE(CUnitMgrPeer::add(mgr, twin));
  EXPECT_TRUE(log.contains("CUnitMgr: entity id 1 already registered, kind 10 refused"));
  EXPECT_EQ(mgr->getEntityByID(mine->getEntityID()), mine);
  EXPECT_EQ(mgr->getEntityByNameID(10).size(), 1u);
  EXPECT_EQ(mgr->getEnemyCount(), 2);
  EXPECT_FALSE(CUnitMgrPeer::add(mgr, nullptr));
}

TEST_F(CUnitMgrTest, NearestTargetTiesBoundsAndFilters) {
  Unit* me = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  // A 3-4-5 triangle: 30 and 40 give exactly 50, the same distance as the next unit, so the result
  // depends on the tie rule and not on rounding.
  Unit* a = add(kThem, 20, UNIT_TANK, Vec2(30, 40));  // 50 away
  Unit* b = add(kThem, 20, UNIT_TANK, Vec2(-50, 0));  // 50 away, higher id
  add(kThem, 20, UNIT_AIR, Vec2(1, 1));               // not a ground target
  add(kThem, 21, 101, Vec2(2, 0));                    // never a target
  add(kThem, 30000, UNIT_WALL, Vec2(3, 0));           // on no side
  EXPECT_EQ(mgr->getUnitNearest(me, 100, true, 0, false), a) << "ties to the lower id";
  // The accepted range is open at both ends. At distance 50, a maximum of 50 and a minimum of 50
  // both exclude the target.
  EXPECT_EQ(mgr->getUnitNearest(me, 50, true, 0, false), nullptr) << "maxDist is strict";
  EXPECT_EQ(mgr->getUnitNearest(me, 100, true, 50, false), nullptr) << "minDist is strict";
  a->setCurrentHp(0);
  EXPECT_EQ(mgr->getUnitNearest(me, 100, true, 0, false), b) << "the dead are skipped";

  // Friends: only tanks, air and blast units, optionally hurt ones.
  add(kMe, 11, UNIT_BUILDING, Vec2(1, 0));
  add(kMe, 12, UNIT_TURRET, Vec2(2, 0));
  // The building at 1 and the turret at 2 are nearer than any friend of a suitable type, and the
  // searcher does not find itself either.
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, false), nullptr);
  Unit* friendAir = add(kMe, 13, UNIT_AIR, Vec2(0, 9));
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, false), friendAir);
  // The last argument asks for hurt units only. At 100 of 100 hit points the friend is passed
  // over; at 50 it is found.
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, true), nullptr);
  friendAir->setCurrentHp(50);
  EXPECT_EQ(mgr->getUnitNearest(me, 100, false, 0, true), friendAir);
}

TEST_F(CUnitMgrTest, MindControlledUnitsScanTheSideTheyNowFight) {
  Unit* mine = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  Unit* mate = add(kMe, 10, UNIT_TANK, Vec2(10, 0));
  Unit* enemy = add(kThem, 20, UNIT_TANK, Vec2(20, 0));
  mine->setPropValue(CEntity::PROP_CAMP, Value(kThem));  // controlled by the other side
  EXPECT_EQ(mgr->getUnitNearest(mine, 100, true, 0, false), mate);
  // The controlled unit and the enemy are both 10 away, and the controlled one has the lower id.
  // It would win the tie if it were not skipped.
  EXPECT_EQ(mgr->getUnitNearest(mate, 100, true, 0, false), enemy) << "its old side skips it";
  EXPECT_EQ(mgr->getUnitNearest(enemy, 100, true, 0, false), mate) << "a friend now";
}

TEST_F(CUnitMgrTest, PreferredTargetsByKind) {
  Unit* me = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  Unit* far = add(kThem, 40, UNIT_BUILDING, Vec2(80, 0));
  Unit* near = add(kThem, 50, UNIT_BUILDING, Vec2(0, 30));
  Unit* tie = add(kThem, 40, UNIT_BUILDING, Vec2(0, -30));
  add(kMe, 40, UNIT_BUILDING, Vec2(1, 0));  // not hostile
  EXPECT_EQ(mgr->getEnemyUnitByPrefer(me, {40}, 1000, 0), tie);
  // Here the lower id does not decide: the kind 50 building was created earlier, at the same
  // distance of 30. The kinds are searched in list order, and a later one must be strictly nearer
  // to replace the find.
  EXPECT_EQ(mgr->getEnemyUnitByPrefer(me, {40, 50}, 1000, 0), tie) << "first met among equals";
  EXPECT_EQ(mgr->getEnemyUnitByPrefer(me, {50}, 1000, 0), near);
  // The minimum of 30 is strict, so the building at distance 30 drops out and the one at 80 is
  // returned.
  EXPECT_EQ(mgr->getEnemyUnitByPrefer(me, {40}, 1000, 30), far);
  EXPECT_EQ(mgr->getEnemyUnitByPrefer(me, {}, 1000, 0), nullptr);
  EXPECT_NE(mgr->getSelfUnitByPrefer(me, {40}, 1000, 0, false), nullptr);
  EXPECT_EQ(mgr->getSelfUnitByPrefer(me, {40}, 1000, 0, true), nullptr);
}

TEST_F(CUnitMgrTest, DeathKeepsTheEntityRegisteredButLowersItsSide) {
  Unit* enemy = add(kThem, 20, UNIT_TANK, Vec2(0, 0));
  enemy->setLocalZOrder(33);
  // 500 damage against 100 hit points kills at once. The manager is told along the way, which is
  // why the count falls without a call to unitDead here.
  enemy->delHp(500, nullptr);
  EXPECT_EQ(mgr->getEnemyCount(), 0);
  EXPECT_EQ(enemy->getLocalZOrder(), 0);
  EXPECT_EQ(mgr->getEntityByNameID(20), std::vector<CEntity*>{enemy});
  std::vector<CEntity*> dead;
  // Camp -1 selects every side, and the true flag lets dead entities in.
  mgr->getAllUnit(-1, dead, true);
  EXPECT_EQ(dead, std::vector<CEntity*>{enemy});
  mgr->unitDead(enemy);
  EXPECT_EQ(mgr->getEnemyCount(), 0) << "a second report changes nothing";
}

TEST_F(CUnitMgrTest, RemovalClearsEveryTargetPointingAtTheEntity) {
  RESOLUTION = 1;
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  Unit* me = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  Unit* enemy = add(kThem, 20, UNIT_TANK, Vec2(40, 0));
  // The enemy is referenced twice, as the goal's target and as the guarded entity of its sub-goal,
  // so removal has to clear both levels.
  CEntity::GOAL* attack = CEntity::newGoal(CEntity::GOAL_ATTACK, enemy);
  attack->subGoal = CEntity::newGoal(0);
  attack->subGoal->guarded = enemy;
  me->ChangeGoal(attack);
  // The pause becomes the current goal. Clearing only current goals would therefore miss the
  // attack and leave it pointing at a freed entity.
  me->pauseAction(0);  // the attack waits in the queue
  scene->addChild(map);
  // The true flag makes the entity occupy its tiles, which gives the later check that removal
  // frees them something to observe.
  enemy->setPosition(map->convertTileToMapCoord(Vec2(6, 6)), true);
  EXPECT_TRUE(map->isBlock(Vec2(6, 6)));

  mgr->removeUnit(enemy);
  EXPECT_EQ(me->forgotten, std::vector<CEntity*>{enemy});
  mgr->removeUnit(enemy);  // no longer registered: nothing
  EXPECT_EQ(me->forgotten.size(), 1u);
  frames.step();  // the remove-self action runs: the entity is gone
  // Ending the pause lets GetNextGoal bring the queued attack back. The goal itself survives
  // removal; only its pointers are null.
  me->pauseEnd(nullptr);
  ASSERT_TRUE(me->GetNextGoal());
  EXPECT_EQ(me->getCurrentGoal()->type, CEntity::GOAL_ATTACK);
  EXPECT_EQ(me->getCurrentGoal()->target, nullptr);
  EXPECT_EQ(me->getCurrentGoal()->subGoal->guarded, nullptr);
  EXPECT_EQ(mgr->getEntityByID(2), nullptr);
  EXPECT_TRUE(mgr->getEntityByNameID(20).empty());
  EXPECT_EQ(mgr->getEnemyCount(), 0) << "a living entity removed leaves its count";
  EXPECT_EQ(mgr->getPlayerCount(), 1);
  EXPECT_FALSE(map->isBlock(Vec2(6, 6))) << "its tiles are freed";
  RESOLUTION = 0;
}

TEST_F(CUnitMgrTest, RefreshRenamePauseCollectionsAndReplaySteps) {
  Unit* a = add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  Unit* b = add(kThem, 20, UNIT_TANK, Vec2(5, 0));
  Unit* dead = add(kThem, 20, UNIT_TANK, Vec2(9, 0));
  dead->setCurrentHp(0);
  // Living units are told to forget the entity; the dead one is left out, as it is from the action
  // steps below.
  mgr->refreshTarget(b);
  EXPECT_EQ(a->forgotten, std::vector<CEntity*>{b});
  EXPECT_TRUE(dead->forgotten.empty());

  mgr->doActionList(12.5f, 0.05f);
  EXPECT_EQ(a->steps, std::vector<float>{12.5f});
  EXPECT_TRUE(dead->steps.empty());

  std::vector<CEntity*> hostile;
  mgr->getAllEnemyUnit(kMe, hostile);
  EXPECT_EQ(hostile, std::vector<CEntity*>{b});
  std::vector<CEntity*> mine;
  mgr->getAllUnit(kMe, mine, false);
  EXPECT_EQ(mine, std::vector<CEntity*>{a});

  mgr->pauseAll(true);
  EXPECT_EQ(a->getCurrentGoal()->type, CEntity::GOAL_PAUSE);
  mgr->pauseAll(false);
  EXPECT_EQ(a->getCurrentGoal(), nullptr);

  // The id changes in the lookup table and in the entity together, while its place in the list for
  // its kind stays the same.
  mgr->alterEntityID(b->getEntityID(), 900);
  EXPECT_EQ(mgr->getEntityByID(900), b);
  EXPECT_EQ(b->getEntityID(), 900);
  EXPECT_EQ(mgr->getEntityByNameID(20).front(), b);

  // The units stand at distances 0 and 5, inside the radius of 6; the dead one at 9 is outside it.
  std::vector<CEntity*> area = mgr->getUnitsByArea(Vec2(0, 0), 6);
  EXPECT_EQ(area, (std::vector<CEntity*>{a, b}));

  mgr->removeAllUnit();
  EXPECT_EQ(mgr->getEntityByID(1), nullptr);
  EXPECT_EQ(mgr->getPlayerCount(), 0);
}

TEST_F(CUnitMgrTest, DestructionRestartsTheLocalIds) {
  add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  add(kMe, 10, UNIT_TANK, Vec2(0, 0));
  // Lets go of the creation references, so that removal destroys the manager immediately and the
  // log line and the null pointer can be checked without another frame.
  frames.step();
  testsupport::LogCapture log;
  mgr->removeFromParent();
  EXPECT_TRUE(log.contains("~CUnitMgr"));
  EXPECT_EQ(CUnitMgr::getUnitMgr(), nullptr);
  // Ids 1 and 2 were in use before. Getting 1 again shows that the counter restarts with the
  // manager's end.
  EXPECT_EQ(Unit::create(kMe, 10, UNIT_TANK, Vec2(0, 0))->getEntityID(), 1);
}

}  // namespace
