/*
 * Joins the ground combat unit to the boss part: setup and thinking are the combat unit's own, and
 * hits on a living boss go to Boss::delHp alone.
 */
#include "battlesim/BossTank.h"

#include "engine/core/Log.h"

using engine::Vec2;

BossTank* BossTank::createCombatUnit(int camp, int nameId, int lv, const Vec2& point,
                                     int entityId) {
  auto* boss = new BossTank();
  const bool ok = boss->initCombatUnit(camp, nameId, lv, point, entityId);
  engine::log("after BossTank::initBuildindUnit %d", nameId);
  if (!ok) {
    delete boss;
    return nullptr;
  }
  // Hands the creator's reference to the pool, so a caller that keeps the boss must retain it or
  // attach it to a parent.
  boss->autorelease();
  return boss;
}

BossTank::~BossTank() = default;

bool BossTank::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  return CCombatUnit::initCombatUnit(camp, nameId, lv, point, entityId);
}

void BossTank::delHp(int damage, CEntity* /*attacker*/) {
  if (isDead()) return;
  Boss::delHp(damage);
}

bool BossTank::Think(float dt) { return CCombatUnit::Think(dt); }

int BossTank::getUID() { return getCamp(); }
