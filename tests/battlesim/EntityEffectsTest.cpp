// Timed status effects of the entity base (freeze, mind control, burn,
// speed-up, invincibility, delayed death) and the death order, with 0.05 s
// frames on a running scene.

#include <gtest/gtest.h>

#include <functional>

#include "BattleKit.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/EntityPropCallback.h"

namespace {

using battlekit::TestUnit;
using engine::Value;
using engine::Vec2;

// Units from liveUnit have 100 hit points, the number behind the hit point checks below.
class EntityEffectsTest : public battlekit::BattleTest {};

// Gives 0 when the entity has no goal, so a comparison with a goal type simply fails and does not
// crash.
int goalType(CEntity* e) { return e->getCurrentGoal() ? e->getCurrentGoal()->type : 0; }

// Both arguments are hundredths of a second: 1.5 s of standing, then 3 s of immunity, 4.5 s
// together. isFreeze stays true through both parts, so only the goal tells whether the unit still
// stands. The pause timer starts at -1.5 and counts up to 0.
TEST_F(EntityEffectsTest, FreezeStandsItsTimeAndRefusesANewFreezeUntilImmunityEnds) {
  TestUnit* unit = liveUnit(kPlayer);
  run(0.1);
  unit->freezeUnit(150, 300);
  EXPECT_TRUE(unit->isFreeze());
  EXPECT_EQ(goalType(unit), CEntity::GOAL_PAUSE);
  EXPECT_FLOAT_EQ(unit->getCurrentGoal()->timer, -1.5f);
  EXPECT_NE(unit->getChildByTag(CEntity::TAG_FREEZE_EFFECT), nullptr);

  run(1.4);
  EXPECT_EQ(goalType(unit), CEntity::GOAL_PAUSE);
  run(0.2);
  EXPECT_EQ(goalType(unit), CEntity::GOAL_IDLE) << "stood 1.5 s";
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_FREEZE_EFFECT), nullptr);

  unit->freezeUnit(150, 300);
  EXPECT_EQ(goalType(unit), CEntity::GOAL_IDLE) << "immune until 4.5 s";
  run(2.8);  // 4.4 s after the first freeze
  EXPECT_TRUE(unit->isFreeze());
  run(0.2);
  EXPECT_FALSE(unit->isFreeze());
  // The immunity has run out, so the same call that was refused before works again.
  unit->freezeUnit(100, 0);
  EXPECT_EQ(goalType(unit), CEntity::GOAL_PAUSE);
}

// The row takes 40 percent off, so 100 hundredths become 0.6 s. The skill belongs to the player's
// camp, and the other camp's unit stands the full second.
TEST_F(EntityEffectsTest, GeneralSkillTwoShortensTheFreezeOfItsCamp) {
  loadGeneralSkills({{2, 1, 40, 0}});
  msg::general_skill_info skill;
  skill.set_id(2);
  skill.set_level(1);
  GeneralSkillImpl::getGSkillImpl()->addSkill(skill, kPlayer, 55);
  TestUnit* own = liveUnit(kPlayer);
  TestUnit* other = liveUnit(kOther);
  own->freezeUnit(100, 0);
  other->freezeUnit(100, 0);
  EXPECT_NEAR(own->getCurrentGoal()->timer, -0.6f, 1e-5);
  EXPECT_FLOAT_EQ(other->getCurrentGoal()->timer, -1.0f);
}

// The time is again in hundredths: 500 is 5 s, checked at 4.9 and 5.1 s. The first camp is kept as
// the source camp, and the unit returns to it when the time is over.
TEST_F(EntityEffectsTest, MindControlChangesTheCampForItsTime) {
  TestUnit* tank = liveUnit(kOther);
  tank->mindControlUnit(kOther, 500, 0);
  EXPECT_EQ(tank->getChildByTag(CEntity::TAG_MIND_EFFECT), nullptr) << "own camp: nothing";

  // Gives the unit a goal that is not idle, so that the idle goal and the empty queue below show
  // that the change of camp dropped it.
  tank->pauseAction(0);
  tank->mindControlUnit(kPlayer, 500, 0);
  EXPECT_EQ(tank->getCamp(), kPlayer);
  EXPECT_EQ(tank->getSrcCamp(), kOther);
  EXPECT_EQ(goalType(tank), CEntity::GOAL_IDLE) << "its goals are dropped";
  EXPECT_TRUE(tank->getQueuedGoalTypes().empty());
  run(4.9);
  EXPECT_EQ(tank->getCamp(), kPlayer);
  run(0.2);
  EXPECT_EQ(tank->getCamp(), kOther);
  EXPECT_EQ(tank->getChildByTag(CEntity::TAG_MIND_EFFECT), nullptr);
}

