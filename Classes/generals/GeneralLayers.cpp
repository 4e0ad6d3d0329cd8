/*
 * Creates the general search screen and the general building's panel, handing each to a shared
 * opener together with its layer tag and name.
 */
#include "generals/GeneralLayers.h"

GeneralSearchLayer* GeneralSearchLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<GeneralSearchLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_SCREEN_Z,
                                         "GeneralSearchLayer");
}

GeneralInfoLayer* GeneralInfoLayer::createWithType(int entityId, int view) {
  return open<GeneralInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "GeneralInfoLayer");
}
