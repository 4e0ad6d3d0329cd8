// Blast and air units: the blast's reach and damage, closing in with or
// without the attack animation, keeping the target; the aircraft's flight
// over blocked tiles and its fixed target; the healer repairing hurt friends
// only; the replayed blast.

#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "BattleKit.h"
#include "battlesim/CAirUnit.h"
#include "battlesim/CBlastUnit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/EntityAction.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"

namespace {

using engine::Value;
using engine::Vec2;

// These ids have to match the Entity ids in kKinds. The healer's comes from CAirUnit while kKinds
// spells it as the literal 20009, so the two must change together.
constexpr int kTank = 1001;
constexpr int kPlane = 1002;
constexpr int kBuilding = 1003;
constexpr int kBlast = 1006;
constexpr int kHealer = CAirUnit::kHealerNameId;

// Tanks carry no weapon and have no troop row (speed 0): they stand still
// and never shoot, so only the unit under test acts.
const char* kKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\"/>"
    "<Entity id=\"1002\" type=\"103\" weapon=\"1\"/>"
    "<Entity id=\"1003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1006\" type=\"104\"/>"
    "<Entity id=\"20009\" type=\"103\" weapon=\"1\"/>"
    "</EntityConfig>";
// Weapon 1 is the one that the plane and the healer name in kKinds; the blast kind names none, so
// the damage it does is its own blast.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig><Weapon id="1"><Bullet type="4" speed="2000"/></Weapon></WeaponConfig>
)";

using Row = std::vector<std::pair<std::string, std::string>>;
// One level 1 row, the level that make() creates its units with. Both attacks are 10 and the
// damage range is 40, and the losses expected in the tests are worked out from these numbers. The
// values are strings because writeDump() pastes them into the XML as they are.
Row troop(int id, const char* range, const char* favour, const char* multiply) {
  return {{"Fid", std::to_string(id)},
          {"Flevel", "1"},
          {"Fblood", "100"},
          {"Fground_attack", "10"},
          {"Fair_attack", "10"},
          {"Frange_of_fire", range},
          {"Fspeed_of_fire", "0.5"},
          {"Fmove_speed", "2"},
          {"Fdamage_range", "40"},
          {"Fattack_favour", favour},
          {"Fattack_multiply", multiply}};
}