// 3 s at 10 a second: 100 until 0.95 s, 90 at 1.05 s, 70 at 3.55 s, and no more after that. A burn
// that is already running refuses a new one, even a stronger one.
TEST_F(EntityEffectsTest, BurnCostsItsDamageOncePerSecond) {
  TestUnit* unit = liveUnit(kPlayer);
  unit->burnUnit(3, 10);
  EXPECT_TRUE(unit->isBurn());
  unit->burnUnit(5, 50);
  EXPECT_FLOAT_EQ(unit->getBurnDamage(), 10) << "a second burn changes nothing";
  run(0.95);
  EXPECT_EQ(unit->getCurrentHp(), 100) << "first damage one second after";
  run(0.1);
  EXPECT_EQ(unit->getCurrentHp(), 90);
  run(2.5);
  EXPECT_EQ(unit->getCurrentHp(), 70);
  EXPECT_FALSE(unit->isBurn());
  EXPECT_EQ(unit->getHitTimes(), 0) << "a burn has no attacker";
  run(2);
  EXPECT_EQ(unit->getCurrentHp(), 70);

  TestUnit* tough = liveUnit(kPlayer);
  tough->setExtDef(900);
  tough->burnUnit(1, 5);
  // Only 1 of the 5 points gets through: 100 - 1 = 99.
  run(1.05);
  EXPECT_EQ(tough->getCurrentHp(), 99) << "defence share and the minimum of 1 apply";
}

// For both effects the time is in seconds and 0 means without end. Unlike a burn, a new speed-up
// replaces the running one, here 2 by 1.5 with an end after 5 s, and then the factor returns to 1.
TEST_F(EntityEffectsTest, SpeedUpAndInvincibility) {
  TestUnit* unit = liveUnit(kPlayer);
  unit->burstUp(2, 0, false);
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 2);
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_BURST_EFFECT), nullptr);
  run(10);
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 2) << "no end";

  unit->burstUp(1.5f, 5, true);
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 1.5f);
  EXPECT_NE(unit->getChildByTag(CEntity::TAG_BURST_EFFECT), nullptr);
  run(4.9);
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 1.5f);
  run(0.2);
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 1.0f);
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_BURST_EFFECT), nullptr);

  unit->setInvincible(true, 0);
  // Five times the unit's hit points, so even a small part getting through would show.
  unit->delHp(500, nullptr);
  run(30);
  EXPECT_TRUE(unit->isInvincible());
  EXPECT_EQ(unit->getCurrentHp(), 100);
  unit->setInvincible(false, 0);
  unit->delHp(5, nullptr);
  EXPECT_EQ(unit->getCurrentHp(), 95);

  unit->setInvincible(true, 2);
  run(2.1);
  EXPECT_FALSE(unit->isInvincible());
}

// Counts deaths: an entity appears once for each deadCallback. The pointers are only compared or
// counted, not owned.
struct DeathLog : EntityPropCallback {
  void hpDelCallback(CEntity*, int, int) override {}
  void moveCallback(CEntity*, Vec2&) override {}
  void fireCallback(CEntity*, CEntity*) override {}
  void deadCallback(CEntity* entity) override { dead.push_back(entity); }
  std::vector<CEntity*> dead;
};

// All three effects would outlast the test by far, since 0 has no end and 1000 is 10 s. When they
// are gone right after the blow, without a tick, the death itself has ended them.
TEST_F(EntityEffectsTest, DeathEndsTheTimedEffects) {
  DeathLog log;
  CEntity::m_pCallBack = &log;
  TestUnit* unit = liveUnit(kOther);
  unit->burstUp(3, 0, true);
  unit->freezeUnit(1000, 0);
  unit->mindControlUnit(kPlayer, 1000, 0);

  unit->delHp(100, nullptr);
  EXPECT_TRUE(unit->isDead());
  EXPECT_FLOAT_EQ(unit->getSpeedUp(), 1.0f);
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_BURST_EFFECT), nullptr);
  EXPECT_FALSE(unit->isFreeze());
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_FREEZE_EFFECT), nullptr);
  EXPECT_EQ(unit->getCamp(), kOther);
  EXPECT_EQ(unit->getChildByTag(CEntity::TAG_MIND_EFFECT), nullptr);
  // No goal at all is fine here too; only a pause left over from the freeze would be wrong.
  EXPECT_EQ(
      unit->getCurrentGoal() != nullptr && unit->getCurrentGoal()->type == CEntity::GOAL_PAUSE,
      false);
  EXPECT_EQ(unit->getStatus(), STATUS_DEAD);
  ASSERT_EQ(log.dead.size(), 1u);

  // A new life starts with full hit points, an idle goal and no pause.
  unit->relive();
  EXPECT_FALSE(unit->isPaused());
  EXPECT_EQ(unit->getCurrentHp(), 100);
  EXPECT_EQ(goalType(unit), CEntity::GOAL_IDLE);
}

