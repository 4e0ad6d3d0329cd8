#include "legionbattle/RBBaseLayer.h"

#include "battlesim/CBuildingUnit.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

RBBaseLayer* RBBaseLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<RBBaseLayer>(), LAYER_TAG_RB_BATTLE,
                                         LAYER_TAG_RB_BATTLE, "RBBaseLayer");
}

RBBaseLayer* RBBaseLayer::createWithUid(int uid) {
  RBBaseLayer* layer = create();
  if (layer != nullptr) layer->m_nTargetUid = uid;
  return layer;
}

void RBBaseLayer::setMultiSelect(const std::vector<CBuildingUnit*>& buildings) {
  m_vecSelect.clear();
  for (CBuildingUnit* building : buildings) {
    if (building == nullptr) continue;
    m_vecSelect.push_back(building->getEntityID());
    building->setSelect(true, true);
  }
}
