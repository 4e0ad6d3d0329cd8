#include "buildings/ShiledBaseLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "ShiledBaseLayer";
}

ShiledBaseLayer* ShiledBaseLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<ShiledBaseLayer>(), LAYER_TAG_POPUP_Z,
                                         -1, kName);
}

ShiledBaseLayer* ShiledBaseLayer::getShiledBaseLayer() {
  return ScreenOpener::findInRunningScene<ShiledBaseLayer>(kName);
}
