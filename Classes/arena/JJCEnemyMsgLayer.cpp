#include "arena/JJCEnemyMsgLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "JJCEnemyMsgLayer";
}

JJCEnemyMsgLayer* JJCEnemyMsgLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<JJCEnemyMsgLayer>(),
                                         LAYER_TAG_POPUP_Z, 0, kName);
}

JJCEnemyMsgLayer* JJCEnemyMsgLayer::getJJCEnemyMsgLayer() {
  return ScreenOpener::findInRunningScene<JJCEnemyMsgLayer>(kName);
}
