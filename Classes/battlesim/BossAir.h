#pragma once
// World-boss aircraft: an aircraft (type 109) with the boss part counting its hits instead of
// losing hit points. The rules that test for UNIT_AIR alone do not reach it: it stops at blocked
// tiles, takes and frees its tiles, does not hover while firing, and shooters use their ground
// weapon on it. Main thread only.

#include "battlesim/Boss.h"
#include "battlesim/CAirUnit.h"

class BossAir : public CAirUnit, public Boss {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static BossAir* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                   int entityId);
  ~BossAir() override;

  bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                      int entityId) override;
  // Nothing once dead; else the hit goes to the boss part and the hit points
  // stay as they are. The attacker is not used.
  void delHp(int damage, CEntity* attacker) override;
  using Boss::delHp;
  bool Think(float dt) override;
  // The owner of the boss: its camp.
  int getUID() override;
  int getNameID() override { return CAirUnit::getNameID(); }

 protected:
  BossAir() = default;
};
