// Bosses: damage points and the hit count filling the anger meter, casts and
// levels per full meter, the general skill that raises counted damage, the
// skill draw against the percents, the walk through the stages with the
// attack of each, the attack raise, the hits of each boss class (the
// invincible turret included), creation through the unit manager, and the
// world-boss aircraft that the aircraft-only rules do not reach.

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

#include "BattleKit.h"
#include "SkillKit.h"
#include "battlesim/Boss.h"
#include "battlesim/BossAir.h"
#include "battlesim/BossTank.h"
#include "battlesim/BossTurrent.h"
#include "battlesim/CAirUnit.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CBullet.h"
#include "battlesim/CSkill.h"
#include "battlesim/EntityPropCallback.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "support/LogCapture.h"

namespace {

using engine::Value;
using engine::Vec2;
using Stages = Boss::Stages;

// These ids have to match the Entity ids in kKinds. The tests make bosses of the last three kinds;
// the tank and the plane serve as shooters, targets and counterexamples.
constexpr int kTank = 1001;
constexpr int kPlane = 1002;
constexpr int kBossTurret = 1105;
constexpr int kBossTank = 1108;
constexpr int kBossAir = 1109;

// The tank's air weapon has no bullets: a shot with it hurts nothing.
const char* kKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" weapon=\"1\" air_weapon=\"2\"/>"
    "<Entity id=\"1002\" type=\"103\"/>"
    "<Entity id=\"1105\" type=\"105\" weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1108\" type=\"108\"/>"
    "<Entity id=\"1109\" type=\"109\" weapon=\"1\"/>"
    "</EntityConfig>";
// Weapon 1 has a bullet that can do damage, weapon 2 has none; the tank carries 1 against the
// ground and 2 against the air.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig><Weapon id="1"><Bullet type="4" speed="2000"/></Weapon><Weapon id="2"/></WeaponConfig>
)";

// Short form of one boss stage: it covers levels from to to, both included, and gives an attack of
// base + plus x level.
struct StageSpec {
  int from, to, base, plus;
  std::vector<std::pair<int, int>> skills;  // id, percent (level = id + 10)
};
Stages stagesOf(const std::vector<StageSpec>& specs) {
  Stages stages;
  for (const StageSpec& s : specs) {
    msg::bb_skill_info* stage = stages.Add();
    stage->set_lv_start(s.from);
    stage->set_lv_end(s.to);
    stage->set_base_attack(s.base);
    stage->set_plus_attack(s.plus);
    for (const auto& [id, percent] : s.skills) {
      msg::bb_skill_info::bb_skill* skill = stage->add_skills();
      skill->set_id(id);
      // A level derived from the id lets a test see that both values reach the cast: skill 7 has
      // to arrive as (7, 17).
      skill->set_lv(id + 10);
      skill->set_percent(percent);
    }
  }
  return stages;
}

// A ground boss that records its casts (skill id, level) instead of making
// the battle skills.
class RecordingBoss : public BossTank {
 public:
  // Builds the boss without the unit manager, on camp 0. It is autoreleased, so the caller has to
  // put it on a node that keeps it; recordingBoss() adds it to the map.
  static RecordingBoss* make(int lv) {
    auto* boss = new RecordingBoss();
    // EXPECT rather than ASSERT, since gtest's fatal checks return without a value and so do not
    // compile in a function that returns one.
    EXPECT_TRUE(boss->initCombatUnit(0, kBossTank, lv, Vec2(300, 300), 0));
    boss->setPropValue(PROP_TOTAL_HP, Value(1000000));
    boss->autorelease();
    return boss;
  }
  std::vector<std::pair<int, int>> casts;

 protected:
  // Takes the place of the real cast, so the meter, the draw and the level raise run as usual
  // while no skill object or skill table is needed.
  void castStageSkill(const msg::bb_skill_info::bb_skill& skill) override {
    casts.emplace_back(skill.id(), skill.lv());
  }
};

