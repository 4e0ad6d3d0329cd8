#pragma once
// Ground combat unit (tanks and the other troop kinds): an entity that stands
// on its tiles and acts through attack, chase, go-to, heal and guard goals.
//
// For now this holds what the unit manager and the goal machine need of a
// unit: creation and placement, the goal-end rules and the dropping of a
// target that left the map or changed sides. Movement, path following, target
// choice, firing and replay steps come with the weapons. Main thread only.

#include <string>

#include "battlesim/CEntity.h"

class CCombatUnit : public CEntity {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static CCombatUnit* create(int camp, int nameId, int lv, const engine::Vec2& point, int entityId);

  virtual bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                              int entityId);

  // Goal end: no goal: done; firing: not done; attack, chase and heal goals
  // end with their target (null or dead); wait and pause goals once the timer
  // passes 0; a go-to goal once its path is used up.
  bool IsCurrentGoalFulfilled() override;
  // Unless dead: an attack or heal goal aimed at `gone` gives way to idle.
  void refreshTarget(CEntity* gone) override;
  // A wall fell at `tile` (zero: anywhere): within 10 tiles, a unit not on a
  // go-to goal re-plans from idle.
  virtual void refreshTarget(const engine::Vec2& tile);
  void doActionList(float time, float dt) override;
  bool deadEnd(int kind, std::string name) override;

 protected:
  CCombatUnit() = default;
  // Replaces every goal by a GOAL_IDLE with timer 0 (status unchanged).
  void replaceGoalsByIdle();
};
