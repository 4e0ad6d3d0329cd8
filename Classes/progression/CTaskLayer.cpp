#include "progression/CTaskLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

CTaskLayer* CTaskLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<CTaskLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_TASK, "CTaskLayer");
}