// Records the damage reports an entity sends to the screen and ignores its other events. The
// entity pointers are kept only to be compared.
class ReportLog : public EntityPropCallback {
 public:
  void hpDelCallback(CEntity* e, int kind, int amount) override {
    reports.push_back({e, kind, amount});
  }
  void moveCallback(CEntity*, Vec2&) override {}
  void fireCallback(CEntity*, CEntity*) override {}
  void deadCallback(CEntity*) override {}
  struct Report {
    CEntity* entity;
    int kind, amount;
  };
  std::vector<Report> reports;
};

// Seeds the battle's generator so that its next rand() % 100 is r.
void nextDrawIs(int r) {
  // Tries seeds in turn until one gives r as its first draw. The draw under test must be the next
  // use of the generator, so call this directly before it.
  for (uint32_t seed = 1; seed < 100000; ++seed) {
    CBattleRandom::seed(seed);
    if (CBattleRandom::rand() % 100 == r) {
      // The trial draw has moved the generator on; seeding again puts it back just before that
      // draw.
      CBattleRandom::seed(seed);
      return;
    }
  }
  // FAIL() only leaves this helper; the calling test is marked as failed but runs on.
  FAIL() << "no seed draws " << r;
}

class BossTest : public battlekit::BattleTest {
 protected:
  // Same order as in any test with its own kinds: the old configuration goes, the new file is
  // written, and only then is the configuration created; the map and the manager come last.
  BossTest() {
    scene->removeChildByTag(0);
    env.writable().write("config/entity.xml", kKinds);
    CUnitConfig* kinds = CUnitConfig::create();
    EXPECT_NE(kinds, nullptr);
    if (kinds != nullptr) scene->addChild(kinds);
    auto* weapons = new CWeaponConfig();
    EXPECT_TRUE(weapons->loadText(kWeapons, "weapon.xml"));
    weapons->setTag(2);
    scene->addChild(weapons);
    weapons->release();
    CBullet::resetBulletCount();
    map = makeMap();
    mgr = makeMgr();
  }
  // The map takes the autoreleased boss first, then the stages are set. The boss is passed to
  // setBossSkill() as well, as the entity that goes with its Boss part; from then on its attack
  // follows the stage for its level.
  RecordingBoss* recordingBoss(int lv, const Stages& stages) {
    RecordingBoss* boss = RecordingBoss::make(lv);
    map->addUnit(boss, 0);
    boss->setBossSkill(stages, boss);
    return boss;
  }
  Vec2 at(float x, float y) const { return map->convertTileToMapCoord(Vec2(x, y)); }
  // Every stage of `always` casts skill 7 on every draw.
  Stages always() { return stagesOf({{1, 100, 100, 10, {{7, 100}}}}); }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
};

TEST_F(BossTest, DamagePointsAndEveryFiftiethHitFillTheMeter) {
  struct Case {
    int before, hit, points;
  };
  // One point for every multiple of 200 the total passes.
  for (const Case c : {Case{180, 250, 2}, Case{195, 10, 1}, Case{180, 10, 0}, Case{0, 199, 0}}) {
    RecordingBoss* boss = recordingBoss(1, Stages());
    if (c.before > 0) boss->delHp(c.before);
    // The first hit may already have earned points, so only the difference made by the second one
    // is compared.
    const int angry = boss->getAngry();
    boss->delHp(c.hit);
    EXPECT_EQ(boss->getAngry() - angry, c.points) << c.before << " + " << c.hit;
    EXPECT_EQ(boss->getDamage(), c.before + c.hit);
  }
  RecordingBoss* boss = recordingBoss(1, Stages());
  // Hits of 1 add up to 101 damage, below the first 200, so every point here comes from the hit
  // count: one at hit 50 and one at hit 100.
  for (int hit = 1; hit <= 101; ++hit) {
    boss->delHp(1);
    const int expected = hit / 50;
    ASSERT_EQ(boss->getAngry(), expected) << "after hit " << hit;
  }
  EXPECT_EQ(boss->getHitCount(), 101);
  EXPECT_EQ(boss->getCurrentHp(), 1000000) << "hits never cost a boss hit points";
}

