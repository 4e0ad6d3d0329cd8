#include "progression/VipShopUILayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

VipShopUILayer* VipShopUILayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<VipShopUILayer>(), LAYER_TAG_POPUP_Z, -1, "VipShopUILayer");
}
