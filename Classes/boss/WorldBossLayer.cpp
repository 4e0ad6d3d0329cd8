#include "boss/WorldBossLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

WorldBossLayer* WorldBossLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<WorldBossLayer>(), LAYER_TAG_SCREEN_Z,
                                         -1, "WorldBossLayer");
}
