/*
 * Turns raw touches into highlight changes and callbacks, and keeps the widget's look and size in
 * step with its flags. With propagation on, a touch that passes the hit test in onTouchBegan is
 * shown to the widget ancestors before the widget's own callback runs, so a container can take it
 * over through onTouchTakenOver; highlighted_ then decides at the release between a click and a
 * cancel. Fitting the renderers and drawing the looks are left to virtual hooks.
 */
#include "engine/ui/Widget.h"

#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/ClippingNode.h"
#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

Widget::Widget() {}

Widget::~Widget() {
  // The listener's lambdas capture this, so it must be unregistered before the widget is gone.
  if (listener_ != nullptr) {
    getEventDispatcher()->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
  }
}

Widget* Widget::create() {
  auto* w = new Widget();
  if (!w->init()) {
    delete w;
    return nullptr;
  }
  w->autorelease();
  return w;
}

bool Widget::init() {
  if (!Node::init()) return false;
  setAnchorPoint(Vec2(0.5f, 0.5f));
  // bright_ is already true; the call is made for its side effect, the first
  // onPressStateChangedToNormal, and from init because a constructor would not reach a subclass's
  // override.
  setBright(true);
  return true;
}

// --- state -----------------------------------------------------------------

void Widget::setEnabled(bool enabled) {
  enabled_ = enabled;
  setBright(enabled);
}

void Widget::setBright(bool bright) {
  bright_ = bright;
  if (bright_) {
    // Forgets the last style so setBrightStyle cannot return early. Going from NORMAL to not
    // bright leaves brightStyle_ at NORMAL, and without the reset the disabled look would stay
    // when bright is turned on again.
    brightStyle_ = BrightStyle::NONE;
    setBrightStyle(highlighted_ ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
  } else {
    onPressStateChangedToDisabled();
  }
}

void Widget::setBrightStyle(BrightStyle style) {
  if (brightStyle_ == style) return;
  brightStyle_ = style;
  switch (style) {
    case BrightStyle::NORMAL:
      onPressStateChangedToNormal();
      break;
    case BrightStyle::HIGHLIGHT:
      onPressStateChangedToPressed();
      break;
    case BrightStyle::NONE:
      break;
  }
}

void Widget::setHighlighted(bool highlighted) {
  if (highlighted == highlighted_) return;
  // Recorded even while not bright, so a later setBright(true) picks the pressed look.
  highlighted_ = highlighted;
  if (bright_) {
    setBrightStyle(highlighted ? BrightStyle::HIGHLIGHT : BrightStyle::NORMAL);
  } else {
    onPressStateChangedToDisabled();
  }
}

// --- touch -----------------------------------------------------------------

void Widget::setTouchEnabled(bool enabled) {
  if (enabled == touchEnabled_) return;
  touchEnabled_ = enabled;
  updateListener();
}

void Widget::updateListener() {
  EventDispatcher* dispatcher = getEventDispatcher();
  if (touchEnabled_ && listener_ == nullptr) {
    listener_ = EventListenerTouchOneByOne::create();
    listener_->retain();
    listener_->setSwallowTouches(swallowTouches_);
    listener_->onTouchBegan = [this](Touch* t, Event* e) { return onTouchBegan(t, e); };
    listener_->onTouchMoved = [this](Touch* t, Event* e) { onTouchMoved(t, e); };
    listener_->onTouchEnded = [this](Touch* t, Event* e) { onTouchEnded(t, e); };
    listener_->onTouchCancelled = [this](Touch* t, Event* e) { onTouchCancelled(t, e); };
    dispatcher->addEventListenerWithSceneGraphPriority(listener_, this);
  } else if (!touchEnabled_ && listener_ != nullptr) {
    dispatcher->removeEventListener(listener_);
    listener_->release();
    listener_ = nullptr;
  }
}

void Widget::setSwallowTouches(bool swallow) {
  swallowTouches_ = swallow;
  if (listener_) listener_->setSwallowTouches(swallow);
}

void Widget::addTouchEventListener(const ccWidgetTouchCallback& callback) {
  touchCallback_ = callback;
}

void Widget::addTouchEventListener(Ref* target, SEL_TouchEvent selector) {
  if (target == nullptr || selector == nullptr) {
    touchCallback_ = nullptr;
    return;
  }
  // target is held as a raw pointer without a retain, so it must outlive this callback, or the
  // callback must be cleared by passing null.
  touchCallback_ = [target, selector](Ref* sender, TouchEventType type) {
    (target->*selector)(sender, type);
  };
}

void Widget::addClickEventListener(const ccWidgetClickCallback& callback) {
  clickCallback_ = callback;
}

bool Widget::hitTest(const Vec2& worldPoint) const {
  const AffineTransform toWorld = getNodeToWorldTransform();
  if (!toWorld.isInvertible()) return false;
  // Brings the point into the widget's own space: with the lower left corner at world (100, 50),
  // no scale or rotation and size 80 x 40, (130, 60) becomes (30, 10) and hits, while (190, 60)
  // becomes (90, 10) and misses.
  const Vec2 local = toWorld.inverse().apply(worldPoint);
  const Size& s = getContentSize();
  return Rect(0, 0, s.width, s.height).containsPoint(local);
}

bool Widget::isClippingParentContainsPoint(const Vec2& worldPoint) const {
  for (const Node* n = getParent(); n != nullptr; n = n->getParent()) {
    if (auto* layout = dynamic_cast<const Layout*>(n)) {
      if (layout->isClippingEnabled() && !layout->hitTest(worldPoint)) return false;
    } else if (auto* clip = dynamic_cast<const ClippingNode*>(n)) {
      if (!clip->containsWorldPoint(worldPoint)) return false;
    }
  }
  return true;
}

bool Widget::isHitByPoint(const Vec2& worldPoint) const {
  if (!enabled_ || !isVisible()) return false;
  for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
    if (!n->isVisible()) return false;
    if (auto* w = dynamic_cast<Widget*>(n)) {
      if (!w->isEnabled()) return false;
      // May change the layout, so the rectangle test waits until the whole chain has been walked.
      w->prepareForHitTest();
    }
  }
  return hitTest(worldPoint) && isClippingParentContainsPoint(worldPoint);
}

