/*
 * Adds up the destroyed share in one pass over the targets, then derives percentage and stars from
 * the same capped fraction; no state is kept between calls.
 */
#include "battlescreens/BattleRating.h"

namespace BattleRating {

int levelTotal(const std::vector<Target>& targets) {
  // Summed in 64 bits so that large levels cannot overflow before the cap to the int range.
  long long total = 0;
  for (const Target& t : targets) {
    if (!isHeadquarters(t.nameId) && t.level > 0) total += t.level;
  }
  return total > 0x7fffffff ? 0x7fffffff : static_cast<int>(total);
}

int starsOf(float percent) {
  if (percent >= 100) return 3;
  if (percent >= 75) return 2;
  if (percent >= 50) return 1;
  return 0;
}

Result rate(const std::vector<Target>& targets) { return rate(targets, levelTotal(targets)); }

Result rate(const std::vector<Target>& targets, int total) {
  Result r;
  float f = 0;
  if (targets.empty()) {
    f = 1.0f;
  } else {
    bool hasHeadquarters = false;
    for (const Target& t : targets) {
      if (isHeadquarters(t.nameId)) {
        hasHeadquarters = true;
        if (t.dead) {
          f += 0.25f;
          if (total == 0) f += 0.75f;
        }
      } else if (t.dead && total > 0 && t.level > 0) {
        // With levels 10 and 30 the total is 40, so losing the first adds 10 * 0.75 / 40 = 0.1875.
        f += static_cast<float>(t.level) * 0.75f / static_cast<float>(total);
      }
    }
    if (!hasHeadquarters) f = f / 0.75f;
  }
  if (f > 1.0f) f = 1.0f;
  r.fraction = f;
  float p = f * 100 + 0.5f;
  if (p > 100) p = 100;
  r.percent = p;
  r.stars = starsOf(p);
  return r;
}

}  // namespace BattleRating
