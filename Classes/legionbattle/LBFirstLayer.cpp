/*
 * Stores the type before init runs, so init can already read it, then adds the layer to the
 * running scene.
 */
#include "legionbattle/LBFirstLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

LBFirstLayer* LBFirstLayer::createWithType(int type) {
  auto* layer = engine::createWith<LBFirstLayer>([type](LBFirstLayer* l) {
    l->m_nType = type;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_SCREEN_Z, -1, "LBFirstLayer");
}
