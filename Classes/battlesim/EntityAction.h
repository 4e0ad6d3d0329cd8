#pragma once
// The kinds of step in a battle record: the value of msg::entity_action.type.
// Written while an attack is fought and read back by the replay of every
// entity; the numbers are stored by the server, so they never change.

enum ENTITY_ACTION {
  // The placement step, written when a unit is placed; the replay places the
  // unit itself, so the entity drops this step.
  ACTION_NONE = 0,
  // Move toward the tile (posX, posY) until the battle clock reaches the step's time.
  ACTION_MOVE = 1,
  // At the step's time, fire at the entity on the tile (target_posX, target_posY).
  ACTION_FIRE = 2,
  // At the step's time, die.
  ACTION_DEAD = 3,
  // At the step's time, take the entity target_id as the target.
  ACTION_ATTACK = 4,
};
