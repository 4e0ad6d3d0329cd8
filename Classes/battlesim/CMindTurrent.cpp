/*
 * Runs a turret that tries to take over enemies in volleys. Think passes updateTarget to
 * thinkVolley; the filter there keeps each candidate, and the chance is applied later, in firing's
 * condition.
 */
#include "battlesim/CMindTurrent.h"

#include "battlesim/CBattleRandom.h"
#include "battlesim/CBullet.h"
#include "engine/core/Log.h"

using engine::Vec2;

CMindTurrent* CMindTurrent::createBuildingUnit(int camp, int nameId, int lv, const Vec2& pos,
                                               int entityId, bool occupy) {
  auto* turret = new CMindTurrent();
  const bool ok = turret->initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
  engine::log("after CBuildingUnit::initBuildindUnit %d", nameId);
  if (!ok) {
    delete turret;
    return nullptr;
  }
  turret->autorelease();
  return turret;
}

bool CMindTurrent::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                    bool occupy) {
  if (!CTurrent::initBuildindUnit(camp, nameId, lv, pos, entityId, occupy)) return false;
  m_nShootType = 4;
  return true;
}

bool CMindTurrent::updateTarget() {
  std::vector<CEntity*> kept = volleyTargets([](CEntity*) { return true; });
  if (kept.empty()) return false;
  firing(kept);
  return true;
}

void CMindTurrent::firing(std::vector<CEntity*>& targets) {
  // The remainder runs from 0 to 99 for a non-negative number, so an m_fAttackCD of 30 lets 0 to
  // 29 through, 30 cases in 100; 0 lets none through.
  fireVolley(targets, EFFECT_MIND_CONTROL,
             [this] { return CBattleRandom::rand() % 100 < m_fAttackCD; });
}

bool CMindTurrent::Think(float dt) {
  return thinkVolley(dt, [this] { return updateTarget(); });
}
