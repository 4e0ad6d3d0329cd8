#include "war/AllPVPIntroLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

AllPVPIntroLayer* AllPVPIntroLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<AllPVPIntroLayer>(), LAYER_TAG_POPUP_Z,
                                         -1, "AllPVPIntroLayer");
}
