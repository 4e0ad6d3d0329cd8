// Combat units: target choice and switching, firing cadence and the firing
// status, walking to a target around blocked tiles, headings, the distance
// to a target, guarding, and the goals that a forgotten target ends.

#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <set>
#include <utility>
#include <vector>

#include "BattleKit.h"
#include "battlesim/Boss.h"
#include "battlesim/CBullet.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CUnitPart.h"
#include "battlesim/CWeapon.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CBossData.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "widgets/ShareFunction.h"

namespace {

using engine::Value;
using engine::Vec2;

// 2 has no bullets: a shot with it hurts nobody.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig>
  <Weapon id="1"><Bullet type="4" speed="2000"/></Weapon>
  <Weapon id="2"/>
</WeaponConfig>
)";

// A ground unit whose weapon and path kind the test sets.
class Trooper : public CCombatUnit {
 public:
  // Returns null when initCombatUnit refuses the kind or the point. The values are set after the
  // initialisation, so they override whatever it loaded for nameId and the tests can count with
  // fixed numbers: 100 hit points, 10 damage a shot, one shot per 0.5 s. The result is
  // autoreleased, so it has to be added to the map before the next frame, as trooper() does.
  static Trooper* make(int camp, const Vec2& point, bool armed = true, int nameId = 1001) {
    auto* t = new Trooper();
    if (!t->initCombatUnit(camp, nameId, 1, point, 0)) {
      delete t;
      return nullptr;
    }
    t->setPropValue(PROP_TOTAL_HP, Value(100));
    t->setPropValue(PROP_GROUND_ATK, Value(10));
    t->setPropValue(PROP_FIRE_RADIUS, Value(100.0f));
    t->setPropValue(PROP_FIRE_RATE, Value(0.5f));
    t->setPropValue(PROP_MOVE_SPEED, Value(2.0f));
    // An unarmed trooper keeps whatever initCombatUnit left in m_pWeapon;
    // NoWeaponOrNoFireRateNeverLeavesTheUnitFiringForGood relies on that.
    if (armed) t->m_pWeapon = t->makeWeapon(1);
    t->autorelease();
    return t;
  }
  using CCombatUnit::distanceTo;
  // Puts the unit into the break-through state without a wall on the map. A later updatePath sets
  // the flag again, so this has to come after the order whose path it is to override.
  void setDirect(bool direct) { m_bDirectPath = direct; }
  // Takes weapon ids from kWeapons. With arm(1, 2) only the ground weapon has a bullet, so a
  // target that loses hit points shows which of the two was chosen.
  void arm(int ground, int air) {
    m_pWeapon = makeWeapon(ground);
    m_pAirWeapon = makeWeapon(air);
  }
};

