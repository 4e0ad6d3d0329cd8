#include "buildings/TroopsInfoLayer.h"

TroopsInfoLayer* TroopsInfoLayer::createWithID(int entityId, int view) {
  return open<TroopsInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "TroopsInfoLayer");
}
