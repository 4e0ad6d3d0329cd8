#include "generals/GeneralInfoLayer.h"

namespace {
const char* const kName = "GeneralInfoLayer";
}

GeneralInfoLayer* GeneralInfoLayer::createWithType(int entityId, int view) {
  return open<GeneralInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, kName);
}

GeneralInfoLayer* GeneralInfoLayer::getGeneralInfoLayer() {
  return ScreenOpener::findInRunningScene<GeneralInfoLayer>(kName);
}
