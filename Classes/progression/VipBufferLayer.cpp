/*
 * Passes a newly created node to ScreenOpener and returns what that call yields.
 */
#include "progression/VipBufferLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

VipBufferLayer* VipBufferLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<VipBufferLayer>(), LAYER_TAG_POPUP_Z, -1, "VipBufferLayer");
}
