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

CChatLayer* CChatLayer::findChatLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr ? dynamic_cast<CChatLayer*>(scene->getChildByTag(kTag)) : nullptr;
}

CChatLayer* CChatLayer::getChatLayer() {
  if (engine::Director::getInstance()->getRunningScene() == nullptr) return nullptr;
  if (CChatLayer* panel = findChatLayer()) return panel;
  return create();
}

void CChatLayer::getMailItemReply(int mailId) { IPublicData::delMail(mailId); }
