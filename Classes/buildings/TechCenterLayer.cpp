#include "buildings/TechCenterLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "TechCenterLayer";
}

TechCenterLayer* TechCenterLayer::create() { return createWithType(0, VIEW_TECH); }

TechCenterLayer* TechCenterLayer::createWithType(int entityId, int view) {
  return open<TechCenterLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, kName);
}

TechCenterLayer* TechCenterLayer::getTechCenterLayer() {
  return ScreenOpener::findInRunningScene<TechCenterLayer>(kName);
}
