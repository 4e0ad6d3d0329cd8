/*
 * Shows a modal notice that removes itself when a touch ends. init also adds the layer to the
 * running scene, so a caller of create must not add it again. A missing picture is left out and
 * the notice still closes by touch.
 */
#include "session/AttackLayer.h"

#include <new>

#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

AttackLayer* AttackLayer::create() {
  auto* layer = new (std::nothrow) AttackLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    // Gives back the one reference that new made.
    layer->release();
    return nullptr;
  }
  // The scene holds its own reference by now, so the notice outlives this one.
  layer->autorelease();
  return layer;
}

// Tied to destruction, not to the touch, so clearing the scene sounds it too.
AttackLayer::~AttackLayer() { ShareFunction::SoundPlay(110, false); }

bool AttackLayer::init() {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (!scene || !engine::Layer::init()) return false;
  const engine::Size visible = director->getVisibleSize();
  // Before the login configuration there is no design size: natural size.
  m_fScale = screenScale(visible);
  if (m_pUIConfig != nullptr) {
    const std::string sheet = m_pUIConfig->getPlist("attacktip", RESOLUTION);
    if (!sheet.empty()) engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
  }
  auto* bg = engine::Scale9Sprite::createWithSpriteFrameName("pvp_dlts_bg.png",
                                                             engine::Rect(20, 20, 1, 1));
  if (bg != nullptr) {
    bg->setContentSize(engine::Size(uiScaled(800), uiScaled(450)));
    bg->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
    bg->setScale(m_fScale);
    addChild(bg);
    if (auto* text = engine::Sprite::createWithSpriteFrameName("dlts.png")) {
      // Measured inside the unscaled background; the background's scale applies to this child as
      // well.
      text->setPosition(engine::Vec2(bg->getContentSize().width / 2, uiScaled(320)));
      bg->addChild(text, 1000);
    }
  }
  setSwallowsTouches(true);
  setTouchEnabled(true);
  setName(kName);
  // Added last, so a failed init leaves nothing on the scene.
  scene->addChild(this, LAYER_TAG_TRANSITION);
  return true;
}

bool AttackLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void AttackLayer::onTouchEnded(engine::Touch*, engine::Event*) {
  runAction(engine::RemoveSelf::create());
}
