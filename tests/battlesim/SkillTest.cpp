// Battle skills: loading from both tables, the effect of each type at the hit
// time, elements in order with their delays, the caster that leaves before
// the hit, and the death skill with its skill button.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "BattleKit.h"
#include "SkillKit.h"
#include "battlescreens/SkillDispatchItem.h"
#include "battlesim/Boss.h"
#include "battlesim/BossTank.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CSkill.h"
#include "data/CAnimationConfig.h"
#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "data/CSoundConfig.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/script/LuaEngine.h"
#include "engine/script/ScriptEngineManager.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "messages/msg.pb.h"
#include "progression/GameSettings.h"
#include "progression/SetLayer.h"
#include "widgets/CAnimation.h"

namespace {

using engine::Value;
using engine::Vec2;
using skillkit::Row;

// Casts battle skills on a small map, advances the simulated time and checks units, map nodes,
// sounds and script calls against the tables below. An effect entry gives a skill its hit time and
// elements, and the battle row with the same id gives its type, strength, range and duration. Most
// tests run to just before or after a limit, then past it, so the lengths passed to run depend on
// the times in those tables. The scripts' callback collects skill ids in this vector, which has to
// be emptied before each use because it outlives a test.
std::vector<int> g_skillOver;

int recordSkillOver(lua_State* L) {
  g_skillOver.push_back(static_cast<int>(lua_tointeger(L, 1)));
  return 0;
}

// Effect entries: 1 damage, 2 steps with sounds, 3 shield with animations on
// the affected units, 4 kill share, 5 revival, 6 and 7 the whole own side, 8
// stun, 9 invincible caster, 10 a map animation that ends the skill.
const char* kEffects = R"(<SkillConfig>
  <Skill id="1" name="Strike" hittime="0.2"/>
  <Skill id="2" name="Steps" hittime="0">
    <Element delay="0.12" type="0" sound="3"/>
    <Element delay="0" type="0" sound="4"/>
    <Element delay="0.32" type="0" sound="5"/>
    <Element delay="0.12" type="0" sound="7"/>
  </Skill>
  <Skill id="3" name="Shield" hittime="0">
    <Element delay="0" animation="7" type="2"/>
    <Element delay="0.2" animation="6" type="2"/>
  </Skill>
  <Skill id="4" name="Share" hittime="0"><Config Fid="1009" Fpercent="30"/></Skill>
  <Skill id="5" name="Back" hittime="0.5"/>
  <Skill id="6" name="Wall" hittime="0"/>
  <Skill id="7" name="Mend" hittime="0"/>
  <Skill id="8" name="Stun" hittime="0"/>
  <Skill id="9" name="Guard" hittime="0.5"/>
  <Skill id="10" name="Show" hittime="0">
    <Element delay="0" animation="6" type="0" offset="10,5" end="1"/>
    <Element delay="1" type="0"/>
  </Skill>
  <Skill id="13" name="Fury" hittime="0"/>
  <Skill id="14" name="Rush" hittime="0"/>
  <Skill id="12" name="Last" hittime="0">
    <Element delay="0" animation="6" type="0" end="1"/>
  </Skill>
</SkillConfig>)";

// Skeletal animations: 6 plays once (0.1 s), 7 loops.
const char* kAnimations = R"(<AnimationConfig>
  <Animation id="6" name="burst" path="effect/fx" stay="1"/>
  <Animation id="7" name="spin" path="effect/fx"/>
</AnimationConfig>)";
// Six frames at a rate of 60 make one play last 0.1 s. The end element test relies on this when it
// expects the animation to be over after 0.25 s.
const char* kArmatures = R"({"armatures": [
  {"name": "burst", "width": 40, "height": 40, "frameRate": 60,
   "movements": [{"name": "play", "frames": 6, "loop": false}]},
  {"name": "spin", "width": 40, "height": 40, "frameRate": 60,
   "movements": [{"name": "turn", "frames": 6, "loop": true}]}]})";

