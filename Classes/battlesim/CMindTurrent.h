#pragma once
// Takes over enemies within its fire radius: each volley of its air weapon shoots at
// every live enemy in range with a chance of its attack cool-down in percent.
// Main thread only.

#include <vector>

#include "battlesim/CTurrent.h"

class CMindTurrent : public CTurrent {
 public:
  static CMindTurrent* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& pos,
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
  CMindTurrent() = default;
};