TEST_F(BossTest, AFullMeterCastsAndLevelsUpOncePerFiftyPointsAndKeepsTheRest) {
  RecordingBoss* boss = recordingBoss(1, always());
  // 9000 damage in one hit is 45 points, just short of the 50 that make the meter full.
  boss->delHp(45 * 200);
  EXPECT_EQ(boss->getAngry(), 45);
  EXPECT_TRUE(boss->casts.empty());
  // 45 + 60 = 105 points empty the meter twice within a single hit: two casts, two levels from 1
  // to 3, and 5 points left over.
  boss->delHp(60 * 200);
  EXPECT_EQ(boss->casts, (std::vector<std::pair<int, int>>{{7, 17}, {7, 17}}));
  EXPECT_EQ(boss->getLv(), 3);
  EXPECT_EQ(boss->getAngry(), 5);
}

TEST_F(BossTest, GeneralSkillThreeOfThePlayerRaisesTheCountedDamage) {
  // Type 3, level 1 with 20 as its first parameter, which is the raise in percent.
  loadGeneralSkills({{3, 1, 20, 0}});
  msg::general_skill_info skill;
  skill.set_id(3);
  skill.set_level(1);
  RecordingBoss* boss = recordingBoss(1, Stages());
  boss->delHp(33);
  EXPECT_EQ(boss->getDamage(), 33) << "only the player's own camp has it";
  GeneralSkillImpl::getGSkillImpl()->addSkill(skill, kPlayer, 3);
  boss->delHp(33);
  EXPECT_EQ(boss->getDamage(), 33 + 39) << "33 x 1.2 = 39.6, cut to 39";
}

TEST_F(BossTest, OneDrawAgainstTheSkillPercentsChoosesTheSkill) {
  struct Case {
    int r, cast;  // 0: nothing
  };
  // The percents add up to bands on a draw from 0 to 99: 0 to 29 casts skill 1, 30 to 79 skill 2,
  // and 80 to 99 nothing. The cases sit on both sides of each border.
  const Stages stages = stagesOf({{1, 100, 0, 0, {{1, 30}, {2, 50}}}});
  for (const Case c :
       {Case{0, 1}, Case{29, 1}, Case{30, 2}, Case{79, 2}, Case{80, 0}, Case{85, 0}}) {
    RecordingBoss* boss = recordingBoss(1, stages);
    // Seeded after the boss is made, so that nothing done while creating it can use up the
    // prepared draw.
    nextDrawIs(c.r);
    boss->dispatchSkill();
    const std::vector<std::pair<int, int>> expected =
        c.cast == 0 ? std::vector<std::pair<int, int>>{}
                    : std::vector<std::pair<int, int>>{{c.cast, c.cast + 10}};
    EXPECT_EQ(boss->casts, expected) << "r = " << c.r;
  }
  // A chosen id below 1 casts nothing, and neither does a boss past its stages.
  RecordingBoss* boss = recordingBoss(1, stagesOf({{1, 100, 0, 0, {{0, 100}}}}));
  // With 100 percent the entry is chosen whatever the draw, so no seed is needed to show that its
  // id 0 casts nothing.
  boss->dispatchSkill();
  RecordingBoss* bare = recordingBoss(1, Stages());
  bare->dispatchSkill();
  EXPECT_TRUE(boss->casts.empty());
  EXPECT_TRUE(bare->casts.empty());
}