// Feffect is the value at level 1 and Feffect_up is added for each further level, so skill 1 has
// 100 at level 1 and 100 + 200 = 300 at level 2. Id 11 has no effect entry; the death skill test
// uses it through a unit's record and a button.
const std::vector<Row> kBattleSkills = {
    {{"Fid", "1"},
     {"Ftype", "1"},
     {"Feffect", "100"},
     {"Feffect_up", "200"},
     {"Fattack_range", "100"}},
    {{"Fid", "2"}, {"Ftype", "0"}},
    {{"Fid", "3"}, {"Ftype", "11"}, {"Fduration_time", "2"}, {"Fattack_range", "100"}},
    {{"Fid", "4"}, {"Ftype", "8"}, {"Feffect", "50"}},
    {{"Fid", "5"}, {"Ftype", "10"}, {"Ffront_cd", "0"}, {"Fnormal_cd", "30"}},
    {{"Fid", "6"}, {"Ftype", "7"}, {"Fduration_time", "3"}},
    {{"Fid", "7"}, {"Ftype", "9"}, {"Feffect", "50"}},
    {{"Fid", "8"}, {"Ftype", "3"}, {"Fduration_time", "1"}, {"Fattack_range", "100"}},
    {{"Fid", "9"}, {"Ftype", "6"}, {"Fduration_time", "4"}},
    {{"Fid", "10"}, {"Ftype", "0"}},
    // Type 1 with a revival's cool-downs: a death skill of the wrong type.
    {{"Fid", "11"}, {"Ftype", "1"}, {"Ffront_cd", "0"}, {"Fnormal_cd", "30"}},
    {{"Fid", "12"}, {"Ftype", "0"}},
    {{"Fid", "13"}, {"Ftype", "5"}, {"Feffect", "50"}, {"Fduration_time", "2"}},
    {{"Fid", "14"},
     {"Ftype", "2"},
     {"Feffect", "1.5"},
     {"Fduration_time", "2"},
     {"Fattack_range", "100"}},
};

