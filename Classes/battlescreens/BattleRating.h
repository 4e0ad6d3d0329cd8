#pragma once
// The destruction rating of an attack: the share of the defender's base
// destroyed as a fraction, a percentage and 0 to 3 stars.
//
// The headquarters (name id 10000 on player bases, 50000 on scripted bases)
// is worth a quarter when it falls, or everything when no other target has a
// level; the other targets share the remaining three quarters by their
// levels, and a base without a headquarters spreads the whole over the
// levels. The level total counts every target but the headquarters, dead or
// alive, so targets destroyed before the battle add exactly their share: the
// percentage never passes 100, and a total of 0 gives no share (never a
// division by zero). The percentage carries +0.5 so that its integer part is
// the rounded value (99.5 % rates as 100 % and 3 stars).
//
// Pure, any thread. Single precision throughout, as the HUD shows it.

#include <vector>

namespace BattleRating {

constexpr int kHeadquarters = 10000;
constexpr int kScriptedHeadquarters = 50000;

constexpr bool isHeadquarters(int nameId) {
  return nameId == kHeadquarters || nameId == kScriptedHeadquarters;
}

struct Target {
  int nameId = 0;
  int level = 0;
  bool dead = false;
};

struct Result {
  float fraction = 0;  // 0 to 1
  float percent = 0;   // fraction x 100 + 0.5, at most 100
  int stars = 0;       // 3 from 100, 2 from 75, 1 from 50
};

// The level total: the levels of every target but the headquarters.
int levelTotal(const std::vector<Target>& targets);

// No targets at all rates as fully destroyed.
Result rate(const std::vector<Target>& targets);

// The same over a level total already summed (levelTotal of these targets).
Result rate(const std::vector<Target>& targets, int total);

// The star count of a percentage.
int starsOf(float percent);

}  // namespace BattleRating
