#include "progression/CMedalLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

CMedalLayer* CMedalLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<CMedalLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_MEDAL, "CMedalLayer");
}

engine::Node* CMedalLayer::getUINode(int a, int b) {
  return ShareFunction::getChildByTags(this, a, b);
}
