#pragma once
// World-boss turret: a turret (type 105) with the boss part counting its
// hits instead of losing hit points. The battle screen hears of every hit's
// damage (hpDelCallback kind 0); while invincible a hit still counts, with
// no damage and no report. Main thread only.

#include "battlesim/Boss.h"
#include "battlesim/CTurrent.h"

class BossTurrent : public CTurrent, public Boss {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static BossTurrent* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                         int entityId, bool occupy);
  ~BossTurrent() override;

  bool initBuildindUnit(int camp, int nameId, int lv, const engine::Vec2& pos, int entityId,
                        bool occupy) override;
  void delHp(int damage, CEntity* attacker) override;
  using Boss::delHp;
  bool Think(float dt) override;
  int getUID() override;
  int getNameID() override { return CTurrent::getNameID(); }

 protected:
  BossTurrent() = default;
};
