#include "arena/JJCRankLayer.h"

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

JJCRankLayer* JJCRankLayer::create() {
  auto* layer = new JJCRankLayer();
  if (!layer->init()) {
    delete layer;
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool JJCRankLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  scene->addChild(this, kZOrder);
  return true;
}
