#pragma once
// World-boss ground unit: a combat unit (type 108) that fights as a troop and takes its values from
// the boss table, with the boss part counting its hits instead of losing hit points. Main thread
// only.

#include "battlesim/Boss.h"
#include "battlesim/CCombatUnit.h"

class BossTank : public CCombatUnit, public Boss {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static BossTank* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                    int entityId);
  ~BossTank() override;

  bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                      int entityId) override;
  // Nothing once dead; else the hit goes to the boss part and the hit points
  // stay as they are. The attacker is not used.
  void delHp(int damage, CEntity* attacker) override;
  using Boss::delHp;
  bool Think(float dt) override;
  // The owner of the boss: its camp.
  int getUID() override;
  int getNameID() override { return CCombatUnit::getNameID(); }

 protected:
  BossTank() = default;
};