class CombatUnitTest : public battlekit::BattleTest {
 protected:
  // The map comes before the unit manager and the weapon table before any trooper, as
  // Trooper::make asks for weapon 1 at once.
  CombatUnitTest() {
    map = makeMap();
    mgr = makeMgr();
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(kWeapons, "weapon.xml"));
    table->setTag(2);
    scene->addChild(table);
    // The scene holds its own reference after addChild, so this gives up the one that new
    // returned.
    table->release();
    // The bullet count is static and would otherwise carry over from the test that ran before.
    CBullet::resetBulletCount();
  }
  // Tests give places in tiles, while units and paths use map coordinates; points for units go
  // through here.
  Vec2 at(float x, float y) const { return map->convertTileToMapCoord(Vec2(x, y)); }
  // The default of 1000 hit points outlasts the shots of 10 in these tests, so a target dies only
  // where a test asks for it with a smaller hp or setDead.
  CEntity* enemy(const Vec2& point, int hp = 1000) {
    CEntity* e = mgr->createCombatUnit(kOther, 1001, 1, point, 0);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    return e;
  }
  // Goes to the map directly and not through the unit manager, because the manager would create
  // its own class and not a Trooper.
  Trooper* trooper(const Vec2& point, bool armed = true, int nameId = 1001) {
    Trooper* t = Trooper::make(kPlayer, point, armed, nameId);
    map->addUnit(t, 0);
    return t;
  }
  // Null means either no goal at all or a goal without a target; tests that care about the
  // difference check getCurrentGoal as well.
  CEntity* targetOf(CCombatUnit* u) {
    CEntity::GOAL* goal = u->getCurrentGoal();
    return goal != nullptr ? goal->target : nullptr;
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

// updateTarget returns true when it takes a new target and false when it keeps the old one. The
// far enemy is created and chosen first, so that the nearer one is a real candidate for the second
// and third call, which differ only in the direct-path flag.
TEST_F(CombatUnitTest, AGroundUnitOnANormalPathKeepsItsTargetOnADirectPathItSwitches) {
  Trooper* unit = trooper(at(10, 10));
  // Wide enough to take in the enemy 20 tiles away.
  unit->setDefRange(5000);
  CEntity* far = enemy(at(30, 10));
  EXPECT_TRUE(unit->updateTarget(true));
  ASSERT_EQ(targetOf(unit), far);
  EXPECT_EQ(unit->getCurrentGoal()->type, CEntity::GOAL_ATTACK);
  CEntity* near = enemy(at(12, 10));
  EXPECT_FALSE(unit->updateTarget(false)) << "walking a normal path: no switch";
  EXPECT_EQ(targetOf(unit), far);
  unit->setDirect(true);
  EXPECT_TRUE(unit->updateTarget(false)) << "breaking through: any new candidate";
  EXPECT_EQ(targetOf(unit), near);
  // The goal below resumes when the new target dies.
  near->setDead();
  // Two ticks: the switch put the new attack on top of the old one, and the old goal must come
  // back by itself without another updateTarget call from the test.
  run(0.1);
  EXPECT_EQ(targetOf(unit), far);
}

// One run(0.05) is one tick. The target is far beyond the fire radius of 100, so the first tick
// can only plan. The position is compared exactly, as any step at all would change it.
TEST_F(CombatUnitTest, AnAttackerOutOfRangePlansOnOneTickAndWalksFromTheNext) {
  Trooper* unit = trooper(at(10, 10));
  CEntity* target = enemy(at(30, 10));
  unit->AttackTarget(target);
  const Vec2 start = unit->getPosition();
  run(0.05);
  EXPECT_FALSE(unit->getPath().empty()) << "a path is planned";
  EXPECT_EQ(unit->getPosition(), start) << "and not walked in the same tick";
  run(0.05);
  EXPECT_NE(unit->getPosition(), start);
  EXPECT_EQ(unit->getStatus(), STATUS_MOVE);
}

// The first shot falls in the first tick and the next ones follow 0.5 s apart, at about 0.05,
// 0.55, 1.05 and 1.55 s. The checks stand at 0.1, 0.45, 0.65 and 1.75 s, well away from these
// moments, so that rounding of the summed ticks cannot move a shot across a check.
TEST_F(CombatUnitTest, FiresOncePerFireRatePeriod) {
  Trooper* unit = trooper(at(10, 10));
  CEntity* target = enemy(at(11, 10));
  unit->AttackTarget(target);
  run(0.1);
  EXPECT_EQ(unit->getFireTimes(), 1);
  EXPECT_EQ(unit->getStatus(), STATUS_FIRE);
  run(0.35);
  EXPECT_EQ(unit->getFireTimes(), 1) << "still within the 0.5 s period";
  run(0.2);
  EXPECT_EQ(unit->getFireTimes(), 2);
  run(1.1);
  EXPECT_EQ(unit->getFireTimes(), 4);
  // The last check comes about 0.2 s after the fourth shot, long enough for its bullet, at speed
  // 2000, to cover one tile and hit: 1000 - 40 = 960.
  EXPECT_EQ(target->getCurrentHp(), 1000 - 10 * 4);
}

// Both cases lack what normally ends a shot: the first has no weapon, the second a period of zero.
// The unit must still leave STATUS_FIRE, or it could neither fire again nor walk.
TEST_F(CombatUnitTest, NoWeaponOrNoFireRateNeverLeavesTheUnitFiringForGood) {
  Trooper* unarmed = trooper(at(10, 10), false);
  CEntity* target = enemy(at(11, 10));
  unarmed->AttackTarget(target);
  run(0.3);
  EXPECT_NE(unarmed->getStatus(), STATUS_FIRE);
  // The attempt is counted although no weapon fired, which proves that the unit did enter the
  // firing step and came out of it.
  EXPECT_GE(unarmed->getFireTimes(), 1);

  Trooper* quick = trooper(at(10, 12));
  quick->setPropValue(CEntity::PROP_FIRE_RATE, Value(0.0f));
  quick->AttackTarget(target);
  // Ten ticks. Only a lower bound is checked, since a shot and its end fall on different steps and
  // the exact rhythm is not the point.
  run(0.5);
  EXPECT_GE(quick->getFireTimes(), 3) << "each shot ends at the next step";
  run(0.1);
  quick->setSilent();
  // Read after setSilent, so that every shot fired before it is already in the number.
  const int shots = quick->getFireTimes();
  run(0.5);
  EXPECT_EQ(quick->getFireTimes(), shots) << "a silent unit no longer fires";
}

TEST_F(CombatUnitTest, WalksAroundBlockedTilesToItsTargetAndFires) {
  Trooper* unit = trooper(at(10, 10));
  // Small enough that the unit cannot hit the target from its own side of the wall and has to walk
  // round.
  unit->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(40.0f));
  // A wall of blocks across the straight way, open at its ends.
  for (int y = 6; y <= 14; ++y) map->setBlock(Vec2(14, static_cast<float>(y)));
  CEntity* target = enemy(at(18, 10));
  unit->AttackTarget(target);
  std::vector<Vec2> visited;
  // Gives up after 400 ticks, which is 20 s, so that a unit that is stuck fails the check below
  // and does not hang the test. The tile is noted after each tick, and the wall is checked against
  // every tile noted.
  for (int i = 0; i < 400 && unit->getFireTimes() == 0; ++i) {
    run(0.05);
    visited.push_back(map->convertMapToTileCoord(unit->getPosition()));
  }
  EXPECT_GE(unit->getFireTimes(), 1) << "reached its fire radius";
  EXPECT_FALSE(unit->isDirectPath());
  for (const Vec2& tile : visited) {
    const bool onWall = tile.x == 14 && tile.y >= 6 && tile.y <= 14;
    EXPECT_FALSE(onWall) << tile.x << "," << tile.y;
  }
  // Firing starts at 40 from the target's edge, which lies 32 from its centre, so about 72 between
  // the positions; 100 leaves room for the last step.
  EXPECT_LT(unit->getPosition().distance(target->getPosition()), 100.0f);
}

