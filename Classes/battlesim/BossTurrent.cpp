/*
 * Joins the turret to the boss part. Setup and thinking stay the turret's, while a hit passes a
 * dead check, then an invincibility check, and only then is reported to the callback and added to
 * the boss's damage.
 */
#include "battlesim/BossTurrent.h"

#include "battlesim/EntityPropCallback.h"
#include "engine/core/Log.h"

using engine::Vec2;

BossTurrent* BossTurrent::createBuildingUnit(int camp, int nameId, int lv, const Vec2& point,
                                             int entityId, bool occupy) {
  auto* boss = new BossTurrent();
  const bool ok = boss->initBuildindUnit(camp, nameId, lv, point, entityId, occupy);
  engine::log("after BossTurrent::initBuildindUnit %d", nameId);
  if (!ok) {
    delete boss;
    return nullptr;
  }
  boss->autorelease();
  return boss;
}

BossTurrent::~BossTurrent() = default;

bool BossTurrent::initBuildindUnit(int camp, int nameId, int lv, const Vec2& pos, int entityId,
                                   bool occupy) {
  return CTurrent::initBuildindUnit(camp, nameId, lv, pos, entityId, occupy);
}

void BossTurrent::delHp(int damage, CEntity* /*attacker*/) {
  if (isDead()) return;
  if (isInvincible()) {
    // Passing 0 still runs the boss part's hit handling, but adds nothing to the damage total.
    Boss::delHp(0);
    return;
  }
  // Runs before the total grows, so a listener reading getDamage() here does not yet see this hit.
  if (m_pCallBack != nullptr) m_pCallBack->hpDelCallback(this, 0, damage);
  Boss::delHp(damage);
}

bool BossTurrent::Think(float dt) { return CTurrent::Think(dt); }

int BossTurrent::getUID() { return getCamp(); }
