// Replaying recorded steps: combat units walk toward the tiles of their moves
// until due, snap onto the tile of a due shot and fire at what stands on the
// target tile, chase the entity of a due attack and die at a due death;
// turrets and buildings take the steps they know. A record from outside is
// checked: unusable steps are left out, long records cut, and a step that
// cannot be carried out never holds up the rest for ever.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CTurrent.h"
#include "battlesim/EntityAction.h"
#include "battlesim/ReplaySteps.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "support/LogCapture.h"

namespace {

using engine::Value;
using engine::Vec2;
using StepList = google::protobuf::RepeatedPtrField<msg::entity_action>;

// Defines weapon 1, the id that kinds 1001 and 1007 below refer to. The tests find it again
// through the child tagged 2 that the fixture adds to the scene.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig><Weapon id="1"><Bullet type="4" speed="4000"/></Weapon></WeaponConfig>
)";
// Three kinds cover the three sorts of entity under test: 1001 is made by createCombatUnit, 1003
// is the plain building without a weapon, and 1007 is the building that comes out as a CTurrent.
const char* kKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" weapon=\"1\"/>"
    "<Entity id=\"1003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1007\" type=\"102\" weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

// One recorded step in the order the brace lists below use. Steps without a target write {} for
// targetTile and may leave out targetId, which then is 0. Times are clock values that count down,
// so a later step has a smaller time.
struct Step {
  int type;
  float time;
  Vec2 tile;
  Vec2 targetTile;
  int targetId = 0;
};

// Every field is set, also those the kind of step has no use for, so a move still carries a target
// tile and the target id 0.
msg::entity_action makeStep(const Step& s) {
  msg::entity_action a;
  a.set_type(s.type);
  a.set_time(s.time);
  a.set_posx(s.tile.x);
  a.set_posy(s.tile.y);
  a.set_target_posx(s.targetTile.x);
  a.set_target_posy(s.targetTile.y);
  a.set_target_id(s.targetId);
  return a;
}

// Keeps the order of the given steps. Nothing is sorted here, so the lists in the tests are
// written with falling times by hand.
StepList makeList(const std::vector<Step>& steps) {
  StepList list;
  for (const Step& s : steps) *list.Add() = makeStep(s);
  return list;
}

class ReplayTest : public battlekit::BattleTest {
 protected:
  // The child with tag 0 goes before the kinds of kKinds are added, and the file is written before
  // CUnitConfig::create() so that the table can be made from it. The map and the manager follow
  // once the kinds are in the scene. The bullet count belongs to the class and not to the fixture,
  // so it is reset for each test.
  ReplayTest() {
    scene->removeChildByTag(0);
    env.writable().write("config/entity.xml", kKinds);
    CUnitConfig* kinds = CUnitConfig::create();
    EXPECT_NE(kinds, nullptr);
    if (kinds != nullptr) scene->addChild(kinds);
    map = makeMap();
    mgr = makeMgr();
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(kWeapons, "weapon.xml"));
    table->setTag(2);
    scene->addChild(table);
    table->release();
    CBullet::resetBulletCount();
  }
  // at() and tileOf() convert in opposite directions. The tests compare whole tiles through
  // tileOf(), so a walker need not stand on the exact map point to count as having arrived.
  Vec2 at(const Vec2& tile) const { return map->convertTileToMapCoord(tile); }
  Vec2 tileOf(CEntity* e) const { return map->convertMapToTileCoord(e->getPosition()); }
  // Every entity here is of the player's camp, so none of them looks for
  // targets of its own: what they do comes from their records.
  CCombatUnit* unit(const Vec2& tile) {
    // The numbers make results easy to read off: 100 hit points and an attack of 10 mean one hit
    // from another entity of attack 10 leaves 90. The fire rate of 0.5 is the length of a shot in
    // seconds, which the death tests count in frames.
    CEntity* e = mgr->createCombatUnit(kPlayer, 1001, 1, at(tile), 0);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
    e->setPropValue(CEntity::PROP_GROUND_ATK, Value(10));
    e->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(60.0f));
    e->setPropValue(CEntity::PROP_FIRE_RATE, Value(0.5f));
    e->setPropValue(CEntity::PROP_MOVE_SPEED, Value(2.0f));
    return dynamic_cast<CCombatUnit*>(e);
  }
  // With 500 hit points and attackers of 10, one hit leaves 490. The radius of 300 is five times
  // that of unit(), which lets the turret reach units several tiles away without moving.
  CEntity* building(int nameId, const Vec2& tile) {
    CEntity* e = mgr->createBuildingUnit(kPlayer, nameId, 1, at(tile), 0, true);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(500));
    e->setPropValue(CEntity::PROP_GROUND_ATK, Value(10));
    e->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(300.0f));
    e->setPropValue(CEntity::PROP_FIRE_RATE, Value(0.5f));
    return e;
  }
  // Frames of a replay: the clock counts down by the frame time, then the
  // manager's replay step, then the frame itself.
  void replay(int frameCount) {
    // The clock is lowered before the steps are looked at, so frame n after a start at 10 works
    // with 10 - 0.05 n. A step of time 9.95 is therefore due in the very first frame, and one of
    // 9.9 in the second.
    for (int i = 0; i < frameCount; ++i) {
      clock -= kTick;
      mgr->doActionList(clock, kTick);
      frames.step(kTick);
    }
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
  // Remaining time handed to the manager. It starts at 10 for each test, and a step is due once
  // the clock has come down to its time.
  float clock = 10.0f;
};

