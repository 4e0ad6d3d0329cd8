/*
 * Gives a combat unit its flying behaviour: it picks a friend to heal or an enemy to attack,
 * inserts a goal for it and lays a direct path there. The healer flag, set once at setup, decides
 * both the search and the sign of the attack.
 */
#include "battlesim/CAirUnit.h"

#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityPropCallback.h"

using engine::Vec2;

CAirUnit* CAirUnit::createCombatUnit(int camp, int nameId, int lv, const Vec2& point,
                                     int entityId) {
  auto* unit = new CAirUnit();
  if (!unit->initCombatUnit(camp, nameId, lv, point, entityId)) {
    delete unit;
    return nullptr;
  }
  unit->autorelease();
  return unit;
}

CAirUnit::~CAirUnit() = default;

bool CAirUnit::initCombatUnit(int camp, int nameId, int lv, const Vec2& point, int entityId) {
  if (!CCombatUnit::initCombatUnit(camp, nameId, lv, point, entityId)) return false;
  m_bHealer = nameId == kHealerNameId;
  return true;
}

int CAirUnit::getATK(CEntity* target) {
  const int atk = CEntity::getATK(target);
  // An attack of 30 becomes -30 for the healer.
  return m_bHealer ? -atk : atk;
}

bool CAirUnit::deadEnd(int /*kind*/, std::string /*name*/) { return true; }

// Returns true only when a new goal was inserted; following the present target returns false.
bool CAirUnit::updateTarget(bool /*useDefRange*/) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  if (mgr == nullptr) return false;
  const float radius = m_fDefRange;
  GOAL* goal = getCurrentGoal();
  CEntity* current = goal != nullptr ? goal->target : nullptr;
  if (m_bHealer) {
    if (current != nullptr && current->isHurt()) {
      followTarget(current);  // stays with the friend it repairs
      return false;
    }
    // Favoured kinds come first, and the nearest friend is taken only when no favoured one is
    // found.
    CEntity* candidate = mgr->getSelfUnitByPrefer(this, m_setFavour, radius, 0, true);
    if (candidate == nullptr) candidate = mgr->getUnitNearest(this, radius, false, 0, true);
    if (candidate == nullptr || candidate == current) return false;
    insertTargetGoal(GOAL_HEAL, candidate, 1.0f);
    return true;
  }
  CEntity* candidate = pickEnemy(mgr, radius);
  if (candidate == nullptr) return false;
  // Reached for every enemy found, even when the present target is then kept.
  markFirstTarget(candidate);
  if (candidate == current) {
    followTarget(candidate);
    return false;
  }
  // A different enemy was found, but the goal's target stays; a new one is taken only once the
  // current goal has none.
  if (current != nullptr) return false;  // an aircraft never switches targets
  insertTargetGoal(GOAL_ATTACK, candidate, 1.0f);
  return true;
}

void CAirUnit::updatePath(CEntity* target) {
  // A path still being flown is kept, so a new one is laid only after the old one is used up.
  if (!m_path.empty() || getSpeed() <= 0 || target == nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->FindDirectPath2(getPosition(), target->getPosition(), m_path);
  m_bDirectPath = true;
  m_hoverPoint = Vec2::ZERO;
}
