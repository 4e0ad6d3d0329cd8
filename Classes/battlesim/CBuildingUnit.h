#pragma once
// Building on a base or battle map (production, storage and defence buildings
// and wall pieces): an entity that takes its footprint tiles.
//
// For now this holds what the unit manager and the goal machine need of a
// building: creation and placement, the goal-end rule and the dropping of a
// target. Build timers, storage, loot, doors and the information label come
// with the base screens. Main thread only.

#include <string>

#include "battlesim/CEntity.h"

class CBuildingUnit : public CEntity {
 public:
  // entityId 0 takes the next local id; occupy: the footprint tiles are taken.
  static CBuildingUnit* create(int camp, int nameId, int lv, const engine::Vec2& point,
                               int entityId, bool occupy);

  virtual bool initBuildindUnit(int camp, int nameId, int lv, const engine::Vec2& pos, int entityId,
                                bool occupy);

  // No goal: done; every other goal ends only through the building itself.
  bool IsCurrentGoalFulfilled() override;
  // Unless dead: an attack or heal goal aimed at `gone` gives way to idle.
  void refreshTarget(CEntity* gone) override;
  // Replay: placements and moves are dropped, a due death kills.
  void doActionList(float time, float dt) override;
  bool deadEnd(int kind, std::string name) override;
  // Shows or hides the information label over the building.
  void setBaseInfoVisible(bool visible) { m_bBaseInfoVisible = visible; }
  bool isBaseInfoVisible() const { return m_bBaseInfoVisible; }

 protected:
  CBuildingUnit() = default;

 private:
  bool m_bBaseInfoVisible = true;
};
