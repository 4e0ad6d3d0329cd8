#include "buildings/ShopUILayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

ShopUILayer* ShopUILayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<ShopUILayer>(), LAYER_TAG_POPUP_Z,
                                         LAYER_TAG_SHOP, "ShopUILayer");
}
