#include "legionbattle/LegionBattleBaseLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kFirstName = "LBFirstLayer";
}

LegionBattleBaseLayer* LegionBattleBaseLayer::getLegionBattleLayerByType(TYPE type) {
  if (type != TYPE_FIRST) return nullptr;
  return ScreenOpener::findInRunningScene<LBFirstLayer>(kFirstName);
}

LBFirstLayer* LBFirstLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<LBFirstLayer>(), LAYER_TAG_SCREEN_Z,
                                         -1, kFirstName);
}

LBFirstLayer* LBFirstLayer::createWithType(int type) {
  LBFirstLayer* layer = create();
  if (layer != nullptr) layer->m_nType = type;
  return layer;
}
