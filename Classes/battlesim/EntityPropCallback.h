#pragma once
// How entities report to the running battle screen: damage a boss turret
// takes and resources a hit robs from a building, a unit's arrival at the next
// point of its path, a unit's or turret's choice of target, and a death. The
// battle and replay screens implement it and install themselves in
// CEntity::m_pCallBack while they live. Main thread only.

#include "engine/base/Vec2.h"

class CEntity;

class EntityPropCallback {
 public:
  // kind 0: damage taken by a boss turret (amount = the damage); kinds 1, 2, 3:
  // gold, steel, oil robbed from a building by a hit (amount = what moved).
  virtual void hpDelCallback(CEntity* entity, int kind, int amount) = 0;
  // The unit reached the next point of its path; tile is its tile.
  virtual void moveCallback(CEntity* entity, engine::Vec2& tile) = 0;
  // The shooter took the target.
  virtual void fireCallback(CEntity* shooter, CEntity* target) = 0;
  // The entity died and was handed to the unit manager.
  virtual void deadCallback(CEntity* entity) = 0;

 protected:
  // Screens are never deleted through this interface.
  ~EntityPropCallback() = default;
};