bool Widget::isTouchHit(const Vec2& worldPoint) const {
  return touchEnabled_ && isHitByPoint(worldPoint);
}

bool Widget::onTouchBegan(Touch* touch, Event*) {
  const Vec2 p = touch->getLocation();
  if (!isTouchHit(p)) return false;
  touchBeganPosition_ = p;
  touchTakenOver_ = false;
  retain();  // a BEGAN handler may remove this widget's screen
  setHighlighted(true);
  if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::BEGAN, this, touch);
  pushDownEvent();
  release();
  return true;
}

void Widget::onTouchMoved(Touch* touch, Event*) {
  const Vec2 p = touch->getLocation();
  touchMovePosition_ = p;
  retain();
  // Ancestors go first because one may call onTouchTakenOver here, and the next line must see the
  // flag.
  if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::MOVED, this, touch);
  setHighlighted(!touchTakenOver_ && isHitByPoint(p));
  moveEvent();
  release();
}

void Widget::onTouchEnded(Touch* touch, Event*) {
  touchEndPosition_ = touch->getLocation();
  retain();
  if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::ENDED, this, touch);
  // Read before setHighlighted clears it. The release point is not tested again: the last move
  // decides, so dragging off and back still clicks, while a release after a move outside cancels.
  const bool highlighted = highlighted_ && !touchTakenOver_;
  setHighlighted(false);
  touchTakenOver_ = false;
  if (highlighted) {
    releaseUpEvent();
  } else {
    cancelUpEvent();
  }
  release();
}