// With a period of 1 s the shots fall at about 0.05, 0.55, 1.05 and 2.05 s: two waits of half a
// second, then a whole one. The checks stand at 0.05, 0.65, 1.25, 1.85 and 2.35 s.
TEST_F(CombatUnitTest, GeneralSkillNineQuickensOnlyTheFirstShots) {
  loadGeneralSkills({{9, 1, 50, 2}});  // the first 2 shots wait half the period
  msg::general_skill_info skill;
  skill.set_id(9);
  skill.set_level(1);
  // Added for the player's camp before the trooper fires, since the quickening applies from its
  // first shot on.
  GeneralSkillImpl::getGSkillImpl()->addSkill(skill, kPlayer, 509);
  Trooper* unit = trooper(at(10, 10));
  unit->setPropValue(CEntity::PROP_FIRE_RATE, Value(1.0f));
  CEntity* target = enemy(at(11, 10));
  unit->AttackTarget(target);
  run(0.05);
  ASSERT_EQ(unit->getFireTimes(), 1);
  run(0.6);
  EXPECT_EQ(unit->getFireTimes(), 2) << "0.5 s after the first shot";
  run(0.6);
  EXPECT_EQ(unit->getFireTimes(), 3) << "0.5 s after the second (the counter includes it)";
  run(0.6);
  EXPECT_EQ(unit->getFireTimes(), 3) << "the third waits the whole second";
  run(0.5);
  EXPECT_EQ(unit->getFireTimes(), 4);
}

// The enemy has 10 hit points, so a single shot kills it and the attack ends soon. While the
// attack runs, the walk waits in the queue and is not lost; the attack has used the path for
// itself, so the resumed walk must plan anew.
TEST_F(CombatUnitTest, AWalkToAPointAttacksOnTheWayAndResumes) {
  Trooper* unit = trooper(at(10, 10));
  unit->setDefRange(150);
  unit->GotoTarget(at(10, 30));
  CEntity* onTheWay = enemy(at(12, 10), 10);
  run(0.1);
  EXPECT_EQ(targetOf(unit), onTheWay);
  EXPECT_EQ(unit->getQueuedGoalTypes(), (std::vector<int>{CEntity::GOAL_GOTO}));
  run(1.0);
  EXPECT_TRUE(onTheWay->isDead());
  EXPECT_EQ(unit->getCurrentGoal()->type, CEntity::GOAL_GOTO) << "the walk resumes";
  EXPECT_FALSE(unit->getPath().empty()) << "with a new path: the attack cleared it";
}

}  // namespace