class SkillTest : public battlekit::BattleTest {
 protected:
  SkillTest() {
    map = makeMap();
    mgr = makeMgr();
    skillkit::addTables(scene, env, kEffects, kBattleSkills);
    // Both files must be written before anything asks for them: the animation table is created
    // just below, and its entries name effect/fx, where the skeletal data lies.
    env.writable().write("config/animation.xml", kAnimations);
    env.writable().write("effect/fx.ExportJson", kArmatures);
    CAnimationConfig* animations = CAnimationConfig::create();
    EXPECT_NE(animations, nullptr);
    if (animations != nullptr) scene->addChild(animations);
    if (CSoundConfig* sounds = CSoundConfig::create()) scene->addChild(sounds);
    // Sound effects have to be switched on for the backend to record them, and the clearing after
    // it drops whatever the set-up played, so that played() starts empty.
    SetLayer::m_gameSettings->m_bEffectSoundVolume = true;
    audio()->clear();
    g_skillOver.clear();
  }
  // The button registry and the script engine manager are shared by the whole process. Without
  // this, buttons and callbacks of one test would still be there in the next.
  ~SkillTest() override {
    SkillDispatchItem::clearSkillItem();
    engine::ScriptEngineManager::getInstance()->removeScriptEngine();
  }
  engine::RecordingAudioBackend* audio() {
    return dynamic_cast<engine::RecordingAudioBackend*>(
        engine::AudioEngine::getInstance()->getBackend());
  }
  // Gives the paths of all effects since the last clear, in the order they were played. The list
  // grows during a test, so an expected list must repeat the earlier sounds.
  std::vector<std::string> played() {
    std::vector<std::string> out;
    for (const auto& call : audio()->callsOf("playEffect")) out.push_back(call.path);
    return out;
  }
  Vec2 at(float x, float y) const { return map->convertTileToMapCoord(Vec2(x, y)); }
  // A tank whose hit point is 20 points above its position.
  CEntity* unit(int camp, const Vec2& point, int hp = 1000, int nameId = 1001) {
    CEntity* e = mgr->createCombatUnit(camp, nameId, 1, point, 0);
    EXPECT_NE(e, nullptr);
    // The tests take the current hit points to equal this total until something changes them; the
    // damage test, for example, expects 1000 before the hit.
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    return e;
  }
  // The point whose distance to a unit's hit point at `point` is `d`.
  static int goalType(CEntity* e) {
    // Answers -1 for a unit without a goal, so a comparison with GOAL_PAUSE also works for units
    // that are idle.
    return e->getCurrentGoal() != nullptr ? e->getCurrentGoal()->type : -1;
  }
  // First moves up by 20 to the height of the hit point, then sideways by d. For a unit at (100,
  // 100) and d = 50 this gives (150, 120), which is 50 away from the hit point at (100, 120).
  static Vec2 near(const Vec2& point, float d) { return point + Vec2(0, 20) + Vec2(d, 0); }
  // The arguments are in another order than createSkill's, so that the common cast, level 1 by the
  // player's camp without a caster, needs just an id and a point. The result is null when no skill
  // node is made.
  CSkill* cast(int id, const Vec2& point, int lv = 1, CEntity* caster = nullptr,
               int camp = kPlayer) {
    return CSkill::createSkill(caster, camp, id, lv, point, map);
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(SkillTest, LoadsBothTablesAndRefusesUnknownSkills) {
  CSkill* skill = cast(3, at(10, 10));
  ASSERT_NE(skill, nullptr);
  EXPECT_EQ(skill->getParent(), map);
  EXPECT_EQ(skill->getLocalZOrder(), 10000);
  EXPECT_EQ(skill->getInfo().name, "Shield");
  EXPECT_EQ(skill->getSkillType(), SKILL_SHIELD);
  EXPECT_FLOAT_EQ(skill->getInfo().range, 100.0f);
  EXPECT_FLOAT_EQ(skill->getDuration(), 2.0f);
  ASSERT_EQ(skill->getInfo().elements.size(), 2u);
  EXPECT_EQ(skill->getInfo().elements[1].animation, 6);
  EXPECT_FLOAT_EQ(skill->getInfo().elements[1].delay, 0.2f);
  EXPECT_EQ(cast(99, at(10, 10)), nullptr) << "no effect entry";
  EXPECT_EQ(CSkill::createSkill(nullptr, kPlayer, 3, 1, at(1, 1), nullptr), nullptr);
  // This comes last because taking the table off the scene makes every later cast in this test
  // fail, whatever its id.
  scene->removeChild(CSkillDataXml::getSkillDataXml());
  EXPECT_EQ(cast(3, at(10, 10)), nullptr) << "no battle skill table";
}

TEST_F(SkillTest, DamageIsStrengthLessDefenceAtLeastOneOnHostileUnitsInRange) {
  struct Case {
    int level;  // strength 100 at level 1, 300 at level 2
    int loss;
  };
  // With a defence of 120, level 1 gives 100 - 120 = -20, which is raised to the minimum of 1, and
  // level 2 gives 300 - 120 = 180.
  for (const Case& c : {Case{1, 1}, Case{2, 180}}) {
    SCOPED_TRACE(c.level);
    const Vec2 p = at(10 + 6 * c.level, 10);
    CEntity* hostile = unit(kOther, p);
    CEntity* own = unit(kPlayer, p);
    CEntity* far = unit(kOther, at(30, 30));
    for (CEntity* e : {hostile, own, far}) e->setPropValue(CEntity::PROP_DEFENSE, Value(120));
    ASSERT_NE(cast(1, near(p, 50), c.level), nullptr);
    // The hit time is 0.2 s: this stops at 0.15 s, and the next run goes on to 0.25 s. The full
    // second after that would reveal damage applied again on later frames.
    run(0.15);
    EXPECT_EQ(hostile->getCurrentHp(), 1000) << "before the hit time";
    run(0.1);
    EXPECT_EQ(hostile->getCurrentHp(), 1000 - c.loss);
    EXPECT_EQ(own->getCurrentHp(), 1000);
    EXPECT_EQ(far->getCurrentHp(), 1000);
    run(1);
    EXPECT_EQ(hostile->getCurrentHp(), 1000 - c.loss) << "applied once";
  }
}

TEST_F(SkillTest, AreaSkillsShowTheirRangeGrowingOnTheMap) {
  const Vec2 p = at(10, 10);
  ASSERT_NE(cast(1, p), nullptr);
  engine::Node* range = nullptr;
  // The range node has no tag or name to look for, so it is found by the exact point of the cast
  // and z-order 2000. For that reason no unit is placed in this test and the cast uses p itself.
  for (engine::Node* child : map->getMapNode()->getChildrenView()) {
    if (child->getPosition() == p && child->getLocalZOrder() == 2000) range = child;
  }
  ASSERT_NE(range, nullptr);
  // The node is taken off the map once grown, and its final scale is read after that, so the test
  // needs a reference of its own.
  range->retain();
  EXPECT_FLOAT_EQ(range->getScale(), 0.1f);
  EXPECT_EQ(range->getAnchorPoint(), Vec2(0, 0));
  run(0.25);
  EXPECT_GT(range->getScale(), 0.1f);
  run(0.35);
  EXPECT_EQ(range->getParent(), nullptr) << "removed once grown";
  EXPECT_FLOAT_EQ(range->getScale(), 100.0f / (static_cast<int>(map->getTileSize().width) * 3.0f));
  range->release();
}

TEST_F(SkillTest, BurstQuickensOwnCombatUnitsInRange) {
  const Vec2 p = at(10, 10);
  CEntity* inside = unit(kPlayer, p);
  CEntity* hostile = unit(kOther, p);
  CEntity* outside = unit(kPlayer, at(30, 30));
  // The hostile unit stands on the same spot as the inside one, so just its camp can spare it,
  // while the outside unit has the right camp and is spared by its distance.
  ASSERT_NE(cast(14, near(p, 30)), nullptr);
  run(0.05);
  EXPECT_FLOAT_EQ(inside->getSpeedUp(), 1.5f);
  EXPECT_FLOAT_EQ(hostile->getSpeedUp(), 1.0f);
  EXPECT_FLOAT_EQ(outside->getSpeedUp(), 1.0f);
  run(2.1);
  EXPECT_FLOAT_EQ(inside->getSpeedUp(), 1.0f) << "for the skill's duration";
}

TEST_F(SkillTest, KillShareNeedsMoreThanThePercentOfOneKindAndKillsTheFirstOfTheList) {
  struct Case {
    int matching;  // of 10 hostile units, the last ones of kind 1009
    int dead;
  };
  // The entry asks for more than 30 percent of kind 1009 among the hostile units. Three of 10 is
  // exactly 30 percent and does nothing; four is 40 percent, and Feffect 50 then kills 5 of the
  // 10.
  for (const Case& c : {Case{3, 0}, Case{4, 5}, Case{0, 0}}) {
    SCOPED_TRACE(c.matching);
    mgr->removeAllUnit();
    std::vector<CEntity*> hostile;
    for (int i = 0; i < 10; ++i) {
      // The matching units are put at the end of the list, at indices 6 to 9 when there are four.
      // The dead are indices 0 to 4, which shows that the kind decides whether the skill fires but
      // not who dies.
      hostile.push_back(unit(kOther, at(2 + i, 40), 100, i >= 10 - c.matching ? 1009 : 1001));
    }
    // Invincibility does not protect from this skill: the first unit is expected among the dead
    // when four units match.
    hostile[0]->setInvincible(true, 0);
    CEntity* own = unit(kPlayer, at(5, 5));
    ASSERT_NE(cast(4, at(1, 1)), nullptr);
    run(0.05);
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(hostile[i]->isDead(), i < c.dead) << i;
    }
    EXPECT_FALSE(own->isDead());
  }
  // No hostile unit at all: nothing to share, nothing happens.
  mgr->removeAllUnit();
  CEntity* alone = unit(kPlayer, at(5, 5));
  ASSERT_NE(cast(4, at(1, 1)), nullptr);
  run(0.05);
  EXPECT_FALSE(alone->isDead());
}

TEST_F(SkillTest, WholeSideTypesServeTheCastersOwnCamp) {
  CEntity* own = unit(kPlayer, at(5, 5));
  CEntity* hostile = unit(kOther, at(8, 8));
  own->setCurrentHp(100);
  hostile->setCurrentHp(100);
  // Neither skill has a range in its row, and both are cast away from the units, so the camp alone
  // decides who is served.
  ASSERT_NE(cast(6, at(1, 1)), nullptr);
  ASSERT_NE(cast(7, at(1, 1)), nullptr);
  run(0.05);
  EXPECT_TRUE(own->isInvincible());
  EXPECT_FALSE(hostile->isInvincible());
  // Feffect 50 is a percentage of the total, not of the current hit points: 100 + 50 percent of
  // 1000 = 600.
  EXPECT_EQ(own->getCurrentHp(), 600) << "half of 1000 added";
  EXPECT_EQ(hostile->getCurrentHp(), 100);
  run(3.1);
  EXPECT_FALSE(own->isInvincible()) << "for the skill's duration";
}

TEST_F(SkillTest, StunPausesHostileUnitsInRangeForTheDuration) {
  const Vec2 p = at(10, 10);
  CEntity* hostile = unit(kOther, p);
  CEntity* own = unit(kPlayer, p);
  ASSERT_NE(cast(8, near(p, 0)), nullptr);
  run(0.05);
  EXPECT_EQ(goalType(hostile), CEntity::GOAL_PAUSE);
  EXPECT_NE(goalType(own), CEntity::GOAL_PAUSE);
  // The stun lasts 1 s from the first frame, so at 1.25 s in all the pause goal has to be gone.
  run(1.2);
  EXPECT_NE(goalType(hostile), CEntity::GOAL_PAUSE);
}

TEST_F(SkillTest, ElementsStartInListOrderAsTheirDelaysRunOut) {
  ASSERT_NE(cast(2, at(10, 10)), nullptr);
  struct Step {
    double seconds;
    std::vector<std::string> played;
  };
  // Delays count from the same start and are not added up. The list holds 0.12, 0, 0.32 and 0.12:
  // the second element sounds first, the first and fourth sound together in list order by 0.15 s,
  // and the third waits until after 0.30 s.
  const std::vector<Step> steps = {
      {0.05, {"sound/hit.mp3"}},  // delay 0: the first frame
      {0.05, {"sound/hit.mp3"}},
      {0.05, {"sound/hit.mp3", "sound/fire_cannon.mp3", "sound/explode.mp3"}},
      {0.15, {"sound/hit.mp3", "sound/fire_cannon.mp3", "sound/explode.mp3"}},
      {0.05,
       {"sound/hit.mp3", "sound/fire_cannon.mp3", "sound/explode.mp3", "sound/fire_missile.mp3"}},
  };
  for (const Step& s : steps) {
    run(s.seconds);
    EXPECT_EQ(played(), s.played);
  }
}

TEST_F(SkillTest, UnitElementsGoOnlyOnUnitsAffectedInTheSameFrame) {
  const Vec2 p = at(10, 10);
  CEntity* inside = unit(kPlayer, p);
  CEntity* hostile = unit(kOther, p);
  CEntity* outside = unit(kPlayer, at(30, 30));
  ASSERT_NE(cast(3, near(p, 60)), nullptr);
  run(0.05);  // hit time 0: the effect and the first element on the first frame
  EXPECT_TRUE(inside->isInvincible());
  EXPECT_FALSE(hostile->isInvincible());
  EXPECT_FALSE(outside->isInvincible());
  // An animation shown on a unit carries its animation id as the node's tag. Animation 7 loops, so
  // it cannot have ended by itself before this look.
  engine::Node* shown = inside->getChildByTag(7);
  ASSERT_NE(shown, nullptr);
  EXPECT_EQ(shown->getLocalZOrder(), 2000);
  EXPECT_EQ(shown->getPosition(), inside->getHitPos());
  EXPECT_EQ(hostile->getChildByTag(7), nullptr);
  EXPECT_EQ(outside->getChildByTag(7), nullptr);
  // At 0.35 s the second element, due at 0.2 s, has started. The unit is still shielded then, but
  // the effect was applied on an earlier frame, so there is no unit for animation 6 to go on.
  run(0.3);
  EXPECT_EQ(inside->getChildByTag(6), nullptr) << "a later element finds no affected unit";
}

TEST_F(SkillTest, AnEndElementOnTheMapEndsTheSkillAndTheLastOneTellsTheScripts) {
  auto* lua = engine::LuaEngine::create();
  engine::ScriptEngineManager::getInstance()->setScriptEngine(lua);
  lua->registerFunction("callSkillOver", &recordSkillOver);
  struct Case {
    int skill;
    std::vector<int> over;  // what the scripts heard
  };
  // Skill 10 still has an element waiting for its delay of 1 s when the end animation finishes, so
  // the scripts hear nothing. Skill 12 has no other element, so its id is reported.
  for (const Case& c : {Case{10, {}}, Case{12, {12}}}) {
    SCOPED_TRACE(c.skill);
    g_skillOver.clear();
    CSkill* skill = cast(c.skill, at(10, 10));
    ASSERT_NE(skill, nullptr);
    // The skill leaves the map during the run below; this reference keeps the pointer valid for
    // the check of its parent.
    skill->retain();
    run(0.05);
    CAnimation* shown = nullptr;
    for (engine::Node* child : map->getMapNode()->getChildrenView()) {
      auto* animation = dynamic_cast<CAnimation*>(child);
      if (animation != nullptr && animation->getAnimationId() == 6) shown = animation;
    }
    ASSERT_NE(shown, nullptr);
    if (c.skill == 10) {
      EXPECT_EQ(shown->getPosition(), at(10, 10) + Vec2(10, 5));
    }
    EXPECT_EQ(shown->getLocalZOrder(), 2000);
    EXPECT_EQ(skill->getParent(), map);
    run(0.2);  // the animation's one play ends
    EXPECT_EQ(skill->getParent(), nullptr);
    EXPECT_EQ(g_skillOver, c.over) << "only when no element is left";
    skill->release();
    run(0.05);
  }
}

TEST_F(SkillTest, ACasterThatLeavesBeforeTheHitIsNotTouched) {
  struct Case {
    bool leaves;
    bool invincible;
  };
  // The hit time is 0.5 s, so a caster removed at 0.2 s is gone before the effect. At 0.7 s the
  // other caster is still within its 4 s of invincibility.
  for (const Case& c : {Case{false, true}, Case{true, false}}) {
    SCOPED_TRACE(c.leaves);
    CEntity* caster = unit(kOther, at(10, 10));
    // The flag is read after removeUnit, so the caster must be kept alive by the test itself.
    caster->retain();
    ASSERT_NE(cast(9, caster->getPosition(), 1, caster, kOther), nullptr);
    run(0.2);
    if (c.leaves) mgr->removeUnit(caster);
    run(0.5);
    EXPECT_EQ(caster->isInvincible(), c.invincible);
    caster->release();
  }
  // Nobody else keeps the caster: it goes with the skill's last reference.
  CEntity* caster = unit(kOther, at(12, 12));
  ASSERT_NE(cast(9, caster->getPosition(), 1, caster, kOther), nullptr);
  run(0.2);
  mgr->removeUnit(caster);
  // The caster may be destroyed in this run, so its pointer must not be used afterwards. What
  // counts here is that the skill gets past its hit time without a unit to serve.
  run(0.5);
}

TEST_F(SkillTest, TheAttackRaiseServesOnlyABossCasterForItsDuration) {
  BossTank* boss = BossTank::createCombatUnit(kOther, 1001, 1, at(10, 10), 0);
  ASSERT_NE(boss, nullptr);
  boss->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
  map->addUnit(boss, 0);
  Boss::Stages stages;
  msg::bb_skill_info* stage = stages.Add();
  stage->set_lv_start(1);
  stage->set_lv_end(10);
  // The boss gets its ground attack from the stage that covers levels 1 to 10, and the boss is
  // created at level 1. The tank below is given the same 100 directly, so both cases start out
  // equal.
  stage->set_base_attack(100);
  boss->setBossSkill(stages, boss);
  CEntity* tank = unit(kOther, at(12, 12));
  tank->setPropValue(CEntity::PROP_GROUND_ATK, Value(100));
  struct Case {
    CEntity* caster;
    int raised;  // ground attack during the raise
  };
  // Feffect 50 raises the boss by half, from 100 to 150, and 2.15 s later the 2 s duration is over
  // and 100 is back. The tank gets the same cast and stays at 100 throughout.
  for (const Case& c : {Case{boss, 150}, Case{tank, 100}}) {
    ASSERT_NE(cast(13, c.caster->getPosition(), 1, c.caster, kOther), nullptr);
    run(0.05);
    EXPECT_EQ(c.caster->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), c.raised);
    run(2.1);
    EXPECT_EQ(c.caster->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 100);
  }
}