TEST_F(BossTest, TheLevelBeforeEachRaisePicksTheStageAndTheNewLevelTheAttack) {
  const Stages stages = stagesOf({{1, 5, 100, 10, {{1, 100}}}, {6, 10, 1000, 100, {{2, 100}}}});
  RecordingBoss* boss = recordingBoss(5, stages);
  EXPECT_EQ(boss->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 100 + 10 * 5);
  struct Step {
    int castId, stage, level, atk;
  };
  // One full meter casts from the current stage, then picks the stage by the old level, raises the
  // level and takes the attack from that stage. At level 6 the second step therefore still casts
  // skill 1 of the first stage, moves to the second because 6 lies in 6 to 10, and ends at level 7
  // with 1000 + 700 = 1700.
  const Step steps[] = {{1, 0, 6, 100 + 10 * 6}, {1, 1, 7, 1000 + 100 * 7}, {2, 1, 8, 1800}};
  for (const Step& s : steps) {
    boss->casts.clear();
    // 50 points exactly, one full meter with nothing carried into the next step.
    boss->delHp(50 * 200);
    EXPECT_EQ(boss->casts, (std::vector<std::pair<int, int>>{{s.castId, s.castId + 10}}));
    EXPECT_EQ(boss->getStageIndex(), s.stage);
    EXPECT_EQ(boss->getLv(), s.level);
    EXPECT_EQ(boss->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), s.atk);
    EXPECT_EQ(boss->getPropValue(CEntity::PROP_AIR_ATK).asInt(), s.atk);
  }
  // Past the last stage's levels the stage stays; an empty list gives 0.
  RecordingBoss* bare = recordingBoss(3, Stages());
  EXPECT_EQ(bare->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 0);
  // The level rises even without stages, while the stage index stays at 0.
  bare->upgradeData();
  EXPECT_EQ(bare->getLv(), 4);
  EXPECT_EQ(bare->getStageIndex(), 0);
}

TEST_F(BossTest, AnAttackRaiseLastsItsTimeAndAReplacementStartsAnew) {
  RecordingBoss* boss = recordingBoss(2, stagesOf({{1, 10, 100, 50, {}}}));  // 200
  // 50 percent on the stage attack of 100 + 50 x 2 = 200.
  boss->setAtkPlus(50, 1.0f);
  EXPECT_EQ(boss->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 300);
  run(0.6);
  // The new raise replaces the old one and does not add to it: 200 x 1.25 = 250, where a sum of
  // both would give 350.
  boss->setAtkPlus(25, 1.0f);
  EXPECT_EQ(boss->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 250);
  // Now 1.2 s after the first raise but 0.6 s after the second: an end timer left over from the
  // first would already have cleared it.
  run(0.6);
  EXPECT_EQ(boss->getAtkPlus(), 25) << "the first raise's end was stopped";
  run(0.5);
  EXPECT_EQ(boss->getAtkPlus(), 0);
  EXPECT_EQ(boss->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 200);
}

TEST_F(BossTest, EveryBossClassCountsHitsInsteadOfLosingHitPoints) {
  ReportLog screen;
  CEntity::m_pCallBack = &screen;
  struct Case {
    int nameId;
    bool invincible, dead;
    int damage, hits;
    size_t reports;
  };
  // Only the turret reports its damage to the screen. While invincible it still counts the hit,
  // but no damage and no report; a dead boss counts nothing.
  const Case cases[] = {
      {kBossTank, false, false, 250, 1, 0},   {kBossAir, false, false, 250, 1, 0},
      {kBossTurret, false, false, 250, 1, 1}, {kBossTurret, true, false, 0, 1, 0},
      {kBossTank, false, true, 0, 0, 0},      {kBossTurret, false, true, 0, 0, 0}};
  CEntity* shooter = mgr->createCombatUnit(kPlayer, kTank, 1, at(2, 2), 0);
  for (const Case& c : cases) {
    screen.reports.clear();
    Boss* boss = mgr->createBoss(0, c.nameId, 1, at(20, 20), always());
    ASSERT_NE(boss, nullptr) << c.nameId;
    CEntity* e = boss->getEntity();
    // A total of 0 makes the boss dead before the shot, which is the state the last two cases
    // need.
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(c.dead ? 0 : 5000));
    if (c.invincible) e->setInvincible(true, 0);
    e->delHp(250, shooter);
    EXPECT_EQ(boss->getDamage(), c.damage) << c.nameId;
    EXPECT_EQ(boss->getHitCount(), c.hits) << c.nameId;
    EXPECT_EQ(e->getCurrentHp(), c.dead ? 0 : 5000) << c.nameId;
    ASSERT_EQ(screen.reports.size(), c.reports) << c.nameId;
    if (c.reports == 1) {
      EXPECT_EQ(screen.reports[0].entity, e);
      EXPECT_EQ(screen.reports[0].kind, 0);
      EXPECT_EQ(screen.reports[0].amount, 250);
    }
    // The next boss goes on the same tile, so this one is put out of the way first.
    e->setDead();
  }
}