namespace {

// A kind in no troop table, with a blood bar; the boss table gives it values.
const char* kBossKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\"/>"
    "<Entity id=\"2001\" type=\"100\" bloodbar=\"4,30\"/>"
    "<Entity id=\"2002\" type=\"100\"/>"
    "<Entity id=\"2003\" type=\"109\"/>"
    "<Entity id=\"1002\" type=\"103\"/>"
    "</EntityConfig>";

class BossUnitTest : public battlekit::BattleTest {
 protected:
  // The order matters: the file under config and the table dump are written before the objects
  // that load them are created, and both tables are on the scene before any unit is made.
  BossUnitTest() {
    // Takes the base fixture's node with tag 0 off the scene, so that the kinds loaded from
    // kBossKinds take its place.
    scene->removeChildByTag(0);
    env.writable().write("config/entity.xml", kBossKinds);
    CUnitConfig* kinds = CUnitConfig::create();
    EXPECT_NE(kinds, nullptr);
    if (kinds != nullptr) scene->addChild(kinds);
    // 2001 has a value in each column used, 2002 a defence range of 0, and 2003 no defence range
    // at all. 1001 and 1002 get no row, which makes them the kinds that are no boss.
    writeDump("t_dict_hero_new.xml", {{{"Fid", "2001"},
                                       {"Fblood", "800"},
                                       {"Fattack_range", "90"},
                                       {"Fattack_time", "2"},
                                       {"Fspeed", "3"},
                                       {"Fdamage_range", "25"},
                                       {"Fdef_range", "300"},
                                       {"Fattack_favour", "1001,1003"}},
                                      {{"Fid", "2002"}, {"Fblood", "500"}, {"Fdef_range", "0"}},
                                      {{"Fid", "2003"}, {"Fblood", "500"}}});
    CBossData* bosses = CBossData::create();
    EXPECT_NE(bosses, nullptr);
    if (bosses != nullptr) scene->addChild(bosses);
    map = makeMap();
    mgr = makeMgr();
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(kWeapons, "weapon.xml"));
    table->setTag(2);
    scene->addChild(table);
    table->release();
  }
  // Puts each unit on tile (10, 10). Null comes back both when the creation fails and when the
  // result is not a combat unit, so a test that depends on the class checks it first.
  CCombatUnit* make(int camp, int nameId) {
    return dynamic_cast<CCombatUnit*>(
        mgr->createCombatUnit(camp, nameId, 1, map->convertTileToMapCoord(Vec2(10, 10)), 0));
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(BossUnitTest, AKindWithoutATroopRowTakesTheBossTable) {
  // The map's area used as a distance: a number greater than the way between two points of the
  // map, so the range never excludes a target.
  const float wholeMap =
      map->getMapNode()->getContentSize().width * map->getMapNode()->getContentSize().height;
  struct Case {
    int nameId;
    int hp;
    float defRange;   // after initialisation
    float fromTable;  // after setDef(true)
    size_t favours;
  };
  const Case cases[] = {
      {2001, 800, 300, 300, 2},
      {2002, 500, wholeMap, 0, 0},  // below 1: the whole map, but setDef stores it as it is
  };
  // setDef(true) reads the range from the table again and setDef(false) opens it to the whole map.
  // 2001 goes 300, 300, whole map; 2002 goes whole map, 0, whole map, so its range after
  // setDef(true) differs from the one it was created with.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameId);
    CCombatUnit* boss = make(kOther, c.nameId);
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getHp(), c.hp);
    EXPECT_EQ(boss->getDefense(), 0);
    EXPECT_EQ(boss->getDefRange(), c.defRange);
    EXPECT_EQ(boss->getFavour().size(), c.favours);
    boss->setDef(true);
    EXPECT_EQ(boss->getDefRange(), c.fromTable);
    boss->setDef(false);
    EXPECT_EQ(boss->getDefRange(), wholeMap);
  }
  CCombatUnit* first = make(kOther, 2001);
  EXPECT_EQ(first->getFireRadius(), 90.0f);
  EXPECT_EQ(first->getFireRate(), 2.0f);
  // The comma-separated text "1001,1003" becomes a set, so neither order nor repeats in the table
  // would matter.
  EXPECT_EQ(first->getFavour(), (std::set<int>{1001, 1003}));
  CCombatUnit* plain = make(kOther, 1001);
  EXPECT_EQ(plain->getBossSign(), nullptr) << "a kind in neither table is no boss";
}

// The choice depends on the type and on the boss row together: 1002, of type 103 and without a
// row, gets the air weapon; 2003, of type 109 and with a row, gets the ground weapon, as does
// 1001.
TEST_F(BossUnitTest, OnlyPlainAirUnitsAreShotWithTheAirWeapon) {
  struct Case {
    int nameId;
    bool hurt;  // the ground weapon hits, the air weapon (no bullets) does not
  };
  const Case cases[] = {{1002, false}, {2003, true}, {1001, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.nameId);
    CCombatUnit* target = make(kOther, c.nameId);
    // Gives all three targets the same hit points, whichever table their kind has them from, so
    // the comparison with 500 below holds for the ones that are no boss.
    target->setPropValue(CEntity::PROP_TOTAL_HP, Value(500));
    Trooper* gunner = Trooper::make(kPlayer, map->convertTileToMapCoord(Vec2(12, 10)));
    map->addUnit(gunner, 0);
    gunner->arm(1, 2);
    // Called directly, without a goal or a search for targets, so that nothing but the choice of
    // the weapon decides the result.
    gunner->firing(target);
    EXPECT_EQ(gunner->getFireTimes(), 1);
    // Time for the bullet to arrive; the hit is not counted when the shot is fired.
    run(0.3);
    // A boss keeps its hit points and counts the hit in its damage total.
    auto* boss = dynamic_cast<Boss*>(target);
    EXPECT_EQ(boss != nullptr ? boss->getDamage() > 0 : target->getCurrentHp() < 500, c.hurt);
    // The next case puts its pair on the same two tiles, so this one is taken out of the fight
    // first.
    gunner->setDead();
    target->setDead();
  }
}