// Swaps the shared configuration for kKinds and adds the troop and weapon tables, then the map and
// the unit manager through which every unit here is made.
class BlastAirTest : public battlekit::BattleTest {
 protected:
  BlastAirTest() {
    // The base constructor has already put a unit configuration built from kEntities on the scene,
    // so the child with tag 0 is taken off before its replacement is added.
    scene->removeChildByTag(0);
    // Overwrites the file that the base fixture wrote; this has to come before create(), which
    // builds the configuration from it.
    env.writable().write("config/entity.xml", kKinds);
    CUnitConfig* kinds = CUnitConfig::create();
    EXPECT_NE(kinds, nullptr);
    if (kinds != nullptr) scene->addChild(kinds);
    // Only the units under test get rows. The blast unit favours kind 1001 with a multiplier of
    // 1.55, the two aircraft favour nothing.
    writeDump("t_dict_soldiers.xml", {troop(kBlast, "60", "1001", "1.55"),
                                      troop(kPlane, "40", "", "1"), troop(kHealer, "60", "", "1")});
    CCorpsData* corps = CCorpsData::create();
    EXPECT_NE(corps, nullptr);
    if (corps != nullptr) scene->addChild(corps);
    // Made with new, so the fixture holds a reference of its own; once the scene has the table,
    // release() gives that reference up and leaves the scene as the owner.
    auto* weapons = new CWeaponConfig();
    EXPECT_TRUE(weapons->loadText(kWeapons, "weapon.xml"));
    weapons->setTag(2);
    scene->addChild(weapons);
    weapons->release();
    CBullet::resetBulletCount();
    map = makeMap();
    mgr = makeMgr();
  }
  Vec2 at(float x, float y) const { return map->convertTileToMapCoord(Vec2(x, y)); }
  // Buildings and combat units have separate factory calls in the manager. The total must be set
  // before the current hit points, because setting it also fills the unit up: with cur left at -1
  // the unit starts whole at hp.
  CEntity* make(int camp, int nameId, const Vec2& point, int hp = 100, int cur = -1) {
    CEntity* e = nameId == kBuilding ? mgr->createBuildingUnit(camp, nameId, 1, point, 0, true)
                                     : mgr->createCombatUnit(camp, nameId, 1, point, 0);
    EXPECT_NE(e, nullptr);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    if (cur >= 0) e->setCurrentHp(cur);
    return e;
  }
  // Null stands for both no goal at all and a goal without a target, so a comparison with an
  // entity is valid in either state.
  CEntity* targetOf(CEntity* e) {
    CEntity::GOAL* goal = e->getCurrentGoal();
    return goal != nullptr ? goal->target : nullptr;
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(BlastAirTest, TheUnitManagerMakesEachKindItsClass) {
  struct Case {
    int nameId;
    bool air, blast, healer;
    int atk;  // against a tank
  };
  // The tank has no troop row and so an attack of 0. The blast unit shows 10 even against its
  // favoured kind: the 1.55 multiplier is not part of getATK() but comes in with the blast itself.
  const Case cases[] = {{kTank, false, false, false, 0},
                        {kPlane, true, false, false, 10},
                        {kHealer, true, false, true, -10},
                        {kBlast, false, true, false, 10}};
  CEntity* tank = make(kOther, kTank, at(30, 30));
  for (const Case& c : cases) {
    CEntity* e = make(kPlayer, c.nameId, at(5, 5));
    auto* air = dynamic_cast<CAirUnit*>(e);
    EXPECT_NE(dynamic_cast<CCombatUnit*>(e), nullptr) << c.nameId;
    EXPECT_EQ(air != nullptr, c.air) << c.nameId;
    EXPECT_EQ(dynamic_cast<CBlastUnit*>(e) != nullptr, c.blast) << c.nameId;
    EXPECT_EQ(air != nullptr && air->isHealer(), c.healer) << c.nameId;
    EXPECT_EQ(e->getATK(tank), c.atk) << c.nameId << ": the healer's attack is negated";
  }
}

TEST_F(BlastAirTest, TheBlastHurtsHostileEntitiesAroundTheTargetThenTheUnitDies) {
  CEntity* target = make(kOther, kTank, at(20, 20));
  const Vec2 t = target->getPosition();
  // The favoured kind 1001 takes 10 x 1.55 = 15.5, cut to 15; within the
  // 40-point damage range only.
  struct Case {
    const char* what;
    int camp, nameId;
    Vec2 offset;
    int loss;
  };
  // The offsets lie 10, 30, 20, about 7 and exactly 40 points from the target. The last one pins
  // the limit as exclusive: at 40 points the blast no longer hurts. The building is not favoured
  // and loses the plain 10.
  const Case cases[] = {{"hostile favoured", kOther, kTank, Vec2(10, 0), 15},
                        {"hostile building", kOther, kBuilding, Vec2(0, 30), 10},
                        {"system side", 0, kTank, Vec2(-20, 0), 15},
                        {"friend beside the target", kPlayer, kTank, Vec2(5, 5), 0},
                        {"hostile just outside", kOther, kTank, Vec2(40, 0), 0}};
  std::vector<CEntity*> others;
  // With 1000 hit points none of the bystanders can die, so each loss can be read off exactly.
  for (const Case& c : cases) others.push_back(make(c.camp, c.nameId, t + c.offset, 1000));
  auto* bomber = dynamic_cast<CBlastUnit*>(make(kPlayer, kBlast, at(21, 20)));
  ASSERT_NE(bomber, nullptr);
  // Without the favour loaded from the troop row the expected loss would be 10 instead of 15, so a
  // table problem stops the test here.
  ASSERT_EQ(bomber->getFavour().count(kTank), 1u);
  bomber->AttackTarget(target);  // a nearer hostile would be its own choice
  run(1.0);
  EXPECT_TRUE(bomber->isDead());
  EXPECT_EQ(target->getCurrentHp(), 100 - 15);
  // others was filled in the order of cases, so the same index gives an entity and its expected
  // loss.
  for (size_t i = 0; i < others.size(); ++i) {
    EXPECT_EQ(others[i]->getCurrentHp(), 1000 - cases[i].loss) << cases[i].what;
  }
}

// The blast's damage is a float (attack x multiply): beyond the int range it
// cuts to the largest int instead of wrapping to a negative number.
TEST_F(BlastAirTest, ABlastBeyondTheIntRangeSaturates) {
  // With INT_MAX hit points the target dies only if the hit is the full INT_MAX; a smaller or a
  // wrapped negative amount would leave it alive.
  CEntity* target = make(kOther, kTank, at(20, 20), INT_MAX);
  auto* bomber = dynamic_cast<CBlastUnit*>(make(kPlayer, kBlast, at(21, 20)));
  ASSERT_NE(bomber, nullptr);
  // 2,000,000,000 x 1.55 is 3,100,000,000, above the int maximum of 2,147,483,647.
  bomber->setPropValue(CEntity::PROP_GROUND_ATK, Value(2000000000));  // x 1.55 for the tank
  bomber->AttackTarget(target);
  run(1.0);
  EXPECT_TRUE(bomber->isDead());
  EXPECT_TRUE(target->isDead()) << "hit for INT_MAX";
}

TEST_F(BlastAirTest, ABlastUnitAnimatesItsAttackAtMostOnceAndBlastsNextToTheTarget) {
  struct Case {
    float fireRadius;
    int attacks;  // entries into STATUS_FIRE before the blast
  };
  // The target is six tiles away. With a radius of 0 the unit never comes into firing range on its
  // way and goes off without the animation; with 400 it is in range and plays it once, then still
  // has to close in before it blasts.
  for (const Case c : {Case{0.0f, 0}, Case{400.0f, 1}}) {
    CEntity* target = make(kOther, kTank, at(20, 26));
    CEntity* bomber = make(kPlayer, kBlast, at(20, 20));
    bomber->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(c.fireRadius));
    int attacks = 0;
    int previous = bomber->getStatus();
    // Steps frame by frame, for 20 s at most, because the status has to be seen in each frame.
    for (int i = 0; i < 400 && !bomber->isDead(); ++i) {
      run(0.05);
      const int status = bomber->getStatus();
      // Counts only the change into STATUS_FIRE, so an attack that lasts many frames counts once.
      if (status == STATUS_FIRE && previous != STATUS_FIRE) ++attacks;
      previous = status;
    }
    EXPECT_TRUE(bomber->isDead()) << c.fireRadius;
    EXPECT_EQ(attacks, c.attacks) << c.fireRadius;
    EXPECT_LT(target->getCurrentHp(), 100) << c.fireRadius;
    EXPECT_EQ(bomber->getFireTimes(), 0) << "a blast unit counts no shots";
    // The target survives the blast with 85 of its 100 hit points; it is removed so that the next
    // bomber cannot choose it or hit it as well.
    target->setDead();
  }
}

TEST_F(BlastAirTest, ABlastUnitKeepsItsTargetAndGoesIdleTheMomentItIsLost) {
  CEntity* far = make(kOther, kTank, at(20, 36));
  CEntity* bomber = make(kPlayer, kBlast, at(20, 20));
  bomber->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(1000.0f));  // attacks at once
  run(0.1);
  ASSERT_EQ(targetOf(bomber), far);
  // Added only after the bomber has taken the far tank. This one is 2 tiles away instead of 16, so
  // a new search would prefer it.
  CEntity* near = make(kOther, kTank, at(22, 20));
  run(0.5);
  EXPECT_EQ(targetOf(bomber), far) << "an attacking blast unit does not search";
  EXPECT_EQ(bomber->getStatus(), STATUS_FIRE);
  far->setDead();
  // A single frame, to catch the idle state before the next search gives the unit a new target.
  run(0.05);
  EXPECT_EQ(bomber->getStatus(), STATUS_IDLE) << "freed from its attack status";
  EXPECT_NE(targetOf(bomber), far);
  run(0.1);
  EXPECT_EQ(targetOf(bomber), near) << "idle again, it searches";
}

