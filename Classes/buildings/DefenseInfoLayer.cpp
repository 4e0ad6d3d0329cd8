#include "buildings/DefenseInfoLayer.h"

DefenseInfoLayer* DefenseInfoLayer::createWithType(int entityId, int view) {
  return open<DefenseInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "DefenseInfoLayer");
}
