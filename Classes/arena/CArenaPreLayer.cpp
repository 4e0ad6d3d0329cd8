/*
 * Builds the arena layer in two steps and hands back an autoreleased layer, or null when
 * allocation or init fails.
 */
#include "arena/CArenaPreLayer.h"

#include <new>

CArenaPreLayer* CArenaPreLayer::create() {
  auto* layer = new (std::nothrow) CArenaPreLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool CArenaPreLayer::init() {
  if (!engine::Layer::init()) return false;
  setName(kName);
  return true;
}
