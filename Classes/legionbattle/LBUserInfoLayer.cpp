#include "legionbattle/LBUserInfoLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

LBUserInfoLayer* LBUserInfoLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<LBUserInfoLayer>(), LAYER_TAG_SCREEN_Z,
                                         -1, "LBUserInfoLayer");
}
