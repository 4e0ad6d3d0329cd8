#include "buildings/UseAccCardLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

UseAccCardLayer* UseAccCardLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<UseAccCardLayer>(), LAYER_TAG_POPUP_Z,
                                         LAYER_TAG_POPUP_Z, "UseAccCardLayer");
}
