// Combat units: target choice and switching, firing cadence and the firing
// status, walking to a target around blocked tiles.

#include <gtest/gtest.h>

#include <vector>

#include "BattleKit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CWeapon.h"
#include "battlesim/GeneralSkillImpl.h"
#include "data/CWeaponConfig.h"

namespace {

using engine::Value;
using engine::Vec2;

const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig>
  <Weapon id="1"><Bullet type="4" speed="2000"/></Weapon>
</WeaponConfig>
)";

// A ground unit whose weapon and path kind the test sets.
class Trooper : public CCombatUnit {
 public:
  static Trooper* make(int camp, const Vec2& point, bool armed = true) {
    auto* t = new Trooper();
    if (!t->initCombatUnit(camp, 1001, 1, point, 0)) {
      delete t;
      return nullptr;
    }
    t->setPropValue(PROP_TOTAL_HP, Value(100));
    t->setPropValue(PROP_GROUND_ATK, Value(10));
    t->setPropValue(PROP_FIRE_RADIUS, Value(100.0f));
    t->setPropValue(PROP_FIRE_RATE, Value(0.5f));
    t->setPropValue(PROP_MOVE_SPEED, Value(2.0f));
    if (armed) t->m_pWeapon = t->makeWeapon(1);
    t->autorelease();
    return t;
  }
  void setDirect(bool direct) { m_bDirectPath = direct; }
};

class CombatUnitTest : public battlekit::BattleTest {
 protected:
  CombatUnitTest() {
    map = makeMap();
    mgr = makeMgr();
    auto* table = new CWeaponConfig();
    EXPECT_TRUE(table->loadText(kWeapons, "weapon.xml"));
    table->setTag(2);
    scene->addChild(table);
    table->release();
    CBullet::resetBulletCount();
  }
  Vec2 at(float x, float y) const { return map->convertTileToMapCoord(Vec2(x, y)); }
  CEntity* enemy(const Vec2& point, int hp = 1000) {
    CEntity* e = mgr->createCombatUnit(kOther, 1001, 1, point, 0);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    return e;
  }
  Trooper* trooper(const Vec2& point, bool armed = true) {
    Trooper* t = Trooper::make(kPlayer, point, armed);
    map->addUnit(t, 0);
    return t;
  }
  CEntity* targetOf(CCombatUnit* u) {
    CEntity::GOAL* goal = u->getCurrentGoal();
    return goal != nullptr ? goal->target : nullptr;
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(CombatUnitTest, AGroundUnitOnANormalPathKeepsItsTargetOnADirectPathItSwitches) {
  Trooper* unit = trooper(at(10, 10));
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
  run(0.1);
  EXPECT_EQ(targetOf(unit), far);
}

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
  EXPECT_EQ(target->getCurrentHp(), 1000 - 10 * 4);
}

TEST_F(CombatUnitTest, NoWeaponOrNoFireRateNeverLeavesTheUnitFiringForGood) {
  Trooper* unarmed = trooper(at(10, 10), false);
  CEntity* target = enemy(at(11, 10));
  unarmed->AttackTarget(target);
  run(0.3);
  EXPECT_NE(unarmed->getStatus(), STATUS_FIRE);
  EXPECT_GE(unarmed->getFireTimes(), 1);

  Trooper* quick = trooper(at(10, 12));
  quick->setPropValue(CEntity::PROP_FIRE_RATE, Value(0.0f));
  quick->AttackTarget(target);
  run(0.5);
  EXPECT_GE(quick->getFireTimes(), 3) << "each shot ends at the next step";
  run(0.1);
  quick->setSilent();
  const int shots = quick->getFireTimes();
  run(0.5);
  EXPECT_EQ(quick->getFireTimes(), shots) << "a silent unit no longer fires";
}

TEST_F(CombatUnitTest, WalksAroundBlockedTilesToItsTargetAndFires) {
  Trooper* unit = trooper(at(10, 10));
  unit->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(40.0f));
  // A wall of blocks across the straight way, open at its ends.
  for (int y = 6; y <= 14; ++y) map->setBlock(Vec2(14, static_cast<float>(y)));
  CEntity* target = enemy(at(18, 10));
  unit->AttackTarget(target);
  std::vector<Vec2> visited;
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
  EXPECT_LT(unit->getPosition().distance(target->getPosition()), 100.0f);
}

TEST_F(CombatUnitTest, GeneralSkillNineQuickensOnlyTheFirstShots) {
  loadGeneralSkills({{9, 1, 50, 2}});  // the first 2 shots wait half the period
  msg::general_skill_info skill;
  skill.set_id(9);
  skill.set_level(1);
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
