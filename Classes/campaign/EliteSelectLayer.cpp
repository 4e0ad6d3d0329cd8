#include "campaign/EliteSelectLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "EliteSelectLayer";
}

EliteSelectLayer* EliteSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<EliteSelectLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_ELITE_SELECT, kName);
}

EliteSelectLayer* EliteSelectLayer::getEliteSelectLayer() {
  return ScreenOpener::findInRunningScene<EliteSelectLayer>(kName);
}
