#include "progression/CResTransitionLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

CResTransitionLayer* CResTransitionLayer::createWithConsumeInfos(
    const msg::get_transform_res_consume_info_reply& prices, int kind) {
  auto* layer = engine::createWith<CResTransitionLayer>([&prices, kind](CResTransitionLayer* l) {
    l->m_prices = prices;
    l->m_nKind = kind;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_SCREEN_Z, LAYER_TAG_RES_TRANSITION,
                                         "CResTransitionLayer");
}

CResTransitionLayer* CResTransitionLayer::getResTransitionLayer() {
  return dynamic_cast<CResTransitionLayer*>(
      ShareFunction::getLayerByTag(LAYER_TAG_RES_TRANSITION));
}
