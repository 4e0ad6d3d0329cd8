/*
 * Runs a turret that freezes air units in volleys. Think gives thinkVolley the shot to try,
 * updateTarget; that filters the candidates from volleyTargets and hands the rest to firing, whose
 * condition returns true for each shot, so nothing is left to chance.
 */
#include "battlesim/CFreezeTurrent.h"

#include "battlesim/CBullet.h"
#include "engine/core/Log.h"

using engine::Vec2;

CFreezeTurrent* CFreezeTurrent::createBuildingUnit(int camp, int nameId, int lv, const Vec2& pos,
                                                   int entityId, bool occupy) {
  auto* turret = new CFreezeTurrent();
  const bool ok = turret->initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
  engine::log("after CBuildingUnit::initBuildindUnit %d", nameId);
  if (!ok) {
    delete turret;
    return nullptr;
  }
  turret->autorelease();
  return turret;
}

bool CFreezeTurrent::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                      bool occupy) {
  // The base set-up comes first; when it fails, the shoot type stays untouched and
  // createBuildingUnit deletes the turret.
  if (!CTurrent::initBuildindUnit(camp, nameId, lv, pos, entityId, occupy)) return false;
  m_nShootType = 4;
  return true;
}

bool CFreezeTurrent::updateTarget() {
  std::vector<CEntity*> kept =
      volleyTargets([](CEntity* e) { return !e->isFreeze() && e->getType() == UNIT_AIR; });
  if (kept.empty()) return false;
  firing(kept);
  return true;
}

void CFreezeTurrent::firing(std::vector<CEntity*>& targets) {
  fireVolley(targets, EFFECT_FREEZE, [] { return true; });
}

bool CFreezeTurrent::Think(float dt) {
  return thinkVolley(dt, [this] { return updateTarget(); });
}
