#include "progression/VIPLayer.h"

#include <new>

#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "widgets/LayerTag.h"

VIPLayer* VIPLayer::createWithType(VIP_TYPE type) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  auto* layer = new (std::nothrow) VIPLayer();
  if (!layer) return nullptr;
  if (!layer->initWithType(type)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  scene->addChild(layer, LAYER_TAG_POPUP_Z, "VIPLayer");
  return layer;
}

bool VIPLayer::initWithType(VIP_TYPE type) {
  if (!Layer::init()) return false;
  m_eType = type;
  return true;
}