TEST_F(BossTest, TheUnitManagerMakesBossesByUnitTypeWithTheirStages) {
  // Has to exist before the bosses are made, because the lines looked for are written during their
  // creation.
  testsupport::LogCapture log;
  struct Case {
    int nameId, type;
    const char* line;
  };
  const Case cases[] = {
      {kBossTank, UNIT_BOSS_TANK, "after BossTank::initBuildindUnit 1108"},
      {kBossAir, UNIT_BOSS_AIR, "after BossAir::initBuildindUnit 1109"},
      {kBossTurret, UNIT_BOSS_TURRET, "after BossTurrent::initBuildindUnit 1105"}};
  for (const Case& c : cases) {
    Boss* boss = mgr->createBoss(0, c.nameId, 1, at(20, 20), always());
    ASSERT_NE(boss, nullptr);
    EXPECT_EQ(boss->getEntity()->getType(), c.type);
    EXPECT_EQ(boss->getNameID(), c.nameId);
    EXPECT_EQ(boss->getUID(), 0) << "the system side owns the world boss";
    EXPECT_EQ(boss->getStages().size(), 1);
    // The first stage at level 1: 100 + 10 x 1.
    EXPECT_EQ(boss->getEntity()->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 110);
    EXPECT_EQ(mgr->getEntityByID(boss->getEntity()->getEntityID()), boss->getEntity());
    EXPECT_TRUE(log.contains(c.line));
    boss->getEntity()->setDead();
  }
  EXPECT_EQ(mgr->createBoss(0, kTank, 1, at(5, 5), always()), nullptr) << "not a boss kind";
  // A boss kind made as a plain unit (as the home base does) has no stages.
  auto* plain = dynamic_cast<Boss*>(mgr->createCombatUnit(kPlayer, kBossTank, 1, at(8, 8), 0));
  ASSERT_NE(plain, nullptr);
  // 60 points fill the meter once and leave 10. With no stages there is nothing to cast, but the
  // 50 points are still spent.
  plain->delHp(60 * 200);
  EXPECT_EQ(plain->getDamage(), 60 * 200);
  EXPECT_EQ(plain->getAngry(), 10) << "a full meter still empties";
  EXPECT_EQ(plain->getNameID(), 0);
}

TEST_F(BossTest, AFullMeterCastsTheStageSkillForTheBossOnTheTileMap) {
  // Skill 13 raises its boss caster's attack by half for 2 s.
  skillkit::addTables(
      scene, env, R"(<SkillConfig><Skill id="13" name="Fury" hittime="0"/>
</SkillConfig>)",
      {{{"Fid", "13"}, {"Ftype", "5"}, {"Feffect", "50"}, {"Fduration_time", "2"}}});
  // Written out by hand because stagesOf() would give skill 13 level 23, and this stage asks for
  // level 1.
  Stages stages;
  msg::bb_skill_info* stage = stages.Add();
  stage->set_lv_start(1);
  stage->set_lv_end(10);
  stage->set_base_attack(100);
  stage->set_plus_attack(50);
  msg::bb_skill_info::bb_skill* skill = stage->add_skills();
  skill->set_id(13);
  skill->set_lv(1);
  skill->set_percent(100);
  Boss* boss = mgr->createBoss(0, kBossTank, 1, at(20, 20), stages);
  ASSERT_NE(boss, nullptr);
  CEntity* e = boss->getEntity();
  e->setPropValue(CEntity::PROP_TOTAL_HP, Value(5000));
  // Exactly one full meter, and so one cast. The hit has no shooter, which the count does not
  // need.
  e->delHp(50 * 200, nullptr);
  std::vector<CSkill*> casts;
  // The real cast puts a skill object on the tile map, so it is found by type among the map's
  // children.
  for (engine::Node* child : map->getChildrenView()) {
    if (auto* cast = dynamic_cast<CSkill*>(child)) casts.push_back(cast);
  }
  ASSERT_EQ(casts.size(), 1u);
  EXPECT_EQ(e->getLv(), 2);
  // The level is raised within the hit itself, but the skill only takes effect once frames run.
  run(0.1);
  EXPECT_EQ(boss->getAtkPlus(), 50);
  EXPECT_EQ(e->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 300) << "(100 + 50 x 2) x 1.5";
  // 2.1 s after the cast the 2 s raise is over and the plain attack of level 2 is back: 100 + 50 x
  // 2.
  run(2.0);
  EXPECT_EQ(e->getPropValue(CEntity::PROP_GROUND_ATK).asInt(), 200);
}