// Both camps own a sign, and the difference is only whether it shows. It follows the blood bar:
// damage shows both, some seconds without damage hide both, and new damage brings them back.
TEST_F(BossUnitTest, TheBossSignShowsWithTheBarOfAHostileBoss) {
  CCombatUnit* hostile = make(kOther, 2001);
  CCombatUnit* own = make(kPlayer, 2001);
  ASSERT_NE(hostile->getBossSign(), nullptr);
  ASSERT_NE(own->getBossSign(), nullptr);
  EXPECT_FALSE(hostile->getBossSign()->isVisible());
  EXPECT_EQ(hostile->getBossSign()->getAnchorPoint(), Vec2(1, 0.5f));
  const engine::Rect bar = hostile->getBloodBar()->getBoundingBox();
  // With the anchor at (1, 0.5) the position is the middle of the sign's right edge, so the sign
  // ends 10 to the left of the bar, level with its middle.
  EXPECT_EQ(hostile->getBossSign()->getPosition(), Vec2(bar.getMinX() - 10, bar.getMidY()));
  hostile->delHp(10, nullptr);
  own->delHp(10, nullptr);
  EXPECT_TRUE(hostile->getBossSign()->isVisible());
  EXPECT_FALSE(own->getBossSign()->isVisible()) << "the player's own boss shows no sign";
  run(5.0);
  EXPECT_FALSE(hostile->getBossSign()->isVisible()) << "hidden with the bar";
  hostile->delHp(10, nullptr);
  EXPECT_TRUE(hostile->getBossSign()->isVisible());
  // The damage just before made the sign visible again, so this shows that deadEnd itself hides it
  // and not the timer of the bar.
  EXPECT_TRUE(hostile->deadEnd(0, ""));
  EXPECT_FALSE(hostile->getBossSign()->isVisible());
}

}  // namespace

namespace {

// The limit is inclusive. If the way round had 30 steps and the direct one 10, a factor of 3 would
// still walk round, and the next smaller float, 2.9999998, would break through. The test takes the
// ratio from the map's own two searches, so it holds whatever lengths they return.
TEST_F(CombatUnitTest, TheWayRoundIsTakenUpToThePathFactorTimesTheDirectWay) {
  // A wall of blocks with a far opening: the way round is much longer.
  for (int y = 2; y <= 30; ++y) map->setBlock(Vec2(15, static_cast<float>(y)));
  const Vec2 from = at(10, 20);
  CEntity* target = enemy(at(20, 20));
  std::deque<Vec2> around;
  std::deque<Vec2> direct;
  ASSERT_TRUE(map->FindConnectPath(from, target->getPosition(), around));
  ASSERT_TRUE(map->FindDirectPath(from, target->getPosition(), direct));
  const float ratio = static_cast<float>(around.size()) / static_cast<float>(direct.size());
  ASSERT_GT(ratio, 1.0f);
  // The factor is static and shared by all tests, so it is put back at the end. Only EXPECT checks
  // may stand in between: a failing ASSERT would return at once and leave the changed factor
  // behind.
  const float saved = CUnitConfig::m_fPathFactor;
  struct Case {
    float factor;
    bool directWay;
  };
  const Case cases[] = {{ratio, false}, {std::nextafter(ratio, 0.0f), true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.factor);
    CUnitConfig::m_fPathFactor = c.factor;
    Trooper* unit = trooper(from);
    unit->updatePath(target);
    EXPECT_EQ(unit->isDirectPath(), c.directWay);
    EXPECT_EQ(unit->getPath().size(), c.directWay ? direct.size() : around.size());
    unit->setDead();
  }
  CUnitConfig::m_fPathFactor = saved;
}

// The order starts the goal's timer at 1.0 s, so 1.9 s later it stands at 2.9 and the attack goes
// on; 0.2 s more bring it to 3.1, past the limit of three seconds. With no speed the unit never
// gets into its fire radius, so nothing else ends the attack.
TEST_F(CombatUnitTest, ABreakthroughAttackIsReplannedAfterThreeSeconds) {
  CEntity* target = enemy(at(30, 10));
  Trooper* unit = trooper(at(10, 10));
  unit->setPropValue(CEntity::PROP_MOVE_SPEED, Value(0.0f));  // it stays where it is
  unit->AttackTarget(target);                                 // an order starts at 1.0 s
  // Set after the order, so that the order cannot clear it again.
  unit->setDirect(true);
  run(1.9);
  ASSERT_EQ(unit->getCurrentGoal()->type, CEntity::GOAL_ATTACK);
  EXPECT_TRUE(unit->isDirectPath());
  run(0.2);
  EXPECT_FALSE(unit->isDirectPath()) << "re-planned while the target is alive";
  ASSERT_NE(unit->getCurrentGoal(), nullptr);
  EXPECT_LT(unit->getCurrentGoal()->timer, 1.0f) << "from idle, with a new goal";
  EXPECT_FALSE(target->isDead());
}

// The limit of 10 tiles is inclusive. No tick runs after refreshTarget, so the goal must be idle
// at once for a unit that is to plan again.
TEST_F(CombatUnitTest, AFallenWallReplansTheGroundUnitsNearItUnlessTheyWalkToAPoint) {
  struct Case {
    const char* what;
    float distance;  // tiles from the wall
    bool walking;    // on a go-to goal
    bool replanned;
  };
  const Case cases[] = {
      {"10 tiles away", 10, false, true},
      {"11 tiles away", 11, false, false},
      {"near, walking to a point", 2, true, false},
  };
  CEntity* target = enemy(at(40, 40));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trooper* unit = trooper(at(20 - c.distance, 20));
    if (c.walking) {
      unit->GotoTarget(at(5, 5));
    } else {
      unit->AttackTarget(target);
      unit->setDirect(true);
    }
    // This overload takes the place in tiles, not in map coordinates, so the point does not go
    // through at().
    unit->refreshTarget(Vec2(20, 20));  // the wall piece on (20, 20) fell
    EXPECT_EQ(unit->getCurrentGoal()->type == CEntity::GOAL_IDLE, c.replanned);
    // Only the unit 11 tiles away is still on its direct path: the one at 10 tiles lost it with
    // its goal, and the walking one never had it.
    EXPECT_EQ(unit->isDirectPath(), !c.replanned && !c.walking);
    unit->setDead();
  }
}

}  // namespace

