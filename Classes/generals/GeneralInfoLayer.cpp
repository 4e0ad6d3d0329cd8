#include "generals/GeneralInfoLayer.h"

GeneralInfoLayer* GeneralInfoLayer::createWithType(int entityId, int view) {
  return open<GeneralInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "GeneralInfoLayer");
}
