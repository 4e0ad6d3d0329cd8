#include "battlesim/CAirUnit.h"

#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityPropCallback.h"

using engine::Vec2;

namespace {

CEntity::GOAL* goalAt(int type, CEntity* target, const Vec2& tile) {
  auto* goal = new CEntity::GOAL();
  goal->type = type;
  goal->target = target;
  goal->point = tile;
  goal->flag = 0;
  goal->timer = 1.0f;
  return goal;
}

}  // namespace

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
  return m_bHealer ? -atk : atk;
}

bool CAirUnit::deadEnd(int /*kind*/, std::string /*name*/) { return true; }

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
    CEntity* candidate = mgr->getSelfUnitByPrefer(this, m_setFavour, radius, 0, true);
    if (candidate == nullptr) candidate = mgr->getUnitNearest(this, radius, false, 0, true);
    if (candidate == nullptr || candidate == current) return false;
    m_path.clear();
    InsertGoal(goalAt(GOAL_HEAL, candidate, tileOf(candidate->getPosition())));
    if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, candidate);
    return true;
  }
  CEntity* candidate = mgr->getEnemyUnitByPrefer(this, m_setFavour, radius, 0);
  if (candidate == nullptr) candidate = mgr->getUnitNearest(this, radius, true, 0, false);
  if (candidate == nullptr) return false;
  if (!m_bTargetShown) {
    candidate->showTarget(75);
    m_bTargetShown = true;
  }
  if (candidate == current) {
    followTarget(candidate);
    return false;
  }
  if (current != nullptr) return false;  // an aircraft never switches targets
  m_path.clear();
  InsertGoal(goalAt(GOAL_ATTACK, candidate, tileOf(candidate->getPosition())));
  if (m_pCallBack != nullptr) m_pCallBack->fireCallback(this, candidate);
  return true;
}

void CAirUnit::updatePath(CEntity* target) {
  if (!m_path.empty() || getSpeed() <= 0 || target == nullptr) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->FindDirectPath2(getPosition(), target->getPosition(), m_path);
  m_bDirectPath = true;
  m_hoverPoint = Vec2::ZERO;
}