namespace {

// Up is positive y and right is positive x, so (50, -50), down and to the right, gives 135.
// Headings stay from 0 up to below 360; the left side counts on from 180 and does not turn
// negative.
TEST_F(CombatUnitTest, HeadingsAreDegreesClockwiseFromUp) {
  Trooper* unit = trooper(at(10, 10));
  struct Case {
    Vec2 toward;  // from the unit
    float heading;
  };
  const Case cases[] = {{{0, 50}, 0},    {{50, 50}, 45},    {{50, 0}, 90},    {{50, -50}, 135},
                        {{0, -50}, 180}, {{-50, -50}, 225}, {{-50, 0}, 270}, {{-50, 50}, 315}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.toward.x << "," << c.toward.y);
    const Vec2 point = unit->getPosition() + c.toward;
    EXPECT_NEAR(unit->getDirection(point), c.heading, 1e-3);
    // No heading is negative, so a getDir that returned the angle but left its out parameter alone
    // would fail.
    float heading = -1;
    EXPECT_NEAR(unit->getDir(point, heading), c.heading, 1e-3);
    EXPECT_NEAR(heading, c.heading, 1e-3);
  }
}

// The result is 90 minus the heading, with 360 added when that falls below -180: 270 gives -180
// and stays, 292.5 gives -202.5 and becomes 157.5. Kind 1010 has a part named "weapon", kind 1001
// has none.
TEST_F(CombatUnitTest, TheWeaponDirectionCountsCounterClockwiseFromTheRight) {
  Trooper* plain = trooper(at(8, 8));
  Trooper* turning = trooper(at(10, 10), true, 1010);
  run(0.05);  // idle: the parts show their idle pictures
  CUnitPart* weapon = turning->getPart("weapon");
  ASSERT_NE(weapon, nullptr);
  struct Case {
    float heading;  // of the weapon part
    float weaponDir;
  };
  const Case cases[] = {{0, 90},      {90, 0},       {180, -90},   {270, -180},
                        {292.5f, 157.5f}, {337.5f, 112.5f}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.heading);
    weapon->setCurAngle(c.heading);
    EXPECT_FLOAT_EQ(turning->getWeaponDir(), c.weaponDir);
  }
  // The unit is turned first, so the 0 below comes from the lack of a weapon part and not from a
  // direction that was never set.
  plain->setDirection(4);
  EXPECT_EQ(plain->getWeaponDir(), 0.0f) << "no weapon part";
  bool mirrored = true;
  EXPECT_EQ(plain->getWeaponDir(mirrored), 0);
}

