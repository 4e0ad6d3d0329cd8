#pragma once
// What a weapon and its bullets ask of the entity that fires them beyond
// CEntity: the current angle of its weapon part (muzzle flashes and bullets
// are turned by it) and, for turrets, the attack cool-down that freeze and
// mind-control shots use when they land. Combat units and turrets implement
// it; a shooter without it aims at angle 0 and has a cool-down of 0.
// Main thread only.

class WeaponOwner {
 public:
  // Degrees counter-clockwise from the right-hand direction.
  virtual float getWeaponDir() = 0;
  virtual float getAttackCD() { return 0.0f; }

 protected:
  ~WeaponOwner() = default;
};
