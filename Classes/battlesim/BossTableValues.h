#pragma once
#include <set>
#include <string>

#include "battlesim/CEntity.h"

// What a combat unit or a turret takes from the boss table for a kind that
// has no row in its own table: the shared properties go straight onto the
// entity, the values the two classes keep in their own members come back here
// for the caller to store. Main thread only.
struct BossTableValues {
  CEntity::TARGET_RANGE targetRange = CEntity::RANGE_SINGLE;
  float attackMultiply = 1.0f;
  float damageRange = 0;  // map points (already scaled)
  float defRange = 0;     // map points (already scaled); below 1 when the row has none
  std::string favours;    // comma-separated kinds, for addAttackFavours

  // Writes total hp, ground and air attack, defense 0, fire radius, fire rate
  // and move speed onto `unit` in that order and fills `out`. Returns false,
  // touching nothing, when there is no boss table or no row for the kind.
  static bool apply(CEntity& unit, int nameId, int lv, BossTableValues& out);
};

// Adds every kind of the comma-separated `list` to `favours` (earlier ones stay).
void addAttackFavours(const std::string& list, std::set<int>& favours);