void Widget::onTouchCancelled(Touch* touch, Event*) {
  touchEndPosition_ = touch->getLocation();
  retain();
  if (propagateTouchEvents_) propagateTouchEvent(TouchEventType::CANCELED, this, touch);
  setHighlighted(false);
  touchTakenOver_ = false;
  cancelUpEvent();
  release();
}

void Widget::interceptTouchEvent(TouchEventType type, Widget*, Touch* touch) {
  switch (type) {
    case TouchEventType::BEGAN:
      touchBeganPosition_ = touch->getLocation();
      break;
    case TouchEventType::MOVED:
      touchMovePosition_ = touch->getLocation();
      break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
      touchEndPosition_ = touch->getLocation();
      break;
  }
}

void Widget::propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  // Ancestors may be removed by a handler; hold each while it runs.
  std::vector<Widget*> ancestors;
  for (Node* n = getParent(); n != nullptr; n = n->getParent()) {
    if (auto* w = dynamic_cast<Widget*>(n)) {
      w->retain();
      ancestors.push_back(w);
    }
  }
  for (Widget* w : ancestors) w->interceptTouchEvent(type, sender, touch);
  for (Widget* w : ancestors) w->release();
}

void Widget::onTouchTakenOver() {
  // Clearing the highlight alone would not last, since the next move over the widget would set it
  // again; the flag holds until the touch ends or a new one begins.
  touchTakenOver_ = true;
  setHighlighted(false);
}

void Widget::dispatchTouchCallback(TouchEventType type) {
  retain();
  if (touchCallback_) touchCallback_(this, type);
  release();
}

void Widget::pushDownEvent() {
  retain();
  if (touchCallback_) touchCallback_(this, TouchEventType::BEGAN);
  release();
}

void Widget::moveEvent() {
  retain();
  if (touchCallback_) touchCallback_(this, TouchEventType::MOVED);
  release();
}

void Widget::releaseUpEvent() {
  retain();
  if (touchCallback_) touchCallback_(this, TouchEventType::ENDED);
  // Runs after ENDED; the retain above keeps clickCallback_ readable even if the touch callback
  // removed the widget.
  if (clickCallback_) clickCallback_(this);
  release();
}

void Widget::cancelUpEvent() {
  retain();
  if (touchCallback_) touchCallback_(this, TouchEventType::CANCELED);
  release();
}

// --- size ------------------------------------------------------------------

void Widget::ignoreContentAdaptWithSize(bool ignore) {
  ignoreSize_ = ignore;
  // Calls the Node version so customSize_ is not overwritten. With customSize_ 200 x 50 and a
  // renderer of 64 x 64, true gives 64 x 64 and false goes back to 200 x 50.
  Node::setContentSize(ignore ? getVirtualRendererSize() : customSize_);
  onSizeChanged();
}

void Widget::setContentSize(const Size& size) {
  customSize_ = size;
  Node::setContentSize(ignoreSize_ ? getVirtualRendererSize() : size);
  onSizeChanged();
}

void Widget::updateContentSizeWithTextureSize(const Size& size) {
  if (ignoreSize_) {
    // Here customSize_ follows the picture too, so turning ignoreSize_ off later keeps this size
    // and not one set earlier.
    customSize_ = size;
    Node::setContentSize(size);
  }
  onSizeChanged();
}

void Widget::onSizeChanged() {
  adaptRenderers();
  // Stands in for "before the next draw": a subclass that sets refit flags
  // after calling the base still gets its pass.
  scheduleOnce([this](float) { adaptRenderers(); }, 0.f, "widget.adaptRenderers");
}

Node* Widget::getVirtualRenderer() { return this; }

// The base reports its own current size, so following the renderer leaves a plain widget's size as
// it is.
Size Widget::getVirtualRendererSize() const { return getContentSize(); }

// Looks at the direct parent only: null when that is not a widget, even if one sits higher up,
// where propagateTouchEvent would still find it.
Widget* Widget::getWidgetParent() const { return dynamic_cast<Widget*>(getParent()); }

}  // namespace ui
}  // namespace engine
