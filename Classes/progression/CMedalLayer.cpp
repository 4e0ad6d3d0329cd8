#include "progression/CMedalLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

CMedalLayer* CMedalLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<CMedalLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_MEDAL, "CMedalLayer");
}
