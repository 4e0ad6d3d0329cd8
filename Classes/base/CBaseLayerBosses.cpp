// The player's boss units on the base: one beside each boss building kind
// (10015 to 10019), drawn over the buildings (z + 1000), replaced when the
// boss changes, taken away when it leaves, and brought along when its
// building is moved. m_vecBossItems keeps the boss's entity id per kind; the
// unit is looked up by that id at each use, so a boss that has gone is
// simply not found.
#include <vector>

#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"

void CBaseLayer::buildBoss(int nameId, int bossId, int bossLv, bool guard) {
  CEntity* building = nullptr;
  CEntity* boss = basetiles::placeBoss(CUnitMgr::getUnitMgr(), m_vecBossItems, nameId, bossId, bossLv, &building);
  if (boss == nullptr) return;
  if (guard && building != nullptr) {
    if (auto* unit = dynamic_cast<CCombatUnit*>(boss)) unit->GuardTarget(building);
  }
}

void CBaseLayer::cancelBoss(int nameId, int bossId, int /*bossLv*/) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  for (auto it = m_vecBossItems.begin(); it != m_vecBossItems.end(); ++it) {
    if (it->nameId != nameId) continue;
    CEntity* boss = units != nullptr ? units->getEntityByID(it->entityId) : nullptr;
    if (boss != nullptr && boss->getNameID() == bossId) {
      units->removeUnit(boss);
      m_vecBossItems.erase(it);
    }
    return;
  }
}

void CBaseLayer::bossFollowBuilding(CBuildingUnit* building) {
  basetiles::bossFollow(CUnitMgr::getUnitMgr(), m_vecBossItems, building);
}
