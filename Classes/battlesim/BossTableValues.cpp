/*
 * Fills a unit's values from the boss table, keyed by name id and level. Shared properties are
 * written straight onto the entity, the rest goes back to the caller in a struct, whose favours
 * text is later split into a set of kinds.
 */
#include "battlesim/BossTableValues.h"

#include <cstdlib>
#include <vector>

#include "data/CBossData.h"
#include "data/Resolution.h"
#include "engine/base/Value.h"
#include "widgets/ShareFunction.h"

bool BossTableValues::apply(CEntity& unit, int nameId, int lv, BossTableValues& out) {
  CBossData* boss = CBossData::getBossData();
  // Checked before the first write, so a false return leaves both the unit and `out` as they were.
  if (boss == nullptr || boss->getDic(nameId, lv) == nullptr) return false;
  using engine::Value;
  unit.setPropValue(CEntity::PROP_TOTAL_HP, Value(boss->getHp(nameId, lv)));
  unit.setPropValue(CEntity::PROP_GROUND_ATK, Value(boss->getGroundDamage(nameId, lv)));
  unit.setPropValue(CEntity::PROP_AIR_ATK, Value(boss->getAirDamage(nameId, lv)));
  unit.setPropValue(CEntity::PROP_DEFENSE, Value(0));
  unit.setPropValue(CEntity::PROP_FIRE_RADIUS,
                    Value(static_cast<float>(boss->getRangeOfFire(nameId, lv))));
  unit.setPropValue(CEntity::PROP_FIRE_RATE, Value(boss->getFireRate(nameId, lv)));
  unit.setPropValue(CEntity::PROP_MOVE_SPEED, Value(boss->getMoveSpeed(nameId, lv)));
  // Any damage type other than RANGE_AREA counts as single target.
  out.targetRange = boss->getDamageType(nameId, lv) == CEntity::RANGE_AREA ? CEntity::RANGE_AREA
                                                                           : CEntity::RANGE_SINGLE;
  out.attackMultiply = boss->getAttackMultiply(nameId, lv);
  // Scaled here, unlike the fire radius above, which is stored as the table gives it: a range of 3
  // at a scale of 2 becomes 6.
  out.damageRange = static_cast<float>(boss->getDamageRange(nameId, lv)) * unitScale();
  out.defRange = static_cast<float>(boss->getDefRange(nameId, lv)) * unitScale();
  out.favours = boss->getAttackFavour(nameId, lv);
  return true;
}

void addAttackFavours(const std::string& list, std::set<int>& favours) {
  std::vector<std::string> parts;
  ShareFunction::splitString(list.c_str(), ",", parts);
  // The set drops repeats, so "101,102,101" adds two kinds; atoi turns a piece without leading
  // digits into 0.
  for (const std::string& f : parts) favours.insert(std::atoi(f.c_str()));
}
