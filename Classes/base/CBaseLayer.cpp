#include "base/CBaseLayer.h"

#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

bool CBaseLayer::m_bIsNewPlayerIsOver = false;

void CBaseLayer::setNewbieGuide(bool on) { m_bIsNewPlayerIsOver = !on; }

CBaseLayer* CBaseLayer::getBaseLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<CBaseLayer*>(scene->getChildByTag(kTag));
}

bool CBaseLayer::init() {
  if (!engine::Layer::init()) return false;
  setTag(kTag);
  return true;
}

void CBaseLayer::updateRedTips() {
  if (m_pArenaRedTip != nullptr) m_pArenaRedTip->setVisible(IPublicData::m_haveNewArenaReport);
}

int CBaseLayer::getCastleLv() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return 0;
  for (CEntity* entity : units->getEntityByNameID(10000))
    if (!entity->isDead()) return entity->getLv();
  return 0;
}