TEST_F(BlastAirTest, AnAircraftFliesOverBlockedTilesAndNeverSwitchesTargets) {
  // A wall across rows 0 to 39 at column 14, between the plane at column 10 and its target at
  // column 20, so the straight line has to cross it.
  for (int y = 0; y < 40; ++y) map->setBlock(Vec2(14, static_cast<float>(y)));
  CEntity* far = make(kOther, kTank, at(20, 10), 1000);
  auto* plane = dynamic_cast<CAirUnit*>(make(kPlayer, kPlane, at(10, 10)));
  ASSERT_NE(plane, nullptr);
  run(0.1);
  ASSERT_EQ(targetOf(plane), far);
  // Placed right beside the plane once its target is fixed, to tempt it to switch.
  CEntity* near = make(kOther, kTank, at(11, 11), 1000);
  bool crossed = false;
  // Runs until the first shot, at most 600 frames or 30 s; a plane that never arrives fails the
  // checks below instead of hanging the test.
  for (int i = 0; i < 600 && plane->getFireTimes() == 0; ++i) {
    run(0.05);
    EXPECT_EQ(targetOf(plane), far) << "never switches";
    // Sticky: one frame over column 14 is enough, as the plane has left it again by the time it
    // fires.
    crossed = crossed || map->convertMapToTileCoord(plane->getPosition()).x == 14;
  }
  EXPECT_TRUE(crossed) << "flew over the blocked column";
  EXPECT_TRUE(plane->isDirectPath());
  EXPECT_GE(plane->getFireTimes(), 1);
  // The first shot has only just been fired; this gives its bullet time to land.
  run(1.0);
  EXPECT_LT(far->getCurrentHp(), 1000);
  EXPECT_EQ(near->getCurrentHp(), 1000);
}

