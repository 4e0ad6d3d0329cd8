#include "campaign/WipeOutLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "WipeOutLayer";
}

WipeOutLayer* WipeOutLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<WipeOutLayer>(), LAYER_TAG_POPUP_Z,
                                         LAYER_TAG_WIPE_OUT, kName);
}

WipeOutLayer* WipeOutLayer::getWipeOutLayer() {
  return ScreenOpener::findInRunningScene<WipeOutLayer>(kName);
}