// Four steps are followed through 45 frames. The last move lies far away and has only 0.2 s after
// the one before it, so it must be dropped by time and not by arrival.
TEST_F(ReplayTest, MovesWalkTowardTheirTileUntilDueAndAreDroppedWhenDue) {
  CCombatUnit* u = unit(Vec2(10, 10));
  u->setActionList(makeList({{ACTION_NONE, 10.0f, Vec2(10, 10), {}},
                             {ACTION_MOVE, 9.0f, Vec2(10, 11), {}},
                             {ACTION_MOVE, 8.0f, Vec2(10, 12), {}},
                             {ACTION_MOVE, 7.8f, Vec2(30, 30), {}}}));
  // The placement counts too, so index 1 is the tile of the first move.
  ASSERT_EQ(u->getPath().size(), 4u) << "the map point of every step, in order";
  EXPECT_EQ(u->getPath()[1], at(Vec2(10, 11)));
  replay(1);
  EXPECT_EQ(u->getActionList().size(), 3) << "the placement is dropped";
  // 16 frames have run: 10 - 16 * 0.05 = 9.2, still above the 9.0 of the first move. The unit has
  // arrived early, and the step stays at the head of the list until its time.
  replay(15);  // clock 9.2: the first move is not due yet
  EXPECT_EQ(tileOf(u), Vec2(10, 11)) << "walked onto its tile and waits there";
  EXPECT_EQ(u->getActionList().Get(0).type(), ACTION_MOVE);
  replay(20);  // clock 8.2
  EXPECT_EQ(u->getActionList().size(), 2);
  EXPECT_EQ(tileOf(u), Vec2(10, 12));
  // 41 frames in all. The move of 8.0 is gone at 7.95, while the one of 7.8 is left.
  replay(5);  // clock 7.95: the second move is due, the third starts
  ASSERT_EQ(u->getActionList().size(), 1);
  // 45 frames in all give 7.75, below 7.8. The unit cannot have reached (30, 30), yet the list
  // must empty, or a slow walker would fall further and further behind its record.
  replay(4);  // clock 7.75: due wherever the unit stands
  EXPECT_TRUE(u->getActionList().empty());
  EXPECT_NE(tileOf(u), Vec2(30, 30));
}

