#include "boss/BossInfoLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "BossInfoLayer";
}

BossInfoLayer* BossInfoLayer::createWithType(int entityId, int nameId) {
  auto* layer = engine::createWith<BossInfoLayer>([&](BossInfoLayer* l) {
    l->m_nEntityID = entityId;
    l->m_nNameID = nameId;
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