TEST_F(EntityEffectsTest, DelayedDeathComesWithinASecondFromTheBattleGenerator) {
  // A fixed seed gives the same delay on each run. The delay is drawn from CBattleRandom and is at
  // most a second, so 1.05 s cover it.
  CBattleRandom::seed(11);
  TestUnit* unit = liveUnit(kPlayer);
  unit->delayDead();
  EXPECT_FALSE(unit->isDead());
  run(1.05);
  EXPECT_TRUE(unit->isDead());
}

// A kill, a pending delayed death, a script's or a skill's kill: however many
// reach it, an entity dies once in each life.
TEST_F(EntityEffectsTest, AnEntityDiesOnce) {
  DeathLog log;
  CEntity::m_pCallBack = &log;
  makeMap();
  CUnitMgr* mgr = makeMgr();
  CEntity* unit = mgr->createCombatUnit(kOther, 1001, 1, Vec2(100, 100), 0);
  ASSERT_NE(unit, nullptr);
  unit->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
  const int enemies = mgr->getEnemyCount();
  CBattleRandom::seed(11);
  // The delayed death is still pending when the other two strike and runs out during the 1.05 s
  // below, so it reaches an entity that is already dead.
  unit->delayDead();
  unit->delHp(100, nullptr);
  unit->setDead();
  run(1.05);
  EXPECT_EQ(log.dead.size(), 1u);
  EXPECT_EQ(mgr->getEnemyCount(), enemies - 1) << "counted dead once";

  // relive opens the way for one more death, so the log grows from 1 to 2.
  unit->relive();
  unit->setDead();
  EXPECT_EQ(log.dead.size(), 2u) << "a new life dies again";
}

// A shot in flight, a skill or a script may reach an entity after its death:
// the dead take no status effect and stay dead.
TEST_F(EntityEffectsTest, ADeadEntityTakesNoStatusEffect) {
  // Each case kills a new unit first and then applies one effect to it, so no case can hide behind
  // another. The checks are the same for all and cover every effect, not only the one applied.
  struct Case {
    const char* what;
    std::function<void(CEntity*)> apply;
  };
  const Case cases[] = {
      {"freeze", [](CEntity* e) { e->freezeUnit(300, 300); }},
      {"mind control", [](CEntity* e) { e->mindControlUnit(kPlayer, 500, 0); }},
      {"burn", [](CEntity* e) { e->burnUnit(3, 10); }},
      {"speed-up", [](CEntity* e) { e->burstUp(2, 5, true); }},
      {"invincibility", [](CEntity* e) { e->setInvincible(true, 5); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TestUnit* unit = liveUnit(kOther);
    unit->delHp(100, nullptr);
    ASSERT_TRUE(unit->isDead());
    c.apply(unit);
    EXPECT_TRUE(unit->isDead());
    EXPECT_EQ(unit->getStatus(), STATUS_DEAD);
    EXPECT_EQ(unit->getCamp(), kOther);
    EXPECT_FALSE(unit->isFreeze());
    EXPECT_FALSE(unit->isBurn());
    EXPECT_FLOAT_EQ(unit->getSpeedUp(), 1.0f);
    EXPECT_FALSE(unit->isInvincible());
    EXPECT_EQ(unit->getCurrentGoal(), nullptr) << "no pause and no fresh idle goal";
    // Burn and invincibility have no entry here and are covered by their flags above.
    for (int tag :
         {static_cast<int>(CEntity::TAG_FREEZE_EFFECT), static_cast<int>(CEntity::TAG_MIND_EFFECT),
          static_cast<int>(CEntity::TAG_BURST_EFFECT)}) {
      EXPECT_EQ(unit->getChildByTag(tag), nullptr) << tag;
    }
  }
}

}  // namespace
