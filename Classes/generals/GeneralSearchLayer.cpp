#include "generals/GeneralSearchLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

GeneralSearchLayer* GeneralSearchLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<GeneralSearchLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_SCREEN_Z,
                                         "GeneralSearchLayer");
}