// The first shot aims at an empty tile and the second at the building, so one record shows both
// what a shot does without a target and what it does with one.
TEST_F(ReplayTest, ADueShotSnapsOntoItsTileAndFiresAtWhatStandsOnTheTargetTile) {
  CCombatUnit* u = unit(Vec2(10, 10));
  CEntity* target = building(1003, Vec2(14, 10));
  u->setActionList(makeList({{ACTION_FIRE, 9.95f, Vec2(12, 10), Vec2(20, 20)},
                             {ACTION_FIRE, 9.9f, Vec2(13, 10), Vec2(14, 10)},
                             {ACTION_MOVE, 5.0f, Vec2(13, 12), {}}}));
  // The clock is at 9.95, so only the first shot is due. Its own tile (12, 10) differs from where
  // the unit stands, which is how a wrong snap would show.
  replay(1);
  EXPECT_EQ(u->getActionList().size(), 2) << "nothing on (20, 20): dropped";
  EXPECT_EQ(u->getFireTimes(), 0);
  EXPECT_EQ(tileOf(u), Vec2(10, 10)) << "and no snap";
  // The second shot falls due in the first of these eight frames, at 9.9. The rest leave time to
  // see that it is fired once and not repeated.
  replay(8);
  EXPECT_EQ(tileOf(u), Vec2(13, 10)) << "snapped onto its recorded tile";
  EXPECT_EQ(u->getFireTimes(), 1);
  ASSERT_EQ(u->getActionList().size(), 1);
  ASSERT_EQ(u->getPath().size(), 1u) << "the path of the remaining steps";
  EXPECT_EQ(u->getPath().front(), at(Vec2(13, 12)));
  // These frames give the bullet time to land. One hit of 10 takes the building from 500 to 490.
  replay(4);
  EXPECT_EQ(target->getCurrentHp(), 490);
}

// Each row puts one step due at 9.99 in front of a move and runs a single frame to 9.95. A step
// that can be done leaves the list at once. One that cannot stays while the move is not due, and
// is given up when the move is due as well. The move itself is still there after that frame, since
// only the blocking step goes.
TEST_F(ReplayTest, AnAttackChasesItsTargetAndAStepThatCannotBeDoneWaitsUntilTheNextIsDue) {
  struct Case {
    const char* what;
    int type;
    bool targetExists;
    float nextTime;  // of the step behind it
    size_t stepsLeftAfterOneFrame;
    int goal;  // the unit's goal after that frame
  };
  const Case cases[] = {
      {"an attack on a registered id", ACTION_ATTACK, true, 5.0f, 1, CEntity::GOAL_CHASE},
      {"an id not registered, next not due", ACTION_ATTACK, false, 5.0f, 2, CEntity::GOAL_IDLE},
      {"an id not registered, next due", ACTION_ATTACK, false, 9.99f, 1, CEntity::GOAL_IDLE},
      {"an unknown kind, next not due", 9, true, 5.0f, 2, CEntity::GOAL_IDLE},
      {"an unknown kind, next due", 9, true, 9.99f, 1, CEntity::GOAL_IDLE},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set back for every row, because the chase below runs the clock down by another 60 frames, or
    // 3 s.
    clock = 10.0f;
    CCombatUnit* u = unit(Vec2(10, 10));
    CEntity* target = building(1003, Vec2(10, 16));
    // Rows without a target still place the building but name 9999, an id that no entity here has
    // been given.
    const int id = c.targetExists ? target->getEntityID() : 9999;
    u->setActionList(makeList(
        {{c.type, 9.99f, Vec2(10, 10), {}, id}, {ACTION_MOVE, c.nextTime, Vec2(10, 11), {}}}));
    replay(1);
    EXPECT_EQ(u->getActionList().size(), static_cast<int>(c.stepsLeftAfterOneFrame));
    ASSERT_NE(u->getCurrentGoal(), nullptr);
    EXPECT_EQ(u->getCurrentGoal()->type, c.goal);
    if (c.goal == CEntity::GOAL_CHASE) {
      EXPECT_EQ(u->getCurrentGoal()->target, target);
      // The goal's point is a tile, not a map point, and it comes from where the target stands:
      // the step's own tile is (10, 10).
      EXPECT_EQ(u->getCurrentGoal()->point, Vec2(10, 16));
      // The target is six tiles off and the unit's radius is 60, so a shot within these 3 s shows
      // that the chase has moved the unit.
      replay(60);
      EXPECT_GE(u->getFireTimes(), 1) << "the chase walks into range and fires";
      EXPECT_LT(target->getCurrentHp(), 500);
    }
    // Both are killed so that the next row, which uses the same two tiles, starts with fresh ones.
    u->setDead();
    target->setDead();
  }
}

