/*
 * Joins the aircraft code to the boss part: creation, setup and thinking run through the unit
 * classes, while a hit on a living boss is passed to Boss::delHp alone.
 */
#include "battlesim/BossAir.h"

#include "engine/core/Log.h"

using engine::Vec2;

BossAir* BossAir::createCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  auto* boss = new BossAir();
  const bool ok = boss->initCombatUnit(camp, nameId, lv, point, entityId);
  engine::log("after BossAir::initBuildindUnit %d", nameId);
  // Not yet in the autorelease pool here, so a direct delete is the one release.
  if (!ok) {
    delete boss;
    return nullptr;
  }
  boss->autorelease();
  return boss;
}

BossAir::~BossAir() = default;

bool BossAir::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  return CAirUnit::initCombatUnit(camp, nameId, lv, point, entityId);
}

void BossAir::delHp(int damage, CEntity* /*attacker*/) {
  if (isDead()) return;
  Boss::delHp(damage);
}

bool BossAir::Think(float dt) { return CCombatUnit::Think(dt); }

int BossAir::getUID() { return getCamp(); }