// Each case places a trooper at an offset from the target, checks the distance, and then lets one
// tick decide whether it fires. This ties distanceTo to the fire decision: 50, 30 and 44.7 are
// within the radius of 60, while 118 and 150 are not.
TEST_F(CombatUnitTest, DistanceToATargetIsToItsOutlineOrItsEdge) {
  // Building 1011: a diamond 200 wide and 100 high around its position.
  CEntity* hall = mgr->createBuildingUnit(kOther, 1011, 1, at(20, 20), 0, true);
  ASSERT_NE(hall, nullptr);
  hall->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
  CEntity* tank = enemy(at(20, 34));  // no outline: its half tile width (32) is taken off
  struct Case {
    const char* what;
    int nameId;
    CEntity* target;
    Vec2 offset;  // of the unit from the target
    float distance;
  };
  // The diamond's corners lie 100 to the side and 50 up and down, so 150 - 100 = 50 and 80 - 50 =
  // 30. Its upper right edge is the line x + 2y = 100; for (100, 50) the left side is 200, so the
  // distance is (200 - 100) / sqrt(5), about 44.7. The tank gives 150 - 32 = 118.
  const Case cases[] = {
      {"beyond the right corner", 1001, hall, {150, 0}, 50},
      {"above the top corner", 1001, hall, {0, 80}, 30},
      {"square to the upper right edge", 1001, hall, {100, 50}, 100 / std::sqrt(5.0f)},
      {"20010 measures from the centre", 20010, hall, {150, 0}, 150},
      {"a unit has no outline", 1001, tank, {150, 0}, 118},
      {"20010 against a unit", 20010, tank, {150, 0}, 150},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Trooper* unit = trooper(c.target->getPosition() + c.offset, true, c.nameId);
    EXPECT_NEAR(unit->distanceTo(c.target), c.distance, 1e-3);
    // The fire radius is measured that way: within 60 it fires at once.
    unit->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(60.0f));
    unit->AttackTarget(c.target);
    run(0.05);
    EXPECT_EQ(unit->getFireTimes(), c.distance <= 60 ? 1 : 0);
    unit->setDead();
  }
}

// The distance is measured once before the move, so an outline kept from that call would be out of
// date afterwards and still give 50. With the hall 100 further left the unit is 250 from its
// centre and 250 - 100 = 150 from its corner.
TEST_F(CombatUnitTest, DistanceToAMovedBuildingIsToItsOutlineWhereItIsNow) {
  // Building 1011: a diamond 200 wide and 100 high around its position.
  CEntity* hall = mgr->createBuildingUnit(kOther, 1011, 1, at(20, 20), 0, true);
  ASSERT_NE(hall, nullptr);
  Trooper* unit = trooper(hall->getPosition() + Vec2(150, 0));
  // The plain measure: a fresh outline, its nearest edge.
  auto plain = [&] {
    std::vector<Vec2> outline;
    EXPECT_TRUE(hall->getVecPoints(outline));
    float best = 999999.0f;
    for (size_t i = 0; i < outline.size(); ++i) {
      const float d = ShareFunction::getNearestDistance(
          outline[i], outline[(i + 1) % outline.size()], unit->getPosition());
      if (d >= 0 && d < best) best = d;
    }
    return best;
  };
  EXPECT_EQ(unit->distanceTo(hall), plain());
  EXPECT_NEAR(unit->distanceTo(hall), 50, 1e-3);
  hall->setPosition(hall->getPosition() - Vec2(100, 0));
  EXPECT_EQ(unit->distanceTo(hall), plain());
  EXPECT_NEAR(unit->distanceTo(hall), 150, 1e-3);
}

// The goal is set with ChangeGoal and not through an order, so that the same pair can be tried
// under a chase and under an attack. Holding fire must not end the chase, hence the check that the
// goal's type is unchanged.
TEST_F(CombatUnitTest, OnAChaseKind20009FiresOnlyAtAHurtTarget) {
  struct Case {
    const char* what;
    int nameId;
    int goal;
    bool hurt;
    bool fires;
  };
  const Case cases[] = {
      {"a unit chases and fires", 1001, CEntity::GOAL_CHASE, false, true},
      {"20009 holds fire at a whole target", 20009, CEntity::GOAL_CHASE, false, false},
      {"20009 fires at a hurt one", 20009, CEntity::GOAL_CHASE, true, true},
      {"20009 attacking fires at a whole one", 20009, CEntity::GOAL_ATTACK, false, true},
  };
  float y = 6;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntity* target = enemy(at(11, y));
    if (c.hurt) target->delHp(10, nullptr);
    Trooper* unit = trooper(at(10, y), true, c.nameId);
    // Four rows between the pairs keep each case apart from the units of the earlier ones.
    y += 4;
    unit->setDefRange(0);  // it searches nothing of its own
    unit->ChangeGoal(CEntity::newGoal(c.goal, target, map->convertMapToTileCoord(target->getPosition())));
    run(0.1);
    EXPECT_EQ(unit->getFireTimes(), c.fires ? 1 : 0);
    EXPECT_EQ(unit->getCurrentGoal()->type, c.goal);
    unit->setDead();
  }
}