// A recorded death must not cut off a shot under way. The shot starts in frame 1 and the death is
// due in frame 2, so only the running shot of 0.5 s, which is ten frames, stands between them.
TEST_F(ReplayTest, ADeathWaitsWhileTheUnitFiresAndKillsWhenDue) {
  CCombatUnit* u = unit(Vec2(10, 10));
  building(1003, Vec2(11, 10));
  frames.step(kTick);  // the first tick makes the unit idle
  u->setActionList(makeList(
      {{ACTION_FIRE, 9.95f, Vec2(10, 10), Vec2(11, 10)}, {ACTION_DEAD, 9.9f, Vec2(10, 10), {}}}));
  replay(2);
  ASSERT_EQ(u->getFireTimes(), 1);
  EXPECT_EQ(u->getStatus(), STATUS_FIRE);
  EXPECT_FALSE(u->isDead()) << "due, but the shot of 0.5 s has not ended";
  replay(7);  // 0.45 s of the shot's period have run
  EXPECT_FALSE(u->isDead());
  // Frame 11 in all. The shot's 0.5 s are over, and the death that has been due since 9.9 is
  // carried out.
  replay(2);
  EXPECT_TRUE(u->isDead());
  EXPECT_TRUE(u->getActionList().empty());
}

// takeRecordedDeaths takes a clock value, kills every entity whose recorded death is due by then
// and gives back how many it killed. Neither a running shot nor undone steps in front of the death
// stop it.
TEST_F(ReplayTest, ADueDeathTheSimulationHoldsBackIsTakenWhenTheScreenAsks) {
  CCombatUnit* u = unit(Vec2(10, 10));
  CCombatUnit* later = unit(Vec2(14, 14));
  building(1003, Vec2(11, 10));
  frames.step(kTick);
  u->setActionList(makeList(
      {{ACTION_FIRE, 9.95f, Vec2(10, 10), Vec2(11, 10)}, {ACTION_DEAD, 9.9f, Vec2(10, 10), {}}}));
  later->setActionList(makeList({{ACTION_NONE, 10.0f, Vec2(14, 14), {}},
                                 {ACTION_MOVE, 9.0f, Vec2(15, 14), {}},
                                 {ACTION_DEAD, 8.0f, Vec2(15, 14), {}}}));
  replay(2);  // clock 9.9: firing, its death due and held back
  ASSERT_EQ(u->getStatus(), STATUS_FIRE);
  ASSERT_FALSE(u->isDead());
  // Only one of the two is taken: the death of 9.9 is due, that of 8.0 is not. The shot that held
  // the first one back in replay() has no say here.
  EXPECT_EQ(mgr->takeRecordedDeaths(clock), 1);
  EXPECT_TRUE(u->isDead());
  EXPECT_TRUE(u->getActionList().empty());
  EXPECT_FALSE(later->isDead()) << "a death not yet due waits";
  // A due death behind steps not yet done is found and carried out.
  EXPECT_EQ(mgr->takeRecordedDeaths(8.0f), 1);
  EXPECT_TRUE(later->isDead());
  EXPECT_TRUE(later->getActionList().empty());
}

// No frame is replayed: what matters is only whether the record handed over has a death in it. A
// move or a placement alone is enough to protect the entity, while an entity that was never given
// a record is open to hits as usual.
TEST_F(ReplayTest, AnEntityHandedARecordWithoutADeathStopsAtOneHp) {
  CEntity* survivor = building(1003, Vec2(20, 20));
  CEntity* fallen = building(1003, Vec2(24, 20));
  CEntity* unrecorded = building(1003, Vec2(28, 20));
  CCombatUnit* troop = unit(Vec2(10, 10));
  survivor->setActionList(makeList({{ACTION_MOVE, 10.0f, Vec2(20, 20), {}}}));
  // Its death is due only at 5.0, yet the hit below kills it straight away, since the protection
  // depends on a death being in the record and not on its time.
  fallen->setActionList(makeList({{ACTION_DEAD, 5.0f, Vec2(24, 20), {}}}));
  troop->setActionList(makeList({{ACTION_NONE, 10.0f, Vec2(10, 10), {}}}));
  EXPECT_TRUE(survivor->isRecordedSurvivor());
  EXPECT_FALSE(fallen->isRecordedSurvivor());
  // 100000 is far above the 500 and 100 hit points, so whoever ends at 1 was stopped there and did
  // not just survive the hit.
  for (CEntity* e : {survivor, fallen, unrecorded, static_cast<CEntity*>(troop)}) {
    e->delHp(100000, nullptr);
  }
  EXPECT_EQ(survivor->getCurrentHp(), 1);
  EXPECT_FALSE(survivor->isDead());
  EXPECT_EQ(troop->getCurrentHp(), 1);
  EXPECT_FALSE(troop->isDead());
  EXPECT_TRUE(fallen->isDead()) << "the record has its death: the simulation may kill it";
  EXPECT_TRUE(unrecorded->isDead()) << "outside a replay hits kill";
}

