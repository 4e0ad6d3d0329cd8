// Turrets: the ring of the kind 30003, the fire-rate period and a rate of 0,
// the freeze turret's choice of air units and its immunity window, the
// mind-control turret's chance.

#include <gtest/gtest.h>

#include <string>

#include "BattleKit.h"
#include "battlesim/CBullet.h"
#include "battlesim/CFreezeTurrent.h"
#include "battlesim/CMindTurrent.h"
#include "battlesim/CTurrent.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "support/LogCapture.h"

namespace {

using engine::Value;
using engine::Vec2;

// Defines one weapon, id 1, which the weapon and air_weapon attributes in kKinds refer to.
const char* kWeapons = R"(<?xml version="1.0"?>
<WeaponConfig><Weapon id="1"><Bullet type="4" speed="4000"/></Weapon></WeaponConfig>
)";
// The kinds 1008, 1116 and 1117 repeat the types of 1007, 1106 and 1107 without a weapon
// attribute, so a case that swaps one for the other differs only in the missing weapon.
const char* kKinds =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\"/>"
    "<Entity id=\"1002\" type=\"103\"/>"
    "<Entity id=\"30003\" type=\"102\" weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1007\" type=\"102\" weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1106\" type=\"106\" air_weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1107\" type=\"107\" air_weapon=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1008\" type=\"102\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1116\" type=\"106\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1117\" type=\"107\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";

class TurretTest : public battlekit::BattleTest {
 protected:
  // The constructor checks with EXPECT and an if, since gtest's ASSERT macros return from the
  // function and cannot be used in a constructor.
  TurretTest() {
    scene->removeChildByTag(0);
    // The kinds have to be on disk before create(), which is given no text of its own.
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
    // The scene holds its own reference after addChild, so this gives up the one from new and
    // leaves the scene as the owner.
    table->release();
    // The count is static and would otherwise carry over from one test to the next.
    CBullet::resetBulletCount();
    origin = map->convertTileToMapCoord(Vec2(20, 20));
  }
  // Builds the turret for kOther at the origin and then sets its values by hand, since this
  // fixture loads no building table. The kind must be listed in kKinds, as the result is used
  // without a null check. The one atk value serves for ground and air alike; the freeze turret
  // reads it as a duration.
  CEntity* turret(int nameId, float radius, float rate, int atk = 10) {
    CEntity* t = mgr->createBuildingUnit(kOther, nameId, 1, origin, 0, true);
    t->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
    t->setPropValue(CEntity::PROP_GROUND_ATK, Value(atk));
    t->setPropValue(CEntity::PROP_AIR_ATK, Value(atk));
    t->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(radius));
    t->setPropValue(CEntity::PROP_FIRE_RATE, Value(rate));
    return t;
  }
  // Places an enemy of the turrets, offset from the very point where they stand, so the length of
  // the offset is the firing distance. With 1000 hit points the damage can be read off directly.
  CEntity* unit(const Vec2& offset, int nameId = 1001) {
    CEntity* e = mgr->createCombatUnit(kPlayer, nameId, 1, origin + offset, 0);
    e->setPropValue(CEntity::PROP_TOTAL_HP, Value(1000));
    e->setPropValue(CEntity::PROP_HIT, Value(std::string("0,0")));
    return e;
  }

  CTileMap* map = nullptr;
  CUnitMgr* mgr = nullptr;
  Vec2 origin;
};

// Half the radius of 200 is 100, so the unit at 99 is too close and the one at 150 lies in the
// ring. The last run of 0.3 is shorter than the period of 0.5, which leaves room for exactly one
// shot of 10: 1000 - 10 = 990.
TEST_F(TurretTest, RingTurretShootsOnlyBeyondHalfItsRadius) {
  CEntity* ring = turret(30003, 200, 0.5f);
  ASSERT_NE(dynamic_cast<CTurrent*>(ring), nullptr);
  CEntity* close = unit(Vec2(99, 0));
  run(1.0);
  EXPECT_EQ(ring->getFireTimes(), 0);
  EXPECT_EQ(close->getCurrentHp(), 1000);
  CEntity* inRing = unit(Vec2(0, 150));
  run(0.3);
  EXPECT_EQ(ring->getFireTimes(), 1);
  EXPECT_EQ(inRing->getCurrentHp(), 990);
  EXPECT_EQ(close->getCurrentHp(), 1000);
}

