#include "social/CChatLayer.h"

#include <new>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"

CChatLayer* CChatLayer::create() {
  auto* layer = new (std::nothrow) CChatLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool CChatLayer::init() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene || !engine::Layer::init()) return false;
  scene->addChild(this, kZOrder, kTag);
  return true;
}

CChatLayer* CChatLayer::getChatLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  if (auto* panel = dynamic_cast<CChatLayer*>(scene->getChildByTag(kTag))) return panel;
  return create();
}

void CChatLayer::getMailItemReply(int mailId) { IPublicData::delMail(mailId); }
