#include "campaign/StaminaLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

StaminaLayer* StaminaLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<StaminaLayer>(), LAYER_TAG_POPUP_Z, -1, "StaminaLayer");
}
