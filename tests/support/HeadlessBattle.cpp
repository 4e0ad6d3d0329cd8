#include "support/HeadlessBattle.h"

#include <cstdio>

#include "battlesim/CBattleRandom.h"
#include "battlesim/CBullet.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "engine/scene/Scene.h"
#include "support/FrameStepper.h"

namespace testsupport {

namespace {

const char* kUnits =
    "<EntityConfig path=\"5.0\">"
    "<Entity id=\"1001\" type=\"100\" weapon=\"1\" hit=\"0,10\"/>"
    "<Entity id=\"1003\" type=\"0\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/></Entity>"
    "<Entity id=\"1007\" type=\"102\" weapon=\"2\"><Tile value=\"0,0\"/></Entity>"
    "</EntityConfig>";
// 1: the troops' straight shell; 2: the turrets' arcing shell with a small splash.
const char* kWeapons =
    "<WeaponConfig>"
    "<Weapon id=\"1\"><Status type=\"3\" sound=\"0\"/><Bullet type=\"0\" speed=\"400\"/></Weapon>"
    "<Weapon id=\"2\"><Bullet type=\"1\" speed=\"300\"/></Weapon>"
    "</WeaponConfig>";

void setUnit(CEntity* e, const HeadlessBattle::Unit& u) {
  e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(u.hp));
  e->setPropValue(CEntity::PROP_GROUND_ATK, engine::Value(u.attack));
  e->setPropValue(CEntity::PROP_FIRE_RADIUS, engine::Value(u.fireRadius));
  e->setPropValue(CEntity::PROP_FIRE_RATE, engine::Value(u.fireRate));
  e->setPropValue(CEntity::PROP_MOVE_SPEED, engine::Value(u.moveSpeed));
}

}  // namespace

std::string HeadlessBattle::Outcome::summary() const {
  char line[160];
  std::snprintf(line, sizeof line,
                "destruction %d%% buildings_left %d attackers_left %d shots %d time %.2f",
                destruction, buildingsLeft, attackersLeft, shotsFired, elapsed);
  return line;
}

HeadlessBattle::HeadlessBattle(engine::Scene* scene, FrameStepper& frames)
    : scene_(scene), frames_(frames) {}

HeadlessBattle::Outcome HeadlessBattle::run(const Scenario& scenario) {
  CBattleRandom::seed(scenario.seed);
  CBullet::resetBulletCount();
  CEntity::clearEntityID();

  auto* units = new CUnitConfig();
  units->loadText(kUnits, "entity.xml");
  units->setTag(0);
  scene_->addChild(units);
  units->release();
  auto* weapons = new CWeaponConfig();
  weapons->loadText(kWeapons, "weapon.xml");
  weapons->setTag(2);
  scene_->addChild(weapons);
  weapons->release();
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  Outcome outcome;
  if (map == nullptr) return outcome;
  scene_->addChild(map);
  CUnitMgr* mgr = CUnitMgr::create();
  scene_->addChild(mgr);

  std::vector<CEntity*> defenders;
  std::vector<CEntity*> attackers;
  for (const Unit& b : scenario.buildings) {
    CEntity* e = mgr->createBuildingUnit(kDefender, b.nameId, 1, map->convertTileToMapCoord(b.tile),
                                         0, true);
    if (e != nullptr) {
      setUnit(e, b);
      defenders.push_back(e);
    }
  }
  for (const Unit& t : scenario.turrets) {
    CEntity* e = mgr->createBuildingUnit(kDefender, t.nameId, 1, map->convertTileToMapCoord(t.tile),
                                         0, true);
    if (e != nullptr) {
      setUnit(e, t);
      defenders.push_back(e);
    }
  }
  for (const engine::Vec2& tile : scenario.walls) {
    mgr->createRampart(kDefender, 1, map->convertTileToMapCoord(tile), engine::Vec2::ZERO);
  }
  for (const Unit& u : scenario.wave) {
    CEntity* e =
        mgr->createCombatUnit(kAttacker, u.nameId, 1, map->convertTileToMapCoord(u.tile), 0);
    if (e != nullptr) {
      setUnit(e, u);
      attackers.push_back(e);
    }
  }

  auto alive = [](const std::vector<CEntity*>& side) {
    int n = 0;
    for (CEntity* e : side) n += !e->isDead();
    return n;
  };
  const float step = scenario.frameTime > 0 ? scenario.frameTime : 0.05f;
  while (outcome.elapsed < scenario.timeLimit && alive(defenders) > 0 && alive(attackers) > 0) {
    frames_.step(step);
    outcome.elapsed += step;
  }
  outcome.buildingsLeft = alive(defenders);
  outcome.attackersLeft = alive(attackers);
  const int total = static_cast<int>(defenders.size());
  outcome.destruction = total > 0 ? (total - outcome.buildingsLeft) * 100 / total : 0;
  for (CEntity* e : attackers) outcome.shotsFired += e->getFireTimes();
  for (CEntity* e : defenders) outcome.shotsFired += e->getFireTimes();

  mgr->removeAllUnit();
  map->removeFromParent();
  mgr->removeFromParent();
  scene_->removeChildByTag(2);
  scene_->removeChildByTag(0);
  frames_.step(step);
  return outcome;
}

}  // namespace testsupport
