#pragma once
// The battle's clock, a member of every screen that runs the battle
// simulation: while the screen exists the fight runs in fixed steps of game
// time (its update and clocks, the entities' ticks, bullets, skills and
// actions advance by CEntity::kBattleStep, as many steps a frame as the
// frame's time at the play speed holds), so no frame time and no speed
// changes the battle, and a screen's clock meets its records' times step by
// step. Main thread only.

#include "battlesim/CEntity.h"
#include "engine/core/Director.h"

class BattleStepHold : public engine::FixedStepHold {
 public:
  BattleStepHold() : engine::FixedStepHold(CEntity::kBattleStep) {}
};
