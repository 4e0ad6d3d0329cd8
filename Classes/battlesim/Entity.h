#pragma once
// Base of everything that stands on a battle or base map (units, buildings,
// wall pieces, turrets, bosses).
//
// For now this holds only what the tile map's path finder asks of an occupier:
// whether it is dead and which configuration kind it is. The concrete entity
// classes answer both. Main thread only.

class CEntity {
 public:
  virtual ~CEntity() = default;

  // True once the entity has died (a dead wall piece no longer weighs on paths).
  virtual bool isDead() = 0;
  // Configuration id of the unit or building kind (30000 is a wall piece).
  virtual int getNameID() = 0;
};
