#include "buildings/ResInfoLayer.h"

ResInfoLayer* ResInfoLayer::createWithId(int entityId, int view) {
  return open<ResInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "ResInfoLayer");
}