TEST_F(TurretTest, FiresOncePerPeriod) {
  CEntity* gun = turret(1007, 300, 0.5f);
  unit(Vec2(100, 0));
  // In 1.2 seconds a period of 0.5 fits twice, with a third shot if the first comes at once, hence
  // the bounds 2 and 3.
  run(1.2);
  EXPECT_GE(gun->getFireTimes(), 2);
  EXPECT_LE(gun->getFireTimes(), 3);
}

// A rate of 0 or below comes from broken data: fired on every tick it would be
// 20 shots a second. Such a turret holds its fire, says so once, and never
// sits in its firing status.
TEST_F(TurretTest, NoWeaponOrNoFireRateNeverFiresNorKeepsATurretFiring) {
  struct Case {
    const char* what;
    int nameId;
    float rate;
    bool fires;
  };
  const Case cases[] = {
      {"a turret with a rate of 0", 1007, 0.0f, false},
      {"a turret with a negative rate", 1007, -1.0f, false},
      {"a freeze turret with a rate of 0", 1106, 0.0f, false},
      {"a mind-control turret with a rate of 0", 1107, 0.0f, false},
      {"a mind-control turret with a negative rate", 1107, -0.5f, false},
      {"a turret without a weapon", 1008, 0.5f, false},
      {"a freeze turret without a weapon", 1116, 0.5f, false},
      {"a mind-control turret without a weapon", 1117, 0.5f, false},
      {"and a turret with a rate, last, since it hits", 1007, 0.5f, true},
  };
  // Both targets are shared by all the cases, so damage, a freeze or a change of camp from one
  // case would show up in the checks of the next ones.
  CEntity* ground = unit(Vec2(100, 0));
  CEntity* air = unit(Vec2(0, 100), 1002);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Captured anew for each case, and before the turret exists, so the count below covers this
    // turret alone from its creation on.
    testsupport::LogCapture log;
    CEntity* t = turret(c.nameId, 300, c.rate, 300);
    int firing = 0;
    // Twenty steps of 0.05 make one second, two periods of the 0.5 rate. The status is sampled
    // after every step, because a look at the end alone would miss a turret that fired in between.
    for (int i = 0; i < 20; ++i) {
      run(0.05);
      firing += t->isFire();
    }
    if (c.fires) {
      EXPECT_GE(t->getFireTimes(), 1);
      EXPECT_LT(firing, 20) << "left the firing status";
    } else {
      EXPECT_EQ(firing, 0) << "never in the firing status";
      EXPECT_EQ(t->getFireTimes(), 0);
      EXPECT_EQ(ground->getCurrentHp(), 1000);
      EXPECT_EQ(air->getCurrentHp(), 1000);
      EXPECT_EQ(air->getCamp(), kPlayer);
      EXPECT_FALSE(air->isFreeze());
    }
    // Only a rate of 0 or below is reported; the cases without a weapon have a rate of 0.5 and
    // stay silent in the log.
    EXPECT_EQ(log.count("does not fire"), c.rate > 0 ? 0u : 1u) << "one line per turret";
    // The next turret stands on the same spot, so this one is retired before it can act during
    // that case.
    t->setDead();
  }
}