// The intruder stands two tiles from the depot, inside the patrol area and the defence range, so a
// guard that looked for targets would find it. 150 / 64 is 2.34 and 150 / 32 is 4.69, which round
// up to an extent of (3, 5).
TEST_F(CombatUnitTest, AGuardPatrolsAroundTheGuardedEntityAndFiresAtNothing) {
  CEntity* depot = mgr->createBuildingUnit(kPlayer, 1003, 1, at(20, 20), 0, true);
  ASSERT_NE(depot, nullptr);
  depot->setPropValue(CEntity::PROP_TOTAL_HP, Value(500));
  CEntity* intruder = enemy(at(22, 20));
  Trooper* guard = trooper(at(16, 20));
  guard->setDefRange(150);
  guard->GuardTarget(depot);
  CEntity::GOAL* goal = guard->getCurrentGoal();
  ASSERT_NE(goal, nullptr);
  EXPECT_EQ(goal->type, CEntity::GOAL_GUARD);
  EXPECT_EQ(goal->flag, 1);
  EXPECT_EQ(goal->guarded, depot);
  EXPECT_EQ(goal->extent, Vec2(3, 5)) << "ceil(150 / 64), ceil(150 / 32) tiles";
  EXPECT_FALSE(guard->getPath().empty()) << "on its way at once";
  EXPECT_FALSE(guard->isDirectPath()) << "a ground unit walks round";
  const Vec2 start = guard->getPosition();
  std::set<std::pair<float, float>> patrolTiles;
  // 600 ticks are 30 s, enough to reach several patrol points. The goal is fetched again after
  // each tick, as a tick may have replaced it. The bounds are strict: with the depot on (20, 20),
  // points lie in columns 18 to 22 and rows 16 to 24.
  for (int i = 0; i < 600; ++i) {
    run(0.05);
    goal = guard->getCurrentGoal();
    ASSERT_NE(goal, nullptr);
    ASSERT_EQ(goal->type, CEntity::GOAL_GUARD) << "tick " << i;
    const Vec2 tile = map->convertMapToTileCoord(goal->point);
    EXPECT_LT(std::fabs(tile.x - 20), 3) << tile.x << "," << tile.y;
    EXPECT_LT(std::fabs(tile.y - 20), 5) << tile.x << "," << tile.y;
    patrolTiles.insert({tile.x, tile.y});
  }
  EXPECT_GE(patrolTiles.size(), 2u) << "a new patrol point once one is reached";
  EXPECT_NE(guard->getPosition(), start);
  EXPECT_EQ(guard->getFireTimes(), 0) << "a guard never looks for targets";
  EXPECT_FALSE(intruder->isHurt());
}

// refreshTarget with an entity acts at once, so no tick runs. A goal is dropped when it is an
// attack or a heal, is aimed at that very entity, and its holder lives; then the queue goes too. A
// chase, another target or a dead holder leaves everything as it was.
TEST_F(CombatUnitTest, AForgottenTargetEndsOnlyTheAttackOrHealAimedAtIt) {
  CEntity* gone = enemy(at(30, 30));
  CEntity* other = enemy(at(32, 30));
  CEntity* turret = mgr->createBuildingUnit(kOther, 1007, 1, at(5, 5), 0, true);
  ASSERT_NE(turret, nullptr);
  turret->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
  struct Case {
    const char* what;
    CEntity* holder;  // null: a new trooper
    int goal;
    CEntity* target;
    bool dead;
    bool dropped;
  };
  const Case cases[] = {
      {"a unit's attack", nullptr, CEntity::GOAL_ATTACK, gone, false, true},
      {"a unit's heal", nullptr, CEntity::GOAL_HEAL, gone, false, true},
      {"a unit's chase", nullptr, CEntity::GOAL_CHASE, gone, false, false},
      {"an attack on another", nullptr, CEntity::GOAL_ATTACK, other, false, false},
      {"a dead unit's attack", nullptr, CEntity::GOAL_ATTACK, gone, true, false},
      {"a turret's attack", turret, CEntity::GOAL_ATTACK, gone, false, true},
  };
  float x = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CEntity* holder = c.holder;
    if (holder == nullptr) {
      holder = trooper(at(x, 10));
      x += 2;
    }
    holder->ChangeGoal(CEntity::newGoal(c.goal, c.target));
    // Something has to wait in the queue, or an empty queue at the end would prove nothing.
    holder->AppendGoal(CEntity::newGoal(CEntity::GOAL_GOTO));
    // Makes the holder dead but keeps its goals, so that the check can see that refreshTarget left
    // them alone.
    if (c.dead) holder->setCurrentHp(0);
    holder->refreshTarget(gone);
    ASSERT_NE(holder->getCurrentGoal(), nullptr);
    EXPECT_EQ(holder->getCurrentGoal()->type, c.dropped ? CEntity::GOAL_IDLE : c.goal);
    EXPECT_EQ(holder->getQueuedGoalTypes().empty(), c.dropped) << "every goal is replaced";
  }
}

}  // namespace
