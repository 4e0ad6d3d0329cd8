/*
 * Connects the event dispatcher to the layer's virtual handlers. Enabling touches or keys creates
 * a listener whose callbacks forward to those handlers, and registers it against this node. The
 * layer holds its own reference to each listener so that it can remove it later. Touch state lives
 * in a flag, a mode and a swallow setting that outlast the listener, whereas the keyboard state is
 * simply whether its listener exists.
 */
#include "engine/scene/Layer.h"

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerKeyboard.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"

namespace engine {

Layer::Layer() {
  setAnchorPoint(Vec2::ANCHOR_MIDDLE);
  ignoreAnchorPointForPosition(true);
}

Layer::~Layer() {
  // The node's destructor removes the listeners from the dispatcher.
  if (touchListener_) touchListener_->release();
  if (keyboardListener_) keyboardListener_->release();
}

Layer* Layer::create() {
  auto* l = new Layer();
  if (l->init()) {
    l->autorelease();
    return l;
  }
  delete l;
  return nullptr;
}

bool Layer::init() {
  if (!Node::init()) return false;
  // Taken once at init; a subclass that wants another size sets it after this call.
  setContentSize(Director::getInstance()->getWinSize());
  return true;
}

// Drops any earlier listener first, so a change of mode replaces it and the layer never has two
// touch listeners registered.
void Layer::registerTouchListener() {
  unregisterTouchListener();
  if (touchMode_ == TouchMode::ONE_BY_ONE) {
    auto* l = EventListenerTouchOneByOne::create();
    l->setSwallowTouches(swallowsTouches_);
    // The callbacks capture a plain `this`, so the listener must not fire after the layer is gone.
    // The calls are virtual, which is how Menu's overrides are reached.
    l->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    l->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    l->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    l->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    touchListener_ = l;
  } else {
    auto* l = EventListenerTouchAllAtOnce::create();
    l->onTouchesBegan = [this](const std::vector<Touch*>& t, Event* e) { onTouchesBegan(t, e); };
    l->onTouchesMoved = [this](const std::vector<Touch*>& t, Event* e) { onTouchesMoved(t, e); };
    l->onTouchesEnded = [this](const std::vector<Touch*>& t, Event* e) { onTouchesEnded(t, e); };
    l->onTouchesCancelled = [this](const std::vector<Touch*>& t, Event* e) {
      onTouchesCancelled(t, e);
    };
    touchListener_ = l;
  }
  // This reference is the layer's own, given back in unregisterTouchListener() or the destructor.
  touchListener_->retain();
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(touchListener_, this);
}

void Layer::unregisterTouchListener() {
  if (!touchListener_) return;
  // Removed before the release, as the dispatcher needs a live pointer to look up.
  getEventDispatcher()->removeEventListener(touchListener_);
  touchListener_->release();
  touchListener_ = nullptr;
}

void Layer::setTouchEnabled(bool enabled) {
  // Repeated calls with the same value leave the registered listener as it is.
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  if (enabled)
    registerTouchListener();
  else
    unregisterTouchListener();
}

void Layer::setTouchMode(TouchMode mode) {
  if (mode == touchMode_) return;
  touchMode_ = mode;
  // While touches are off the mode is only stored; the next setTouchEnabled(true) builds the
  // matching listener.
  if (touchEnabled_) registerTouchListener();
}

void Layer::setSwallowsTouches(bool swallow) {
  swallowsTouches_ = swallow;
  // The cast gives null both without a listener and for an all-at-once one. The setting is still
  // stored and is applied when a one-by-one listener is next registered.
  if (auto* l = dynamic_cast<EventListenerTouchOneByOne*>(touchListener_))
    l->setSwallowTouches(swallow);
}

void Layer::setKeyboardEnabled(bool enabled) {
  // The listener pointer doubles as the enabled flag, so it must be null whenever keys are off.
  if (enabled == (keyboardListener_ != nullptr)) return;
  if (!enabled) {
    getEventDispatcher()->removeEventListener(keyboardListener_);
    keyboardListener_->release();
    keyboardListener_ = nullptr;
    return;
  }
  auto* l = EventListenerKeyboard::create();
  l->onKeyPressed = [this](EventKeyboard::KeyCode c, Event* e) { onKeyPressed(c, e); };
  l->onKeyReleased = [this](EventKeyboard::KeyCode c, Event* e) { onKeyReleased(c, e); };
  keyboardListener_ = l;
  keyboardListener_->retain();
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(keyboardListener_, this);
}

bool Layer::onTouchBegan(Touch*, Event*) { return true; }
void Layer::onTouchMoved(Touch*, Event*) {}
void Layer::onTouchEnded(Touch*, Event*) {}
void Layer::onTouchCancelled(Touch*, Event*) {}
void Layer::onTouchesBegan(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&, Event*) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&, Event*) {}
void Layer::onKeyPressed(EventKeyboard::KeyCode, Event*) {}
void Layer::onKeyReleased(EventKeyboard::KeyCode, Event*) {}

}  // namespace engine
