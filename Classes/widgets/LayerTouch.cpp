/*
 * Routes engine touch events to a layer by registering listeners whose callbacks hold the bare
 * `owner` pointer. One call sets up the single-touch listener and then hands over to the
 * all-at-once setup, which can also be used alone. The listener pointers stay in the struct so
 * that a later detach can find what to remove.
 */
#include "widgets/LayerTouch.h"

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"

void LayerTouch::attach(engine::Layer* owner, bool swallow) {
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  single = engine::EventListenerTouchOneByOne::create();
  single->setSwallowTouches(swallow);
  // The result of the layer's own handler goes back to the dispatcher, so the layer decides
  // whether it takes the touch.
  single->onTouchBegan = [owner](engine::Touch* t, engine::Event* e) {
    return owner->onTouchBegan(t, e);
  };
  single->onTouchMoved = [owner](engine::Touch* t, engine::Event* e) { owner->onTouchMoved(t, e); };
  single->onTouchEnded = [owner](engine::Touch* t, engine::Event* e) { owner->onTouchEnded(t, e); };
  events->addEventListenerWithSceneGraphPriority(single, owner);
  attachAllAtOnce(owner);
}

void LayerTouch::attachAllAtOnce(engine::Layer* owner) {
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  all = engine::EventListenerTouchAllAtOnce::create();
  all->onTouchesMoved = [owner](const std::vector<engine::Touch*>& t, engine::Event* e) {
    owner->onTouchesMoved(t, e);
  };
  all->onTouchesEnded = [owner](const std::vector<engine::Touch*>& t, engine::Event* e) {
    owner->onTouchesEnded(t, e);
  };
  events->addEventListenerWithSceneGraphPriority(all, owner);
}

void LayerTouch::detach() {
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  if (single != nullptr) events->removeEventListener(single);
  if (all != nullptr) events->removeEventListener(all);
  // Cleared so that a second detach does nothing.
  single = nullptr;
  all = nullptr;
}
