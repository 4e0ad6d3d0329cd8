/*
 * Shows a tip frame standing on top of a given node and removes it at the next touch. Creation
 * does everything up to adding the layer to the running scene; the caller then fills the two
 * texts, which start empty, through setTitle and setDesc.
 */
#include "widgets/PopupLayer.h"

#include <new>

#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/LayerTag.h"

// Returns null when initialisation fails, for example without a running scene or a node. On
// success the scene already holds the layer, so the caller must not add it again.
PopupLayer* PopupLayer::createWithBtn(engine::Node* node) {
  auto* layer = new (std::nothrow) PopupLayer();
  if (!layer) return nullptr;
  if (!layer->initWithBtn(node)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool PopupLayer::initWithBtn(engine::Node* node) {
  engine::log("before PopupLayer::init");
  if (!Layer::init()) return false;
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (!scene || !node) return false;
  const float f = uiScale();

  m_pFrame = engine::Sprite::createWithSpriteFrameName("tymb_dwxq_bgk.png");
  if (!m_pFrame) return false;
  // Fits the frame to the screen width: a visible width of 1500 against a design width of 1000
  // gives scale 1.5. A zero design width skips the division.
  if (DEFAULT_RESOLUTION.width > 0)
    m_pFrame->setScale(director->getVisibleSize().width / DEFAULT_RESOLUTION.width);
  const float fw = m_pFrame->getContentSize().width;

  // Both texts are children of the frame, so their positions count from the frame's corner and
  // they move and scale with it.
  auto makeText = [&](float y) {
    engine::ui::Text* text = engine::ui::Text::create("", "", 36 * f);
    text->setTextHorizontalAlignment(engine::TextHAlignment::LEFT);
    text->setTextVerticalAlignment(engine::TextVAlignment::TOP);
    text->setColor(engine::Color3B::WHITE);
    text->setPosition(fw / 2, y * f);
    m_pFrame->addChild(text);
    return text;
  };
  m_pTitle = makeText(377);
  m_pDesc = makeText(193);
  // A fixed area makes a long description wrap; the title has none.
  m_pDesc->setTextAreaSize(engine::Size(328 * f, 280 * f));
  addChild(m_pFrame);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);

  setTag(LAYER_TAG_TIPS);
  setLocalZOrder(LAYER_TAG_TIPS);

  // The top centre of the node, in screen points.
  engine::Vec2 top = node->getPosition() + engine::Vec2(0, node->getContentSize().height / 2);
  // The point above is the top centre only for a node anchored at its middle: at (100, 50) with
  // height 40 it is (100, 70). A node without a parent is taken to be in world space already.
  engine::Vec2 world = node->getParent() ? node->getParent()->convertToWorldSpace(top) : top;
  // Anchored at its bottom centre, the frame rises from that point and leaves the node uncovered.
  m_pFrame->setAnchorPoint(engine::Vec2(0.5f, 0));
  m_pFrame->setPosition(world - director->getVisibleOrigin());

  // Comes after the last step that can fail, so a layer that createWithBtn releases was never in
  // the scene.
  scene->addChild(this, LAYER_TAG_TIPS, LAYER_TAG_TIPS);
  engine::log("after PopupLayer::init");
  return true;
}

void PopupLayer::setTitle(const std::string& text) { m_pTitle->setString(text); }

void PopupLayer::setDesc(const std::string& text) { m_pDesc->setString(text); }

bool PopupLayer::onTouchBegan(engine::Touch*, engine::Event*) {
  // Removed by an action and not directly, so the layer is not taken away in the middle of its own
  // touch callback.
  runAction(engine::RemoveSelf::create(true));
  return false;  // the touch goes on to what lies below
}
