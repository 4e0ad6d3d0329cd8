#include "buildings/LegionInfoLayer.h"

LegionInfoLayer* LegionInfoLayer::createWithType(int entityId, int view) {
  return open<LegionInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "LegionInfoLayer");
}

LegionInfoLayer* LegionInfoLayer::getLegionInfoLayer() {
  return ScreenOpener::findInRunningScene<LegionInfoLayer>("LegionInfoLayer");
}