TEST_F(BossTest, TheWorldBossAircraftIsNotTreatedAsAnAircraft) {
  auto* boss = dynamic_cast<BossAir*>(mgr->createBoss(kOther, kBossAir, 1, at(10, 10), always()));
  ASSERT_NE(boss, nullptr);
  EXPECT_NE(dynamic_cast<CAirUnit*>(boss), nullptr);
  CEntity* plane = mgr->createCombatUnit(kOther, kPlane, 1, at(10, 14), 0);
  // The boss derives from CAirUnit and yet blocks the tile it stands on, whereas the plain plane
  // leaves its tile free.
  EXPECT_TRUE(map->isBlock(Vec2(10, 10))) << "it takes its tile";
  EXPECT_FALSE(map->isBlock(Vec2(10, 14)));

  // A shooter's ground weapon hits it; its empty air weapon is kept for aircraft.
  for (CEntity* e : {static_cast<CEntity*>(boss), plane}) {
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
  }
  auto* shooter =
      dynamic_cast<CCombatUnit*>(mgr->createCombatUnit(kPlayer, kTank, 1, at(12, 12), 0));
  shooter->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
  // This fixture writes no troop table, so attack, radius and rate are set by hand. Both attacks
  // are equal; the different outcomes below therefore come from the weapon chosen.
  shooter->setPropValue(CEntity::PROP_GROUND_ATK, Value(10));
  shooter->setPropValue(CEntity::PROP_AIR_ATK, Value(10));
  shooter->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(500.0f));
  shooter->setPropValue(CEntity::PROP_FIRE_RATE, Value(0.2f));
  // The shots at the plane use the air weapon without bullets: shots are counted, but no hit
  // points are lost.
  shooter->AttackTarget(plane);
  run(0.5);
  EXPECT_GE(shooter->getFireTimes(), 1);
  EXPECT_EQ(plane->getCurrentHp(), 1000);
  shooter->AttackTarget(boss);
  run(0.5);
  // Checked through the counted damage, since a boss does not lose hit points when hit.
  EXPECT_GT(boss->getDamage(), 0);
  // Both are removed before the walk, so that neither can shoot at the boss or draw it away from
  // its target.
  shooter->setDead();
  plane->setDead();

  // It stops at a blocked tile where an aircraft flies on, and stands still
  // while firing.
  for (int y = 0; y < 40; ++y) map->setBlock(Vec2(14, static_cast<float>(y)));
  CEntity* far = mgr->createCombatUnit(kPlayer, kTank, 1, at(20, 10), 0);
  far->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
  // Set by hand like the shooter's values; the walk below depends on it.
  boss->setPropValue(CEntity::PROP_MOVE_SPEED, Value(2.0f));
  boss->AttackTarget(far);
  float reached = 0;
  for (int i = 0; i < 300; ++i) {
    run(0.05);
    // Keeps the farthest column seen in 15 s, so a boss that steps onto column 14 and turns back
    // is caught too.
    reached = std::max(reached, map->convertMapToTileCoord(boss->getPosition()).x);
  }
  EXPECT_EQ(reached, 13) << "up to the blocked column, not onto it";
  // From column 13 the tank behind the wall is now within range, so the boss can fire from where
  // it stopped.
  boss->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(1000.0f));
  boss->setPropValue(CEntity::PROP_FIRE_RATE, Value(5.0f));
  run(0.2);
  // The position sampled next says something only while the boss is firing, hence the fatal check.
  ASSERT_EQ(boss->getStatus(), STATUS_FIRE);
  const Vec2 standing = boss->getPosition();
  run(1.0);
  EXPECT_EQ(boss->getPosition(), standing) << "no hover point";
}

}  // namespace