TEST_F(TurretTest, FreezeTurretTakesOnlyAirUnitsOutsideTheirWindow) {
  // The attack value of 300 acts as the freezing time, 3 seconds.
  CEntity* freezer = turret(1106, 300, 0.2f, 300);
  ASSERT_NE(dynamic_cast<CFreezeTurrent*>(freezer), nullptr);
  EXPECT_EQ(dynamic_cast<CTurrent*>(freezer)->getShootType(), 4);
  CEntity* tank = unit(Vec2(100, 0));
  CEntity* plane = unit(Vec2(0, 100), 1002);
  run(0.2);
  EXPECT_TRUE(plane->isFreeze());
  EXPECT_FALSE(tank->isFreeze()) << "ground units are never frozen";
  const int volleys = freezer->getFireTimes();
  run(1.0);
  EXPECT_TRUE(plane->isFreeze()) << "frozen for 300 hundredths";
  EXPECT_EQ(freezer->getFireTimes(), volleys) << "a volley does not count as a shot";
  // The runs add up to 0.2 + 1.0 + 2.5 = 3.7 seconds. A freeze begun within the first 0.2 ends by
  // 3.2, so a plane still frozen here has been hit by a second volley.
  run(2.5);
  EXPECT_TRUE(plane->isFreeze()) << "frozen again once the window (0 here) passed";
}

TEST_F(TurretTest, MindTurretWithoutAChanceNeverFires) {
  // turret() sets no cool-down, so it stays 0. The kind has a weapon and a positive rate, which
  // rules out the two reasons for holding fire tested above.
  CEntity* mind = turret(1107, 300, 0.2f, 300);
  ASSERT_NE(dynamic_cast<CMindTurrent*>(mind), nullptr);
  CEntity* tank = unit(Vec2(100, 0));
  run(1.0);
  EXPECT_EQ(tank->getCamp(), kPlayer) << "a cool-down (chance) of 0 never shoots";
}

}  // namespace

namespace {

// Adds building and boss tables to the base fixture, whose constructor has already set up the
// scene, map and manager. Turrets from make() take their values from these rows instead of from
// setPropValue.
class TurretTableTest : public TurretTest {
 protected:
  TurretTableTest() {
    // The two levels of 1007 differ in every value, so a check can tell which row was read. There
    // is deliberately no row for 1007 at level 3 or for 30003 at level 4.
    writeDump("t_dict_buildings.xml",
              {{{"Fid", "1007"},
                {"Flevel", "1"},
                {"Fblood", "600"},
                {"Frange_of_fire", "200"},
                {"Fspeed_of_fire", "1"},
                {"Fground_attack", "20"},
                {"Fattack_favour", "1001"},
                {"Fattack_multiply", "2"},
                {"Fattack_cd", "50"}},
               {{"Fid", "1007"},
                {"Flevel", "2"},
                {"Fblood", "700"},
                {"Frange_of_fire", "260"},
                {"Fspeed_of_fire", "0.8"},
                {"Fground_attack", "30"},
                {"Fattack_favour", "1002"},
                {"Fattack_multiply", "3"},
                {"Fattack_cd", "80"}},
               {{"Fid", "30003"}, {"Flevel", "1"}, {"Fblood", "600"}, {"Frange_of_fire", "240"}}});
    CBuildingData* buildings = CBuildingData::create();
    EXPECT_NE(buildings, nullptr);
    if (buildings != nullptr) scene->addChild(buildings);
    // This row has no level and no cool-down, and its 900 hit points and range of 150 differ from
    // the 600 and 240 of the building row for the same kind.
    writeDump("t_dict_hero_new.xml", {{{"Fid", "30003"},
                                       {"Fblood", "900"},
                                       {"Fattack_range", "150"},
                                       {"Fattack_time", "2"},
                                       {"Fattack_favour", "1002"}}});
    CBossData* bosses = CBossData::create();
    EXPECT_NE(bosses, nullptr);
    if (bosses != nullptr) scene->addChild(bosses);
  }
  // Gives null if the kind is not a CTurrent, so callers assert on the result first.
  CTurrent* make(int nameId, int lv) {
    return dynamic_cast<CTurrent*>(mgr->createBuildingUnit(kOther, nameId, lv, origin, 0, true));
  }
};

TEST_F(TurretTableTest, RangeCirclesFollowTheFireRadiusWhileSelected) {
  // The radius a circle shows at scale 1: three tile widths, the width cut to a whole number. With
  // tiles 64 wide it would be 192, and a reach of 200 would give a scale of about 1.04.
  const float u = static_cast<float>(static_cast<int>(map->getTileSize().width) * 3);
  struct Case {
    int nameId;
    int lv;
    float radius;  // what the circles show
    bool inner;    // the ring's inner circle
  };
  const Case cases[] = {
      {1007, 1, 200, false},
      {1007, 0, 200, false},  // still being built: the level-1 reach
      {30003, 1, 240, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.nameId) + " level " + std::to_string(c.lv));
    CTurrent* t = make(c.nameId, c.lv);
    ASSERT_NE(t, nullptr);
    engine::Node* fire = t->getChildByTag(CTurrent::kFireCircleTag);
    engine::Node* silent = t->getChildByTag(CTurrent::kSilentCircleTag);
    ASSERT_NE(fire, nullptr);
    EXPECT_EQ(silent != nullptr, c.inner);
    EXPECT_FALSE(fire->isVisible());
    // A negative order draws the circle behind the turret itself.
    EXPECT_EQ(fire->getLocalZOrder(), -1);
    t->setSelect(true, false);
    EXPECT_TRUE(fire->isVisible());
    EXPECT_FLOAT_EQ(fire->getScale(), c.radius / u);
    if (silent != nullptr) {
      EXPECT_TRUE(silent->isVisible());
      // The inner circle marks half the reach, 120 of 240, the limit below which the ring turret
      // does not shoot.
      EXPECT_FLOAT_EQ(silent->getScale(), c.radius / 2 / u);
    }
    t->setSelect(false, false);
    EXPECT_FALSE(fire->isVisible());
    if (silent != nullptr) {
      EXPECT_FALSE(silent->isVisible());
    }
    t->setDead();
  }
}

