#include "campaign/PVELevelSelectLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "PVELevelSelectLayer";
}

PVELevelSelectLayer* PVELevelSelectLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<PVELevelSelectLayer>(),
                                         LAYER_TAG_SCREEN_Z, LAYER_TAG_PVE_LEVEL_SELECT, kName);
}

PVELevelSelectLayer* PVELevelSelectLayer::getPVELevelSelectLayer() {
  return ScreenOpener::findInRunningScene<PVELevelSelectLayer>(kName);
}

// The stage buttons come with the stage map itself.
engine::Node* PVELevelSelectLayer::getNodeByLevelID(int) { return nullptr; }

void PVELevelSelectLayer::updateRes(bool) { ++m_nResRefreshes; }