// One record takes the turret through every kind of step in turn. The shot finds its target by
// tile and hits the first unit, the attack finds it by id and goes for the second, so the two
// losses cannot be mixed up.
TEST_F(ReplayTest, TurretsFireChaseAndDieByTheirRecord) {
  CEntity* gun = building(1007, Vec2(20, 20));
  auto* turret = dynamic_cast<CTurrent*>(gun);
  ASSERT_NE(turret, nullptr);
  CCombatUnit* a = unit(Vec2(23, 20));
  CCombatUnit* b = unit(Vec2(20, 24));
  gun->setActionList(makeList({{ACTION_NONE, 10.0f, Vec2(20, 20), {}},
                               {ACTION_MOVE, 10.0f, Vec2(20, 20), {}},
                               {ACTION_FIRE, 9.8f, Vec2(20, 20), Vec2(23, 20)},
                               {ACTION_ATTACK, 9.0f, Vec2(20, 20), {}, b->getEntityID()},
                               {ACTION_DEAD, 7.0f, Vec2(20, 20), {}}}));
  // A turret stays where it is, but a move in its record must not block the shot behind it.
  replay(2);
  EXPECT_EQ(gun->getActionList().size(), 3) << "placement and move dropped";
  // Eight frames in all, four past the time the shot of 9.8 fell due, so the count of 1 also shows
  // that it was not repeated.
  replay(6);  // clock 9.6
  EXPECT_EQ(gun->getFireTimes(), 1);
  replay(10);  // clock 9.1: the bullet has landed
  EXPECT_EQ(a->getCurrentHp(), 90);
  // 22 frames in all bring the clock to 8.9, past the attack of 9.0.
  replay(4);
  ASSERT_NE(gun->getCurrentGoal(), nullptr);
  EXPECT_EQ(gun->getCurrentGoal()->type, CEntity::GOAL_CHASE);
  EXPECT_EQ(gun->getCurrentGoal()->target, b);
  // The chase goes on for another second. The clock stays above the death at 7.0, so the turret
  // must still be alive afterwards.
  replay(20);
  EXPECT_LT(b->getCurrentHp(), 100) << "the chase fires at its target";
  EXPECT_FALSE(gun->isDead());
  replay(30);  // clock 6.5
  EXPECT_TRUE(gun->isDead());
}

// A move is dropped, but a shot is a step a building cannot carry out. It waits at the head of the
// list until the step behind it is due.
TEST_F(ReplayTest, BuildingsDieByTheirRecordAndOtherStepsWait) {
  CEntity* house = building(1003, Vec2(20, 20));
  house->setActionList(makeList({{ACTION_MOVE, 10.0f, Vec2(20, 20), {}},
                                 {ACTION_FIRE, 9.5f, Vec2(20, 20), Vec2(20, 21)},
                                 {ACTION_DEAD, 9.0f, Vec2(20, 20), {}}}));
  replay(2);
  EXPECT_EQ(house->getActionList().size(), 2);
  EXPECT_EQ(house->getActionList().Get(0).type(), ACTION_FIRE) << "a building does not fire";
  // The shot has been overdue since 9.5 and still waits, because the death of 9.0 is not due at
  // 9.05.
  replay(17);  // clock 9.05
  EXPECT_EQ(house->getActionList().size(), 2);
  // The clock reaches 9.0 in this frame. Giving up the shot takes the whole frame, so the death
  // follows only in the next one.
  replay(1);
  EXPECT_EQ(house->getActionList().size(), 1) << "given up once the death is due";
  EXPECT_FALSE(house->isDead());
  replay(1);
  EXPECT_TRUE(house->isDead());
}