TEST_F(SkillTest, ARevivalSkillIsKeptByItsCasterForItsDeath) {
  CEntity* boss = unit(kOther, at(10, 10));
  // Null does not mean refused here: the cast stores the skill's id and level with the caster, to
  // be used when that unit dies.
  EXPECT_EQ(cast(5, boss->getPosition(), 2, boss, kOther), nullptr) << "no node for type 10";
  ASSERT_NE(boss->getDeathSkill(), nullptr);
  EXPECT_EQ(boss->getDeathSkill()->id(), 5);
  EXPECT_EQ(boss->getDeathSkill()->lv(), 2);
}

TEST_F(SkillTest, ADeathSkillRevivesOnlyWithAReadyButtonOfItsOwnType) {
  enum Button { NONE, READY, COOLING };
  struct Case {
    const char* name;
    int skill;
    Button button;
    bool revives;
    bool inCDAfter;    // the button's state after the death
    int chargesAfter;  // of the one it had
  };
  // In the case without a button the last two values are not looked at, since there is no item to
  // ask.
  const Case cases[] = {
      {"ready", 5, READY, true, true, 0},
      {"no button", 5, NONE, false, true, 0},
      {"cooling down", 5, COOLING, false, true, 0},  // spent by the use before
      {"not a revival", 11, READY, false, true, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CEntity* boss = unit(kOther, at(10, 10), 500);
    msg::boss_skill_info record;
    record.set_id(c.skill);
    record.set_lv(1);
    boss->setSkill(record);
    SkillDispatchItem* item = nullptr;
    if (c.button != NONE) {
      // The button has to carry the same entity, skill and level as the record above, because the
      // registry finds it by these three. It gets a single charge.
      item = SkillDispatchItem::createItem("jn.png", boss->getEntityID(), c.skill, 1, 1);
      ASSERT_NE(item, nullptr);
      scene->addChild(item);
      // Using up the one charge starts the normal cool-down of 30 s, far longer than the test
      // runs. The first cool-down is 0 in both rows, so a button left alone is ready at once.
      if (c.button == COOLING) item->startCD(false);
      ASSERT_EQ(item->isInCD(), c.button == COOLING);
    }
    const int enemiesBefore = mgr->getEnemyCount();
    // The loss of 1000 exceeds the 500 hit points. The unit counts as dead at once even if it will
    // revive, because the revival waits for the skill's hit time of 0.5 s; the enemy count is what
    // tells the cases apart now.
    boss->delHp(1000, nullptr);
    EXPECT_TRUE(boss->isDead());
    EXPECT_EQ(mgr->getEnemyCount(), c.revives ? enemiesBefore : enemiesBefore - 1)
        << "a fired death skill keeps the unit counted";
    if (item != nullptr) {
      EXPECT_EQ(item->isInCD(), c.inCDAfter);
      // A refused skill spends nothing; a disabled button stays in cool-down.
      EXPECT_EQ(item->getCharges(), c.chargesAfter);
    }
    run(0.6);
    EXPECT_EQ(boss->isDead(), !c.revives);
    if (c.revives) {
      // The unit comes back with its full total, the 500 it was created with.
      EXPECT_EQ(boss->getCurrentHp(), 500);
    }
    if (item != nullptr) item->removeFromParent();
  }
}

}  // namespace
