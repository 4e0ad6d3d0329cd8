#include "buildings/BaseInfoLayer.h"

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"

void BaseInfoLayer::setPanel(int entityId, int view) {
  m_nEntityID = entityId;
  m_nViewType = view;
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* entity = units != nullptr ? units->getEntityByID(entityId) : nullptr;
  m_nNameID = entity != nullptr ? entity->getNameID() : 0;
}

void BaseInfoLayer::setBuildNum(const std::vector<CBuildingUnit*>& buildings) {
  m_vecBuildNum.clear();
  for (CBuildingUnit* building : buildings)
    if (building != nullptr) m_vecBuildNum.push_back(building->getEntityID());
}
