/*
 * Shows the pointing hand of a tutorial step and filters touches so that only the wanted ones get
 * through. One overlay serves all callers through the static m_pGuide. setGuide() and
 * setGuideByMap() first clear the previous step with stop(), then store the new step with a node
 * or a map point as its target. For each touch its listener hears, onTouchBegan() asks
 * claimsTouchAt() whether to swallow it, and reports a passed touch to the scripts if the step has
 * a target.
 */
#include "widgets/GuideLayer.h"

#include "battlesim/CTileMap.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "widgets/CAnimation.h"
#include "widgets/LuaFunc.h"

GuideLayer* GuideLayer::m_pGuide = nullptr;

namespace {

constexpr int kTargetHandZ = 1000;
constexpr float kMapHandDrawOrder = 3000;
// The hit box around a target without size, and around a map step's tile.
constexpr float kBoxWidth = 100;
constexpr float kBoxHeight = 50;

// The box is centred on p: at a UI scale of 1, the point (200, 100) gives x 150 to 250 and y 75 to
// 125.
engine::Rect boxAround(const engine::Vec2& p) {
  const float s = uiScale();
  return engine::Rect(p.x - kBoxWidth / 2 * s, p.y - kBoxHeight / 2 * s, kBoxWidth * s,
                      kBoxHeight * s);
}

CAnimation* makeHand() {
  CAnimation* hand = CAnimation::createAnimation(GuideLayer::kHandAnimation, engine::Vec2::ZERO);
  if (hand != nullptr) hand->setTag(GuideLayer::kHandTag);
  return hand;
}

}  // namespace

GuideLayer* GuideLayer::getGuideLayer() {
  // init() sets m_pGuide itself, so the result is not needed here. If init() fails the pointer
  // stays null and the next call tries again.
  if (m_pGuide == nullptr) engine::createNode<GuideLayer>();
  return m_pGuide;
}

void GuideLayer::stopGuide() {
  if (m_pGuide != nullptr) m_pGuide->stop();
}

GuideLayer::~GuideLayer() {
  holdTarget(nullptr);
  holdHand(nullptr);
  // The test keeps the pointer intact if it already names another overlay.
  if (m_pGuide == this) m_pGuide = nullptr;
}

bool GuideLayer::init() {
  if (!engine::Layer::init()) return false;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(true);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
      listener, this);
  scene->addChild(this, kZOrder);
  m_pGuide = this;
  return true;
}

void GuideLayer::holdTarget(engine::Node* target) {
  // Retaining first matters when the same node is passed again: releasing it first could destroy
  // it before it is retained.
  if (target != nullptr) target->retain();
  if (m_pTarget != nullptr) m_pTarget->release();
  m_pTarget = target;
}

void GuideLayer::holdHand(engine::Node* hand) {
  if (hand != nullptr) hand->retain();
  if (m_pHand != nullptr) m_pHand->release();
  m_pHand = hand;
}

void GuideLayer::setGuide(int step, engine::Node* target) {
  stop();
  if (target != nullptr) {
    if (CAnimation* hand = makeHand()) {
      const engine::Size size = target->getContentSize();
      // The hand is a child of the target, so its position is in the target's own coordinates: a
      // target of 80 x 40 puts it at (40, 20).
      hand->setPosition(engine::Vec2(size.width / 2, size.height / 2));
      target->addChild(hand, kTargetHandZ);
      holdHand(hand);
    }
  }
  m_mapPoint = engine::Vec2::ZERO;
  holdTarget(target);
  m_nStep = step;
}

void GuideLayer::setGuideByMap(int step, const engine::Vec2& tile, bool filter) {
  stop();
  m_nStep = step;
  CTileMap* map = CTileMap::getTileMap();
  // The step is already stored and the map point is still zero, so without a map a step of 0 or
  // higher blocks all touches.
  if (map == nullptr) return;
  m_mapPoint = map->convertTileToMapCoord(tile);
  m_bMapFilter = filter;
  if (CAnimation* hand = makeHand()) {
    hand->setPosition(m_mapPoint);
    map->addUnit(hand, kMapHandDrawOrder);
    holdHand(hand);
  }
}

// Only the hand made here goes: the base car on the map carries the same tag.
void GuideLayer::stop() {
  // The held reference keeps the hand valid here even if its parent is already gone.
  if (m_pHand != nullptr) m_pHand->removeFromParent();
  holdHand(nullptr);
  holdTarget(nullptr);
  m_nStep = -1;
  m_mapPoint = engine::Vec2::ZERO;
  m_bMapFilter = false;
}

// true claims the touch (swallowed: nothing below hears it); false lets it
// through. The event is raised as the touch begins, before the target sees it.
bool GuideLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (claimsTouchAt(touch->getLocation())) return true;
  const bool stepped = m_pTarget != nullptr || m_mapPoint.x != 0 || m_mapPoint.y != 0;
  if (stepped) LuaFunc::callGuideTouch(m_nStep);
  return false;
}

bool GuideLayer::claimsTouchAt(const engine::Vec2& location) const {
  if (m_pTarget != nullptr) {
    engine::Node* parent = m_pTarget->getParent();
    // A target whose screen has closed has nothing left to press.
    if (parent == nullptr) return true;
    // The bounding box is in the parent's coordinates, so the touch is converted to the parent's
    // space and not the target's.
    engine::Rect box = m_pTarget->getBoundingBox();
    if (box.size.width <= 0 || box.size.height <= 0) box = boxAround(box.origin);
    return !box.containsPoint(parent->convertToNodeSpace(location));
  }
  // (0, 0) stands for no map point. An idle overlay has step -1 and lets the touch pass; a step of
  // 0 or more without a target swallows it.
  if (m_mapPoint.x == 0 && m_mapPoint.y == 0) return m_nStep >= 0;
  if (m_bMapFilter) {
    CTileMap* map = CTileMap::getTileMap();
    return map == nullptr ||
           !boxAround(m_mapPoint).containsPoint(map->convertScreenToMapCoord(location));
  }
  return false;
}

// The swallowing is decided when the touch begins, so its end needs no work.
void GuideLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