TEST_F(BlastAirTest, TheHealerRepairsHurtFriendsOnlyUpToTheirMaximum) {
  CEntity* hurt = make(kPlayer, kTank, at(12, 10), 100, 60);
  // Nearer to the healer than the hurt tank, so picking by distance alone would choose the wrong
  // friend.
  CEntity* whole = make(kPlayer, kTank, at(11, 10), 100);
  CEntity* hurtEnemy = make(kOther, kTank, at(10, 12), 100, 60);
  CEntity* healer = make(kPlayer, kHealer, at(10, 10));
  run(0.1);
  ASSERT_EQ(targetOf(healer), hurt);
  EXPECT_EQ(healer->getCurrentGoal()->type, CEntity::GOAL_HEAL);
  run(3.0);
  EXPECT_EQ(hurt->getCurrentHp(), 100) << "healed, never above the maximum";
  EXPECT_EQ(whole->getCurrentHp(), 100);
  EXPECT_EQ(hurtEnemy->getCurrentHp(), 60) << "a healer never attacks";
  const int shots = healer->getFireTimes();
  // 40 hit points are missing and each shot restores 10, so at least 40 / 10 = 4 shots are needed.
  EXPECT_GE(shots, 4);
  run(1.0);
  EXPECT_EQ(healer->getFireTimes(), shots) << "no shot at a friend that is whole";
  // The goal outlives the repair: the healer keeps its friend as target and only stops shooting.
  EXPECT_EQ(targetOf(healer), hurt);
}

// The replay clock counts down, so an action is due once the clock has fallen to its time. No
// frames run here: each change comes from the direct doActionList() calls.
TEST_F(BlastAirTest, AReplayedBlastHurtsAroundTheRecordedTileOnceWithoutTheUnitDying) {
  CEntity* target = make(kOther, kTank, at(20, 20), 1000);
  CEntity* friendly = make(kPlayer, kTank, target->getPosition() + Vec2(5, 0), 1000);
  // Stands away from the recorded tiles on purpose: the blast has to follow the recorded target
  // tile (20, 20), not the place where the unit happens to be.
  auto* bomber = dynamic_cast<CBlastUnit*>(make(kPlayer, kBlast, at(25, 25)));
  ASSERT_NE(bomber, nullptr);
  google::protobuf::RepeatedPtrField<msg::entity_action> actions;
  msg::entity_action* fire = actions.Add();
  fire->set_time(10.0f);
  fire->set_type(ACTION_FIRE);
  fire->set_posx(21);
  fire->set_posy(20);
  fire->set_target_posx(20);
  fire->set_target_posy(20);
  bomber->setActionList(actions);
  bomber->doActionList(11.0f, 0.05f);
  EXPECT_EQ(target->getCurrentHp(), 1000) << "not due yet";
  // Repeating the same clock value checks that a fire already carried out is not carried out
  // again.
  for (int i = 0; i < 3; ++i) bomber->doActionList(10.0f, 0.05f);
  EXPECT_EQ(target->getCurrentHp(), 1000 - 15) << "one blast for one recorded fire";
  EXPECT_EQ(friendly->getCurrentHp(), 1000);
  EXPECT_FALSE(bomber->isDead());
}

TEST_F(BlastAirTest, AReplayedBlastUnitStillFiringDiesAtItsRecordedDeath) {
  CEntity* target = make(kOther, kTank, at(20, 20), 1000);
  auto* bomber = dynamic_cast<CBlastUnit*>(make(kPlayer, kBlast, at(21, 20)));
  ASSERT_NE(bomber, nullptr);
  google::protobuf::RepeatedPtrField<msg::entity_action> actions;
  msg::entity_action* fire = actions.Add();
  fire->set_time(10.0f);
  fire->set_type(ACTION_FIRE);
  fire->set_posx(21);
  fire->set_posy(20);
  fire->set_target_posx(20);
  fire->set_target_posy(20);
  // The later event has the smaller time, and it is added after the shot, in the order in which
  // the falling clock reaches them.
  msg::entity_action* dead = actions.Add();
  dead->set_time(9.0f);
  dead->set_type(ACTION_DEAD);
  dead->set_posx(21);
  dead->set_posy(20);
  bomber->setActionList(actions);
  float clock = 10.0f;
  // At most ten calls, from 10.0 down to 9.55, so the clock is still above the 9.5 used next and
  // well before the recorded death at 9.0.
  for (int i = 0; i < 10 && !bomber->isFire(); ++i, clock -= 0.05f)
    bomber->doActionList(clock, 0.05f);
  ASSERT_TRUE(bomber->isFire()) << "the recorded shot puts it in its firing status";
  bomber->doActionList(9.5f, 0.05f);
  EXPECT_FALSE(bomber->isDead()) << "not due yet";
  bomber->doActionList(9.0f, 0.05f);
  EXPECT_TRUE(bomber->isDead()) << "its recorded death comes although it is still firing";
  EXPECT_LT(target->getCurrentHp(), 1000);
}

}  // namespace
