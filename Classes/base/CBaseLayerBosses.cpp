// The player's boss units on the base: one beside each boss building kind
// (10015 to 10019), drawn over the buildings (z + 1000), replaced when the
// boss changes, taken away when it leaves, and brought along when its
// building is moved. m_vecBossItems keeps the boss's entity id per kind; the
// unit is looked up by that id at each use, so a boss that has gone is
// simply not found.
#include <vector>

#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"

namespace {

constexpr int kBossAbove = 1000;

engine::Vec2 placeOffset(int id) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  return config != nullptr ? config->GetUnitPlace(id) : engine::Vec2::ZERO;
}

}  // namespace

void CBaseLayer::buildBoss(int nameId, int bossId, int bossLv, bool guard) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return;
  const std::vector<CEntity*> buildings = units->getEntityByNameID(nameId);
  CEntity* building = buildings.empty() ? nullptr : buildings.front();
  const engine::Vec2 spot =
      building != nullptr ? building->getPosition() + placeOffset(nameId) : engine::Vec2::ZERO;
  BOSS_ITEM* item = nullptr;
  for (BOSS_ITEM& entry : m_vecBossItems) {
    if (entry.nameId == nameId) {
      item = &entry;
      break;
    }
  }
  if (item != nullptr) {
    if (CEntity* old = units->getEntityByID(item->entityId)) units->removeUnit(old);
  }
  CEntity* boss = units->createCombatUnit(IPublicData::m_nUID, bossId, bossLv, spot, 0);
  if (boss == nullptr) return;
  boss->setLocalZOrder(boss->getLocalZOrder() + kBossAbove);
  if (item != nullptr)
    item->entityId = boss->getEntityID();
  else
    m_vecBossItems.push_back(BOSS_ITEM{nameId, boss->getEntityID()});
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
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (building == nullptr || units == nullptr) return;
  for (const BOSS_ITEM& entry : m_vecBossItems) {
    if (entry.nameId != building->getNameID()) continue;
    CEntity* boss = units->getEntityByID(entry.entityId);
    if (boss == nullptr) return;
    if (boss->getType() == UNIT_AIR) {
      if (auto* unit = dynamic_cast<CCombatUnit*>(boss)) unit->GotoTarget(building->getPosition());
    } else {
      boss->setPosition(building->getPosition() + placeOffset(boss->getNameID()), true);
      boss->setLocalZOrder(boss->getLocalZOrder() + kBossAbove);
    }
    return;
  }
}
