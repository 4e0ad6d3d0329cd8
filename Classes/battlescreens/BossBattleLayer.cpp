#include "battlescreens/BossBattleLayer.h"

#include <new>

#include "battlesim/SkillBuffItem.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "widgets/LayerTag.h"

BossBattleLayer* BossBattleLayer::create() {
  auto* layer = new (std::nothrow) BossBattleLayer();
  if (layer == nullptr) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

BossBattleLayer::~BossBattleLayer() { SkillBuffItem::clearSkillItem(); }

bool BossBattleLayer::init() {
  engine::log("before BossBattleLayer::init");
  if (!Layer::init()) return false;
  m_pResLayer = engine::Layer::create();
  addChild(m_pResLayer);
  // The boss's HP bar; a missing picture leaves an empty node of that name.
  engine::Node* bar = engine::Sprite::createWithSpriteFrameName("bossz_jdt_bg.png");
  if (bar == nullptr) bar = engine::Node::create();
  m_pResLayer->addChild(bar, 0, "bossz_jdt_bg");
  engine::log("after BossBattleLayer::init");
  setTag(LAYER_TAG_BOSS_BATTLE);
  setLocalZOrder(LAYER_TAG_BOSS_BATTLE);
  return true;
}