TEST_F(TurretTableTest, AnUpgradeReadsTheNewLevelKeepingEarlierFavoursAndTheCoolDown) {
  CTurrent* t = make(1007, 1);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getFireRadius(), 200.0f);
  EXPECT_EQ(t->getAttackCD(), 50.0f);
  t->upgradeData();
  EXPECT_EQ(t->getLv(), 2);
  EXPECT_EQ(t->getFireRadius(), 260.0f);
  EXPECT_FLOAT_EQ(t->getFireRate(), 0.8f);
  EXPECT_EQ(t->getATK(nullptr), 30);
  EXPECT_EQ(t->getAttackCD(), 50.0f) << "the cool-down keeps its first value";
  // Both favoured kinds take the new multiplier: a shot at 1001 carries 30 x 3.
  CEntity* tank = unit(Vec2(100, 0));
  // Half a second is shorter than the new period of 0.8, so a single shot lands. Had the upgrade
  // dropped 1001 from the favoured kinds, the damage would be 30; with the old multiplier it would
  // be 60.
  run(0.5);
  EXPECT_EQ(tank->getCurrentHp(), 1000 - 90);
  t->upgradeData();
  EXPECT_EQ(t->getLv(), 3) << "no row: only the level rises";
  EXPECT_EQ(t->getFireRadius(), 260.0f);
}

TEST_F(TurretTableTest, AKindWithoutABuildingRowTakesTheBossTable) {
  CTurrent* boss = make(30003, 4);  // no building row at level 4
  ASSERT_NE(boss, nullptr);
  EXPECT_EQ(boss->getHp(), 900);
  EXPECT_EQ(boss->getFireRadius(), 150.0f);
  EXPECT_EQ(boss->getFireRate(), 2.0f);
  EXPECT_EQ(boss->getAttackCD(), 0.0f);
  // Level 0 borrows the reach of level 1 for its circles, but not its cool-down of 50.
  CTurrent* unbuilt = make(1007, 0);
  EXPECT_EQ(unbuilt->getAttackCD(), 0.0f) << "level 0 reads no boss row either";
}

}  // namespace
