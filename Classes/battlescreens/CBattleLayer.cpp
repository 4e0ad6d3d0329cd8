#include "battlescreens/CBattleLayer.h"

#include <new>

CBattleLayer* CBattleLayer::create() {
  auto* layer = new (std::nothrow) CBattleLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}