// The five bad steps differ on purpose: time not a number, tile infinite, tile negative, tile far
// off the map, and a target tile that is not a number. Only the sixth can be used.
TEST_F(ReplayTest, UnusableStepsAreLeftOutAndLongRecordsCut) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  CCombatUnit* u = unit(Vec2(10, 10));
  StepList list = makeList({{ACTION_MOVE, nan, Vec2(10, 11), {}},
                            {ACTION_MOVE, 9.0f, Vec2(inf, 11), {}},
                            {ACTION_MOVE, 9.0f, Vec2(-1, 11), {}},
                            {ACTION_MOVE, 9.0f, Vec2(10, 1e9f), {}},
                            {ACTION_FIRE, 9.0f, Vec2(10, 11), Vec2(nan, 3)},
                            {ACTION_MOVE, 8.0f, Vec2(10, 12), {}}});
  {
    // Held in its own block so that this capture ends before the one for the long record starts.
    testsupport::LogCapture log;
    u->setActionList(list);
    EXPECT_TRUE(log.contains("replay steps of entity " + std::to_string(u->getEntityID()) +
                             ": 5 unusable, 0 beyond 10000 left out"));
  }
  ASSERT_EQ(u->getActionList().size(), 1);
  EXPECT_EQ(u->getActionList().Get(0).posy(), 12.0f);
  EXPECT_EQ(u->getPath().size(), 1u);

  // Five steps more than allowed, each of them usable, so that the log must count them as cut and
  // not as unusable.
  StepList many;
  for (int i = 0; i < ReplaySteps::kMaxSteps + 5; ++i) {
    *many.Add() = makeStep({ACTION_MOVE, 5.0f, Vec2(10, 11), {}});
  }
  testsupport::LogCapture log;
  // Replaces the one step left from the first record: the size is exactly kMaxSteps.
  u->setActionList(many);
  EXPECT_EQ(u->getActionList().size(), ReplaySteps::kMaxSteps);
  EXPECT_EQ(u->getPath().size(), static_cast<size_t>(ReplaySteps::kMaxSteps));
  EXPECT_EQ(log.count("0 unusable, 5 beyond 10000 left out"), 1u);
}

// Two attacks name the same target. The first is under way when the target leaves, the second
// comes due after it has gone, and both must let the later steps through.
TEST_F(ReplayTest, AnEntityThatLeftIsForgottenAndItsIdIgnored) {
  CCombatUnit* u = unit(Vec2(10, 10));
  CEntity* target = building(1003, Vec2(10, 16));
  // The id is read now, because the pointer must not be used once the target has been removed and
  // freed.
  const int gone = target->getEntityID();
  frames.step(kTick);
  u->setActionList(makeList({{ACTION_ATTACK, 9.95f, Vec2(10, 10), {}, gone},
                             {ACTION_ATTACK, 9.5f, Vec2(10, 10), {}, gone},
                             {ACTION_FIRE, 9.0f, Vec2(10, 10), Vec2(10, 16)},
                             {ACTION_DEAD, 8.5f, Vec2(10, 10), {}}}));
  // The argument comes from the unit itself, so the setter must not lose the steps by clearing its
  // list before it has read them.
  u->setActionList(u->getActionList());  // handed its own steps again
  ASSERT_EQ(u->getActionList().size(), 4);
  replay(1);
  ASSERT_EQ(u->getCurrentGoal()->type, CEntity::GOAL_CHASE);
  mgr->removeUnit(target);
  replay(2);  // the node goes on the next action step and is freed
  EXPECT_NE(u->getCurrentGoal()->type, CEntity::GOAL_CHASE) << "the chase ended with its target";
  // 11 frames in all. The shot behind the second attack is due only at 9.0, so that attack still
  // waits and three steps are left.
  replay(8);  // clock 9.45: the second attack names an id no longer registered
  EXPECT_EQ(u->getActionList().size(), 3);
  // 21 frames in all. The attack is given up in the frame that reaches 9.0 and the shot, whose
  // target tile is now empty, is dropped in the one after it. Only the death remains.
  replay(10);  // clock 8.95: the shot is due, so the attack gives way; nothing on the tile
  EXPECT_EQ(u->getActionList().size(), 1);
  EXPECT_EQ(u->getFireTimes(), 0);
  // The clock comes down to 8.45, past the death of 8.5.
  replay(10);
  EXPECT_TRUE(u->isDead()) << "the death still shows";
}

}  // namespace
