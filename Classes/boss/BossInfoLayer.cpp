#include "boss/BossInfoLayer.h"

#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kName = "BossInfoLayer";
}

BossInfoLayer* BossInfoLayer::createWithType(int entityId, int view) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* building = units != nullptr ? units->getEntityByID(entityId) : nullptr;
  auto* layer = engine::createWith<BossInfoLayer>([&](BossInfoLayer* l) {
    l->m_nEntityID = entityId;
    l->m_nNameID = building != nullptr ? building->getNameID() : 0;
    l->m_nViewType = view;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_POPUP_Z, LAYER_TAG_BUILDING_INFO, kName);
}

BossInfoLayer* BossInfoLayer::getBossInfoLayer() {
  return ScreenOpener::findInRunningScene<BossInfoLayer>(kName);
}

int BossInfoLayer::getRepairShown(int bossId) const {
  auto it = m_repairs.find(bossId);
  return it != m_repairs.end() ? it->second : -1;
}

engine::Node* BossInfoLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}
