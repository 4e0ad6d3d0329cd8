/*
 * Pins the arithmetic and side effects of CEntity through a subclass that adds no behaviour: ids,
 * properties, damage, healing, attack, speed, health bar and map tiles. Most tests only build
 * units and call them directly; the bar test puts its unit in the scene so that frames reach it,
 * and the placement test puts units on a map. The id counter, the callback pointer and the two
 * scale globals outlive a test, so the fixture sets or resets them around each one.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/EntityPropCallback.h"
#include "data/Resolution.h"
#include "engine/base/Rect.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/LogCapture.h"

namespace {

using engine::Value;
using engine::Vec2;

// The smallest concrete entity: one unit kind, nothing of its own.
class TestUnit : public CEntity {
 public:
  // An entityId of 0 draws the next number from the shared counter; another value is taken as it
  // is. A failed init yields nullptr, with nothing left to free.
  static TestUnit* create(int camp, int nameId, int entityId = 0, int lv = 1) {
    auto* unit = new TestUnit();
    if (!unit->init(camp, nameId, entityId, lv)) {
      delete unit;
      return nullptr;
    }
    unit->autorelease();
    return unit;
  }
  void doActionList(float, float) override {}
  void refreshTarget(CEntity*) override {}
  bool IsCurrentGoalFulfilled() override { return false; }
  bool deadEnd(int, std::string) override { return false; }
  void setInvincibleFlag(bool on) { m_bInvincible = on; }
};

// Keeps the dead in the order reported, as plain pointers it does not own. Only deaths are
// recorded; the other callbacks do nothing because the interface demands them.
struct DeathRecorder : EntityPropCallback {
  void hpDelCallback(CEntity*, int, int) override {}
  void moveCallback(CEntity*, Vec2&) override {}
  void fireCallback(CEntity*, CEntity*) override {}
  void deadCallback(CEntity* entity) override { dead.push_back(entity); }
  std::vector<CEntity*> dead;
};

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class EntityTest : public ::testing::Test {
 protected:
  // The options go in through the initializer list because env is built before this body runs.
  // Clearing the counter lets a test expect its first unit to get id 1, whatever ran before.
  EntityTest() : env(resources()) {
    RESOLUTION = 1;
    CEntity::clearEntityID();
    scene = env.runScene();
    auto* frames = engine::SpriteFrameCache::getInstance();
    for (const char* name :
         {"smjdt_bg.png", "smjdt_green.png", "smjdt_yellow.png", "smjdt_red.png"}) {
      // Each bar picture is registered as 6 by 4, and the layout numbers in the health bar test
      // follow from that cell size.
      frames->addSpriteFrame(engine::SpriteFrame::create("bar.png", engine::Rect(0, 0, 6, 4)),
                             name);
    }
  }
  ~EntityTest() override {
    // A recorder is a local of its test and is already gone when this runs, so the static pointer
    // must not keep its address.
    CEntity::m_pCallBack = nullptr;
    RESOLUTION = 0;
    FSCALE_UNIT = 0;
  }

  CTileMap* makeMap() {
    CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
    scene->addChild(map);
    return map;
  }

  // Setting the maximum also refills, so the unit starts with its current HP equal to hp and no
  // extras.
  TestUnit* unitWithHp(int hp) {
    TestUnit* unit = TestUnit::create(7, 1001);
    unit->setPropValue(CEntity::PROP_TOTAL_HP, Value(hp));
    return unit;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_F(EntityTest, IdsAndInitialProperties) {
  TestUnit* a = TestUnit::create(7, 1001, 0, 3);
  TestUnit* b = TestUnit::create(0, 1002);
  TestUnit* given = TestUnit::create(7, 1003, 500);
  TestUnit* c = TestUnit::create(7, 1004);
  EXPECT_EQ(a->getEntityID(), 1);
  EXPECT_EQ(b->getEntityID(), 2);
  EXPECT_EQ(given->getEntityID(), 500);
  EXPECT_EQ(c->getEntityID(), 3) << "a given id does not advance the counter";
  CEntity::clearEntityID();
  EXPECT_EQ(TestUnit::create(7, 1)->getEntityID(), 1);

  EXPECT_EQ(a->getCamp(), 7);
  EXPECT_EQ(a->getSrcCamp(), 7);
  EXPECT_EQ(a->getLv(), 3);
  EXPECT_EQ(a->getNameID(), 1001);
  EXPECT_EQ(a->getStatus(), -1);
  EXPECT_EQ(a->getType(), UNIT_TANK);
  EXPECT_TRUE(a->getPropValue(CEntity::PROP_OCCUPY).asBool());
  EXPECT_FALSE(a->getPropValue(CEntity::PROP_SELECTED).asBool());
  EXPECT_EQ(a->getPropValue(CEntity::PROP_DESC).asString(), "entity");
  for (int key = 0; key <= 7; ++key) EXPECT_EQ(a->getPropValue(key).asInt(), 0) << key;
  EXPECT_TRUE(a->getPropValue(CEntity::PROP_GOAL_TYPE).isNull()) << "no current goal";
  EXPECT_TRUE(a->getPropValue(99).isNull());
  EXPECT_FALSE(a->IsVisible());
  EXPECT_EQ(a->getBloodBar(), nullptr) << "no bloodbar entry, no bar";
}

TEST_F(EntityTest, MaskedPropertiesReadBackWhateverTheMask) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    // Seeding comes before create so that whatever the unit draws from std::rand differs from seed
    // to seed; twelve seeds then repeat the same round trip.
    std::srand(seed);
    TestUnit* unit = TestUnit::create(7, 1001);
    unit->setPropValue(CEntity::PROP_TOTAL_HP, Value(500));
    EXPECT_EQ(unit->getCurrentHp(), 500) << "setting the maximum refills";
    EXPECT_EQ(unit->getHp(), 500);
    for (int v : {0, 1, -5, 123456, -2147483647}) {
      for (int key : {CEntity::PROP_GROUND_ATK, CEntity::PROP_AIR_ATK, CEntity::PROP_CUR_HP}) {
        unit->setPropValue(key, Value(v));
        ASSERT_EQ(unit->getPropValue(key).asInt(), v);
      }
    }
    EXPECT_EQ(unit->getHp(), 500) << "the current HP is its own key";
  }
}

TEST_F(EntityTest, DamageRules) {
  TestUnit* attacker = unitWithHp(10);
  TestUnit* unit = unitWithHp(1000);
  unit->setExtDef(900);
  // An extra defence of 900 leaves 1 - 900 / 1000, a tenth of a hit. A hit of 1 would come to 0.1
  // and is raised to 1; the hit of 10 below comes to exactly 1.
  unit->delHp(1, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 999) << "at least 1";
  EXPECT_EQ(unit->getHitTimes(), 1);
  unit->delHp(10, nullptr);
  EXPECT_EQ(unit->getCurrentHp(), 998);
  EXPECT_EQ(unit->getHitTimes(), 1) << "no attacker, no hit counted";

  unit->setExtDef(100);
  unit->delHp(100, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 948) << "an extra defence of 100 halves";
  unit->setExtDef(-100);
  unit->delHp(100, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 848) << "an extra of -100 gives no bonus, no division by zero";

  unit->setInvincibleFlag(true);
  unit->delHp(500, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 848);
  unit->setInvincibleFlag(false);

  // Without this the extra would still be -100; with 0 the hit of 848 counts in full and takes the
  // HP to exactly 0.
  unit->setExtDef(0);
  unit->delHp(848, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 0);
  EXPECT_TRUE(unit->isDead()) << "exactly 0 kills";
  EXPECT_EQ(unit->getStatus(), STATUS_DEAD);
  unit->delHp(50, attacker);
  EXPECT_EQ(unit->getCurrentHp(), 0) << "a dead entity takes no damage";

  TestUnit* other = unitWithHp(30);
  other->delHp(2000000000, attacker);
  // The first hit leaves 30 - 2000000000 = -1999999970. Taking the second off as well would pass
  // the lowest int, but the unit is dead by then and the hit is ignored.
  other->delHp(2000000000, attacker);
  EXPECT_LT(other->getCurrentHp(), 0) << "a killing hit may leave HP below 0";
  TestUnit* deep = unitWithHp(-2147483647 + 5);
  deep->setCurrentHp(5);
  // 5 - 2147483647 is -2147483642, which still fits an int: the largest possible hit on a living
  // unit cannot wrap round to a positive HP.
  deep->delHp(2147483647, attacker);
  EXPECT_LT(deep->getCurrentHp(), 0) << "no overflow";
}

// A general's extra percentage e scales by 1 + e / (e + 100) (attack, speed)
// or 1 - e / (e + 100) (damage taken). Below -100 that share turns positive
// again (-150 would quadruple an attack), so an extra stops at -100: no bonus.
TEST_F(EntityTest, ExtraPercentagesStopAtMinusOneHundred) {
  struct Case {
    int extra;
    int attack;   // of a base attack of 100
    float speed;  // of a base speed of 40
    int damage;   // taken of a hit of 100
  };
  // At 100 the share is 100 / 200, so attack is 150, speed 60 and damage 50. At -50 it is -50 / 50
  // = -1: attack and speed fall to 0 and damage doubles to 200. At -101 the plain formula would
  // give -101 / -1 = 101, a factor of 102, which is why the rows from -100 down expect the base
  // values.
  const Case cases[] = {
      {100, 150, 60.0f, 50},   {0, 100, 40.0f, 100},       {-50, 0, 0.0f, 200},
      {-100, 100, 40.0f, 100}, {-101, 100, 40.0f, 100},    {-150, 100, 40.0f, 100},
      {-200, 100, 40.0f, 100}, {INT_MIN, 100, 40.0f, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // A new unit for each row, so the HP lost is always counted from a full 1000.
    TestUnit* unit = unitWithHp(1000);
    unit->setPropValue(CEntity::PROP_GROUND_ATK, Value(100));
    unit->setPropValue(CEntity::PROP_MOVE_SPEED, Value(40.0f));
    unit->setExtAtk(c.extra);
    unit->setExtSpd(c.extra);
    unit->setExtDef(c.extra);
    EXPECT_EQ(unit->getATK(nullptr), c.attack);
    EXPECT_FLOAT_EQ(unit->getSpeed(), c.speed);
    unit->delHp(100, nullptr);
    EXPECT_EQ(1000 - unit->getCurrentHp(), c.damage);
  }
}

TEST_F(EntityTest, HealingRules) {
  TestUnit* unit = unitWithHp(100);
  unit->setCurrentHp(90);
  EXPECT_TRUE(unit->isHurt());
  unit->addHp(1000);
  EXPECT_EQ(unit->getCurrentHp(), 100);
  EXPECT_FALSE(unit->isHurt());
  unit->addHp(5);
  EXPECT_EQ(unit->getCurrentHp(), 100);
  unit->setCurrentHp(0);
  unit->addHp(5);
  EXPECT_EQ(unit->getCurrentHp(), 0) << "the dead are not healed";

  TestUnit* full = unitWithHp(200);
  // The argument is a percentage of the total: 200 plus 50% is 300, and the current HP follows to
  // the new maximum.
  full->addTotalHp(50);
  EXPECT_EQ(full->getHp(), 300);
  EXPECT_EQ(full->getCurrentHp(), 300);
  TestUnit* hurt = unitWithHp(200);
  hurt->setCurrentHp(120);
  // Raising the total heals completely: the current HP goes from 120 to 300, not to 220 by the
  // amount added nor to 180 in proportion.
  hurt->addTotalHp(50);
  EXPECT_EQ(hurt->getHp(), 300);
  EXPECT_EQ(hurt->getCurrentHp(), 300);
}

TEST_F(EntityTest, AttackTargetsSpeedAndRange) {
  TestUnit* unit = unitWithHp(100);
  TestUnit* bossAir = unitWithHp(100);
  bossAir->setPropValue(CEntity::PROP_UNIT_TYPE, Value(static_cast<int>(UNIT_BOSS_AIR)));
  TestUnit* building = unitWithHp(100);
  building->setPropValue(CEntity::PROP_UNIT_TYPE, Value(static_cast<int>(UNIT_BUILDING)));

  EXPECT_EQ(unit->getTargetType(), TARGET_GROUND) << "no attack at all";
  unit->setPropValue(CEntity::PROP_AIR_ATK, Value(40));
  EXPECT_EQ(unit->getTargetType(), TARGET_AIR);
  unit->setPropValue(CEntity::PROP_GROUND_ATK, Value(30));
  EXPECT_EQ(unit->getTargetType(), TARGET_ALL);
  // An air boss is hit with the air attack, a building with the ground attack, and a null target
  // counts as ground.
  EXPECT_EQ(unit->getATK(bossAir), 40);
  EXPECT_EQ(unit->getATK(building), 30);
  EXPECT_EQ(unit->getATK(nullptr), 30);
  unit->setExtAtk(100);
  EXPECT_EQ(unit->getATK(building), 45);
  unit->setExtAtk(0);
  // Unlike the extra, addATK changes the stored values by plain percent: ground 30 becomes 45 and
  // air 40 becomes 60. The extra is set back to 0 first, or it would scale the ground result
  // again.
  unit->addATK(50);
  EXPECT_EQ(unit->getATK(building), 45);
  EXPECT_EQ(unit->getATK(bossAir), 60);
  TestUnit* groundOnly = unitWithHp(1);
  groundOnly->setPropValue(CEntity::PROP_GROUND_ATK, Value(10));
  groundOnly->addATK(50);
  // Half of nothing is nothing: the bonus must not turn a ground unit into one that can hit air.
  EXPECT_EQ(groundOnly->getPropValue(CEntity::PROP_AIR_ATK).asInt(), 0);

  unit->setPropValue(CEntity::PROP_MOVE_SPEED, Value(40.0f));
  unit->setPropValue(CEntity::PROP_FIRE_RADIUS, Value(100.0f));
  unit->setExtSpd(100);
  EXPECT_FLOAT_EQ(unit->getSpeed(), 60);
  unit->addFireRadius(20);
  EXPECT_FLOAT_EQ(unit->getFireRadius(), 120);
  // The scale is applied when a value is read, not when it is stored: the same unit now gives 60 x
  // 1.5 = 90 and 120 x 1.5 = 180. With RESOLUTION at 1 the factor played no part.
  RESOLUTION = 2;
  FSCALE_UNIT = 1.5f;
  EXPECT_FLOAT_EQ(unit->getSpeed(), 90);
  EXPECT_FLOAT_EQ(unit->getFireRadius(), 180);
}

TEST_F(EntityTest, BloodBarLayoutAndHideDelay) {
  TestUnit* unit = TestUnit::create(7, 1001);
  // The text gives the number of cells and the height above the origin. It must be set before
  // initBloodBar, which reads it.
  unit->setPropValue(CEntity::PROP_BLOODBAR, Value("5,40"));
  unit->setPropValue(CEntity::PROP_TOTAL_HP, Value(100));
  unit->initBloodBar();
  engine::Node* bar = unit->getBloodBar();
  ASSERT_NE(bar, nullptr);
  EXPECT_EQ(unit->getBloodBarSize(), engine::Size(5, 40));
  EXPECT_EQ(bar->getChildrenCount(), 5u);
  EXPECT_FALSE(bar->isVisible());
  // Left edge two cells left of the origin, right edge three cells right.
  EXPECT_EQ(bar->getPosition(), Vec2(-12, 40));
  // Five cells of 6 make 30; starting at -2 x 6 = -12, the bar ends at 18.
  EXPECT_EQ(bar->getContentSize(), engine::Size(30, 4));
  EXPECT_EQ(bar->getLocalZOrder(), 1000);

  scene->addChild(unit);
  unit->delHp(10, nullptr);
  EXPECT_TRUE(bar->isVisible());
  // The second hit falls at 1.5 s and moves the hiding to 3.5 s. The checks stand on both sides of
  // it, at 3.4 s and 3.6 s; a delay counted from the first hit would have ended at 2 s.
  frames.advance(1.5);
  unit->delHp(10, nullptr);
  frames.advance(1.9);
  EXPECT_TRUE(bar->isVisible()) << "two seconds after the last hit, not the first";
  frames.advance(0.2);
  EXPECT_FALSE(bar->isVisible());
  unit->delHp(80, nullptr);
  EXPECT_FALSE(bar->isVisible()) << "hidden at death";
}

TEST_F(EntityTest, BadBloodBarEntriesMakeNoBar) {
  for (const char* barText : {"abc", "0,40", "1000,5", "-3,4"}) {
    // A new capture for each text, so a message logged for an earlier entry cannot satisfy the
    // check.
    testsupport::LogCapture log;
    TestUnit* unit = TestUnit::create(7, 1001);
    unit->setPropValue(CEntity::PROP_BLOODBAR, Value(barText));
    unit->initBloodBar();
    EXPECT_EQ(unit->getBloodBar(), nullptr) << barText;
    EXPECT_TRUE(log.contains(std::string("CEntity::initBloodBar bad bloodbar \"") + barText +
                             "\" for 1001"));
  }
}

TEST_F(EntityTest, PlacementTakesTilesAndDeathFreesThem) {
  CTileMap* map = makeMap();
  DeathRecorder recorder;
  CEntity::m_pCallBack = &recorder;
  TestUnit* unit = unitWithHp(50);
  // Offsets are in tiles from the unit's own tile, so at (5, 9) it takes (5, 9), (6, 9) and (5,
  // 10).
  unit->setChassisOffsets({Vec2(0, 0), Vec2(1, 0), Vec2(0, 1)});
  // The unit must be on the map before it is placed, since setPosition takes the tiles there.
  map->addUnit(unit, 0);
  testsupport::LogCapture log;
  const Vec2 point = map->convertTileToMapCoord(Vec2(5, 9));
  const int zBefore = unit->getLocalZOrder();  // the log shows the order before the move
  unit->setPosition(point, true);
  EXPECT_TRUE(log.contains("occupyChassis(x:5, y:9) (x:" + std::to_string(int(point.x)) + ",y:" +
                           std::to_string(int(point.y)) + "),loaz:" + std::to_string(zBefore)));
  // The draw order is the sum of the tile coordinates, 5 + 9.
  EXPECT_EQ(unit->getLocalZOrder(), 14);
  EXPECT_TRUE(map->isBlock(Vec2(5, 9)));
  EXPECT_EQ(map->getOccupy(Vec2(6, 9)), unit);
  EXPECT_EQ(map->getOccupy(Vec2(5, 10)), unit);

  unit->delHp(60, nullptr);
  // One killing hit reports the death exactly once, and the tiles are free as soon as delHp
  // returns.
  EXPECT_EQ(recorder.dead, std::vector<CEntity*>{unit});
  EXPECT_FALSE(map->isBlock(Vec2(5, 9)));
  EXPECT_EQ(map->getOccupy(Vec2(6, 9)), nullptr);

  // Only UNIT_AIR flies: no tiles, drawn 100 above the map order.
  TestUnit* air = unitWithHp(50);
  air->setPropValue(CEntity::PROP_UNIT_TYPE, Value(static_cast<int>(UNIT_AIR)));
  air->setChassisOffsets({Vec2(0, 0)});
  map->addUnit(air, 0);
  air->setPosition(map->convertTileToMapCoord(Vec2(8, 8)), true);
  EXPECT_FALSE(map->isBlock(Vec2(8, 8)));
  // 8 + 8 for the tile plus the 100 for flying.
  EXPECT_EQ(air->getLocalZOrder(), 116);
  TestUnit* bossAir = unitWithHp(50);
  bossAir->setPropValue(CEntity::PROP_UNIT_TYPE, Value(static_cast<int>(UNIT_BOSS_AIR)));
  bossAir->setChassisOffsets({Vec2(0, 0)});
  map->addUnit(bossAir, 0);
  bossAir->setPosition(map->convertTileToMapCoord(Vec2(12, 12)), true);
  // An air boss is a target for air attacks but stands on the map like a ground unit: it blocks
  // its tile and gets the plain order 12 + 12.
  EXPECT_TRUE(map->isBlock(Vec2(12, 12)));
  EXPECT_EQ(bossAir->getLocalZOrder(), 24);

  // Without occupy nothing is taken; the order still follows the map.
  TestUnit* ghost = unitWithHp(50);
  ghost->setPropValue(CEntity::PROP_OCCUPY, Value(false));
  map->addUnit(ghost, 0);
  ghost->setPosition(map->convertTileToMapCoord(Vec2(20, 20)), true);
  EXPECT_FALSE(map->isBlock(Vec2(20, 20)));
  EXPECT_EQ(ghost->getLocalZOrder(), 40);
}

TEST_F(EntityTest, StatusChangesOnlyOnADifferentValue) {
  TestUnit* unit = unitWithHp(10);
  unit->setStatus(STATUS_FIRE);
  EXPECT_TRUE(unit->isFire());
  // Firing a skill counts as firing too, so isFire covers two statuses.
  unit->setStatus(STATUS_SKILL_FIRE);
  EXPECT_TRUE(unit->isFire());
  unit->setStatus(STATUS_IDLE);
  EXPECT_FALSE(unit->isFire());
  EXPECT_EQ(unit->getStatus(), STATUS_IDLE);
}

}  // namespace
