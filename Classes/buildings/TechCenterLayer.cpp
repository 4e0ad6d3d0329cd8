#include "buildings/TechCenterLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "TechCenterLayer";
}

TechCenterLayer* TechCenterLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<TechCenterLayer>(), LAYER_TAG_SCREEN_Z,
                                         -1, kName);
}

TechCenterLayer* TechCenterLayer::getTechCenterLayer() {
  return ScreenOpener::findInRunningScene<TechCenterLayer>(kName);
}
