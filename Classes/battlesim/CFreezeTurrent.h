#pragma once
// Freezes every air unit (type 103) within its fire radius that is an enemy and neither
// frozen nor in its after-freeze window, all in one volley of its air weapon.
// Main thread only.

#include <vector>

#include "battlesim/CTurrent.h"

class CFreezeTurrent : public CTurrent {
 public:
  static CFreezeTurrent* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& pos,
                                            int entityId, bool occupy);

  bool initBuildindUnit(int camp, int nameId, int lv, const engine::Vec2& pos, int entityId,
                        bool occupy) override;
  bool Think(float dt) override;
  using CTurrent::updateTarget;
  // Collects the targets and fires at them; true when there was one.
  virtual bool updateTarget();
  using CTurrent::firing;
  virtual void firing(std::vector<CEntity*>& targets);

 protected:
  CFreezeTurrent() = default;
};
