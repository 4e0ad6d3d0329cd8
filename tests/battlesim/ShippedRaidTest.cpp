// The devserver's default raid fought with the shipped tables: a headquarters,
// two stores, a cannon tower and a wall run, attacked by ten light tanks set
// down east of the stores. The light tanks prefer walls; they must be able
// to reach and shoot what they walk to, at class 1 and at the desktop host's
// class 2 (bigger tiles, the class's scale factors from the shipped ui.xml).

#include <gtest/gtest.h>

#include <vector>

#include "battlesim/CBattleRandom.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"

namespace {

using engine::Vec2;

constexpr int kPlayer = 10001;
constexpr int kDefender = 150;

testsupport::EngineEnvironment::Options resources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

class ShippedRaid : public ::testing::TestWithParam<int> {
 protected:
  ShippedRaid() : env(resources()) {
    IPublicData::setSessionIdentity(kPlayer, "s");
    scene = env.runScene();
    saved[0] = FSCALE;
    saved[1] = FSCALEFULL;
    saved[2] = FSCALE_UNIT;
    RESOLUTION = GetParam();
    // The class's scale factors, map lengths among them, as the game loads them.
    EXPECT_TRUE(ui.initWithXml("config/ui.xml"));
  }
  ~ShippedRaid() override {
    RESOLUTION = 0;
    FSCALE = saved[0];
    FSCALEFULL = saved[1];
    FSCALE_UNIT = saved[2];
    IPublicData::setSessionIdentity(0, "");
  }

  testsupport::EngineEnvironment env;
  UIConfig ui;
  float saved[3] = {};
  testsupport::FrameStepper frames;
  engine::Scene* scene = nullptr;
};

TEST_P(ShippedRaid, LightTanksHeldEastOfTheStoresShootTheBase) {
  CBattleRandom::seed(1);
  CEntity::clearEntityID();
  for (engine::Node* table : std::vector<engine::Node*>{CUnitConfig::create(), CWeaponConfig::create(),
                                                        CBuildingData::create(), CCorpsData::create()}) {
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
  }
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  scene->addChild(map);
  // The tables' map lengths are class-1 map points; the class's unit scale
  // carries them to this class's tiles (64 points wide at class 1).
  EXPECT_FLOAT_EQ(map->getTileSize().width, 64 * unitScale());
  CUnitMgr* mgr = CUnitMgr::create();
  scene->addChild(mgr);

  struct Build {
    int kind;
    Vec2 tile;
  };
  const Build base[] = {{10000, {20, 14}}, {10004, {24, 13}}, {10002, {24, 16}},
                        {30001, {17, 17}}, {30000, {16, 11}}, {30000, {17, 11}},
                        {30000, {18, 11}}, {30000, {19, 11}}, {30000, {20, 11}}};
  std::vector<CEntity*> defenders;
  for (const Build& b : base) {
    CEntity* e =
        mgr->createBuildingUnit(kDefender, b.kind, 1, map->convertTileToMapCoord(b.tile), 0, true);
    ASSERT_NE(e, nullptr) << b.kind;
    defenders.push_back(e);
  }
  std::vector<CEntity*> tanks;
  for (int i = 0; i < 10; ++i) {
    CEntity* e = mgr->createCombatUnit(kPlayer, 20001, 1, map->getBirthPoint(Vec2(27, 14), 0), 0);
    ASSERT_NE(e, nullptr);
    tanks.push_back(e);
  }

  // The raid's 180 s at 0.05 s frames.
  for (int frame = 0; frame < 3600 && !defenders[0]->isDead(); ++frame) frames.step(0.05f);

  // Each tank has walked up to something and shot at it; the headquarters
  // (what the raid's stars hang on) is down before the time is up.
  for (CEntity* t : tanks) EXPECT_GT(t->getFireTimes(), 0) << "tank " << t->getEntityID();
  EXPECT_TRUE(defenders[0]->isDead());

  mgr->removeAllUnit();
  map->removeFromParent();
  mgr->removeFromParent();
  frames.step(0.05f);
}

// The desktop host runs class 2 (bigger tiles, units scaled up).
INSTANTIATE_TEST_SUITE_P(Classes, ShippedRaid, ::testing::Values(1, 2));

}  // namespace
