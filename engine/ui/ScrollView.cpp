/*
 * Scrolls by moving one inner container under a clipping parent, so the scroll state is simply
 * that container's position. Jumps, timed scrolls, drags and taken-over child touches each work
 * out a target and hand it to moveContent, which sets the position, reports SCROLLING and then
 * lets updateBoundFlags report arrivals. Resizing sets the position directly and refreshes the
 * bound flags silently. Code that needs bounds calls refreshLayoutIfNeeded first, because minX and
 * minY depend on the inner size being current.
 */
#include "engine/ui/ScrollView.h"

#include <algorithm>
#include <cmath>

#include "engine/events/Touch.h"

namespace engine {
namespace ui {

namespace {
// Inner positions are compared with a small tolerance so that float sums
// landing on a bound count as arriving there.
constexpr float kBoundEpsilon = 1e-3f;
// A due time counts as reached this much early (the engine's time rule).
constexpr float kTimeTolerance = 1e-4f;
}  // namespace

// The result is autoreleased, so a caller that keeps it must retain it. A failed init deletes the
// object and gives null.
ScrollView* ScrollView::create() {
  auto* v = new ScrollView();
  if (!v->init()) {
    delete v;
    return nullptr;
  }
  v->autorelease();
  return v;
}

bool ScrollView::init() {
  if (!Layout::init()) return false;
  inner_ = Layout::create();
  // With the anchor at (0, 0) the container's position is its bottom-left corner, which all the
  // bound arithmetic below relies on.
  inner_->setAnchorPoint(Vec2::ZERO);
  // A plain child of the view (so tree tools walking the node lists see the
  // content), while the view's own child API forwards to it.
  Node::addChild(inner_, 1);
  setClippingEnabled(true);
  setTouchEnabled(true);
  // Records the starting bounds without events, so that only later moves count as arrivals.
  updateBoundFlags(false);
  return true;
}

// --- children --------------------------------------------------------------

void ScrollView::addChild(Node* child) { inner_->addChild(child); }
// The z order ranks the child among its siblings inside inner_, not against the view's own direct
// child.
void ScrollView::addChild(Node* child, int localZOrder) { inner_->addChild(child, localZOrder); }
void ScrollView::addChild(Node* child, int localZOrder, int tag) {
  inner_->addChild(child, localZOrder, tag);
}
void ScrollView::addChild(Node* child, int localZOrder, const std::string& name) {
  inner_->addChild(child, localZOrder, name);
}
Vector<Node*> ScrollView::getChildren() const { return inner_->getChildren(); }
size_t ScrollView::getChildrenCount() const { return inner_->getChildrenCount(); }
Node* ScrollView::getChildByTag(int tag) const { return inner_->getChildByTag(tag); }
Node* ScrollView::getChildByName(const std::string& name) const {
  return inner_->getChildByName(name);
}
void ScrollView::removeChild(Node* child, bool cleanup) { inner_->removeChild(child, cleanup); }
// Empties the container but leaves inner_ itself in place, since the geometry code uses it without
// a null check.
void ScrollView::removeAllChildren() { inner_->removeAllChildren(); }
void ScrollView::removeAllChildrenWithCleanup(bool cleanup) {
  inner_->removeAllChildrenWithCleanup(cleanup);
}

// --- geometry --------------------------------------------------------------

void ScrollView::setContentSize(const Size& size) {
  Layout::setContentSize(size);
  // The base class may set a size before init has created the container.
  if (inner_ == nullptr) return;
  setInnerContainerSize(inner_->getContentSize());
}

// Grows the size to at least the view's, then shifts y because the origin is at the bottom. With a
// view height of 100, an inner height of 300 and y = -150, topGap is -50; growing to 400 gives y =
// 100 - 400 + 50 = -250, so the content's top stays at 150. No scroll events are sent.
void ScrollView::setInnerContainerSize(const Size& size) {
  const Size& view = getContentSize();
  const Size old = inner_->getContentSize();
  const Size next(std::max(size.width, view.width), std::max(size.height, view.height));
  const Vec2 pos = inner_->getPosition();
  // Keep the content's top where it was relative to the view's top.
  const float topGap = view.height - (pos.y + old.height);
  inner_->setContentSize(next);
  Vec2 p(pos.x, view.height - next.height - topGap);
  // A container that had no size has no earlier top to keep, so it starts top-left aligned: view
  // 100 and content 300 give y = -200.
  if (old.width == 0 && old.height == 0) p = Vec2(0, view.height - next.height);
  inner_->setPosition(clampToBounds(p));
  updateBoundFlags(false);
}

Size ScrollView::getInnerContainerSize() {
  refreshLayoutIfNeeded();
  return inner_->getContentSize();
}

Vec2 ScrollView::getInnerContainerPosition() const { return inner_->getPosition(); }

void ScrollView::setInnerContainerPosition(const Vec2& position) { moveContent(position); }

// A view 200 wide over content 500 wide gives -300. Content no wider than the view gives 0, which
// leaves no room to scroll.
float ScrollView::minX() const {
  return std::min(0.f, getContentSize().width - inner_->getContentSize().width);
}

// The y at which the content's top meets the view's top; y = 0 shows the content's bottom instead.
float ScrollView::minY() const {
  return std::min(0.f, getContentSize().height - inner_->getContentSize().height);
}

Vec2 ScrollView::clampToBounds(const Vec2& p) const {
  return Vec2(std::min(0.f, std::max(minX(), p.x)), std::min(0.f, std::max(minY(), p.y)));
}

// The common path for every scroll. An unchanged position returns early, so it sends no events.
// SCROLLING goes out before any arrival event, and the target is taken as it is: callers that want
// it within bounds clamp first.
void ScrollView::moveContent(const Vec2& target) {
  if (inner_->getPosition() == target) return;
  inner_->setPosition(target);
  if (ownTouch_ || takenOver_) scrolledDuringTouch_ = true;
  notify(EventType::SCROLLING);
  updateBoundFlags(true);
}

// An arrival is a bound that holds now but did not at the last call, so resting on a bound does
// not repeat its event. When the content fits the view, top and bottom both hold at y = 0.
void ScrollView::updateBoundFlags(bool notifyArrivals) {
  const Vec2 p = inner_->getPosition();
  const bool vertical = direction_ == Direction::VERTICAL || direction_ == Direction::BOTH;
  const bool horizontal = direction_ == Direction::HORIZONTAL || direction_ == Direction::BOTH;
  const bool top = std::fabs(p.y - minY()) <= kBoundEpsilon;
  const bool bottom = std::fabs(p.y) <= kBoundEpsilon;
  const bool left = std::fabs(p.x) <= kBoundEpsilon;
  const bool right = std::fabs(p.x - minX()) <= kBoundEpsilon;
  const bool arrivedTop = top && !atTop_;
  const bool arrivedBottom = bottom && !atBottom_;
  const bool arrivedLeft = left && !atLeft_;
  const bool arrivedRight = right && !atRight_;
  // Stored before any callback runs, so a handler that scrolls again compares against the current
  // state.
  atTop_ = top;
  atBottom_ = bottom;
  atLeft_ = left;
  atRight_ = right;
  if (!notifyArrivals) return;
  // Keeps the view alive through the whole series, as a handler may drop the last other reference
  // to it.
  retain();
  if (vertical && arrivedTop) notify(EventType::SCROLL_TO_TOP);
  if (vertical && arrivedBottom) notify(EventType::SCROLL_TO_BOTTOM);
  if (horizontal && arrivedLeft) notify(EventType::SCROLL_TO_LEFT);
  if (horizontal && arrivedRight) notify(EventType::SCROLL_TO_RIGHT);
  release();
}

void ScrollView::notify(EventType type) {
  if (scrollCallback_) scrollCallback_(this, type);
}

// --- jumps and scrolls -----------------------------------------------------

void ScrollView::jumpToTop() {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(inner_->getPositionX(), minY()));
}

void ScrollView::jumpToBottom() {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(inner_->getPositionX(), 0));
}

void ScrollView::jumpToLeft() {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(0, inner_->getPositionY()));
}

void ScrollView::jumpToRight() {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(minX(), inner_->getPositionY()));
}

void ScrollView::jumpToTopLeft() {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(0, minY()));
}

// The percentage runs from the top while y grows upwards, hence 1 - p / 100. With minY = -200, 25
// percent gives -150 and 100 percent gives 0.
void ScrollView::jumpToPercentVertical(float percent) {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(inner_->getPositionX(), minY() * (1 - percent / 100.f)));
}

void ScrollView::jumpToPercentHorizontal(float percent) {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(minX() * percent / 100.f, inner_->getPositionY()));
}

void ScrollView::jumpToPercentBothDirection(const Vec2& percent) {
  refreshLayoutIfNeeded();
  autoScrolling_ = false;
  moveContent(Vec2(minX() * percent.x / 100.f, minY() * (1 - percent.y / 100.f)));
}

// Replaces any scroll in progress, starting from wherever the content is now. The target is fixed
// here, and a time of zero or less moves there at once.
void ScrollView::startAutoScroll(const Vec2& target, float time, bool attenuated) {
  if (time <= 0) {
    autoScrolling_ = false;
    moveContent(target);
    return;
  }
  autoScrolling_ = true;
  autoStart_ = inner_->getPosition();
  autoTarget_ = target;
  autoElapsed_ = 0;
  autoDuration_ = time;
  autoAttenuated_ = attenuated;
  scheduleUpdate();
}

void ScrollView::scrollToTop(float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(inner_->getPositionX(), minY()), time, attenuated);
}

void ScrollView::scrollToBottom(float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(inner_->getPositionX(), 0), time, attenuated);
}

void ScrollView::scrollToLeft(float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(0, inner_->getPositionY()), time, attenuated);
}

void ScrollView::scrollToRight(float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(minX(), inner_->getPositionY()), time, attenuated);
}

void ScrollView::scrollToPercentVertical(float percent, float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(inner_->getPositionX(), minY() * (1 - percent / 100.f)), time, attenuated);
}

void ScrollView::scrollToPercentHorizontal(float percent, float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(minX() * percent / 100.f, inner_->getPositionY()), time, attenuated);
}

void ScrollView::scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated) {
  refreshLayoutIfNeeded();
  startAutoScroll(Vec2(minX() * percent.x / 100.f, minY() * (1 - percent.y / 100.f)), time,
                  attenuated);
}

// Each step is computed from the start point and total elapsed time rather than added to the last
// position, so rounding errors do not build up.
void ScrollView::update(float dt) {
  if (!autoScrolling_) {
    unscheduleUpdate();
    return;
  }
  autoElapsed_ += dt;
  if (autoElapsed_ >= autoDuration_ - kTimeTolerance) {
    // The scroll is closed before the final move, so a callback that starts another scroll from
    // inside moveContent does not have it cancelled here.
    autoScrolling_ = false;
    unscheduleUpdate();
    moveContent(autoTarget_);
    return;
  }
  float t = autoElapsed_ / autoDuration_;
  // Ease-out: half the time gives 1 - 0.125 = 0.875 of the distance.
  if (autoAttenuated_) t = 1 - (1 - t) * (1 - t) * (1 - t);
  moveContent(autoStart_ + (autoTarget_ - autoStart_) * t);
}

// --- touch -----------------------------------------------------------------

void ScrollView::dragBy(const Vec2& delta) {
  Vec2 d = delta;
  if (direction_ == Direction::VERTICAL) d.x = 0;
  if (direction_ == Direction::HORIZONTAL) d.y = 0;
  if (direction_ == Direction::NONE) return;
  Vec2 target = inner_->getPosition() + d;
  if (!bounce_) target = clampToBounds(target);
  moveContent(target);
}

// Snaps back in a single move, with the usual events. Without bounce there is nothing to undo, as
// dragBy has clamped already.
void ScrollView::bounceBack() {
  if (!bounce_) return;
  moveContent(clampToBounds(inner_->getPosition()));
}

// Touch state changes only if the base class claims the touch. A claimed touch also halts a timed
// scroll, so the two do not compete for the position.
bool ScrollView::onTouchBegan(Touch* touch, Event* event) {
  refreshLayoutIfNeeded();
  if (!Layout::onTouchBegan(touch, event)) return false;
  ownTouch_ = true;
  scrolledDuringTouch_ = false;
  autoScrolling_ = false;
  return true;
}

void ScrollView::onTouchMoved(Touch* touch, Event* event) {
  // Both the drag and the base handler can run user callbacks that release the view. The content
  // moves first, so a MOVED handler reads the new position.
  retain();
  if (ownTouch_) dragBy(touch->getDelta());
  Layout::onTouchMoved(touch, event);
  release();
}

void ScrollView::onTouchEnded(Touch* touch, Event* event) {
  retain();
  Layout::onTouchEnded(touch, event);
  // Cleared after the callbacks but before the bounce, so the return move does not count as
  // scrolling by the touch. Cancellation keeps the same order.
  ownTouch_ = false;
  bounceBack();
  release();
}

void ScrollView::onTouchCancelled(Touch* touch, Event* event) {
  retain();
  Layout::onTouchCancelled(touch, event);
  ownTouch_ = false;
  bounceBack();
  release();
}

// Follows touches that belong to a descendant. BEGAN records the start, MOVED may take the touch
// over, and the release closes it.
void ScrollView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  Layout::interceptTouchEvent(type, sender, touch);
  if (!isTouchEnabled()) return;
  switch (type) {
    case TouchEventType::BEGAN:
      childTouch_ = true;
      takenOver_ = false;
      scrolledDuringTouch_ = false;
      autoScrolling_ = false;
      childTouchStart_ = touch->getLocation();
      break;
    case TouchEventType::MOVED:
      if (!childTouch_) break;
      // Distance is measured from the start of the touch, but the drag uses only the latest delta.
      // Two moves of 6 points make 12, over the limit of 10, so takeover happens on the second and
      // the content moves 6, not 12.
      if (!takenOver_ &&
          touch->getLocation().distance(childTouchStart_) > kTakeoverDistance) {
        takenOver_ = true;
        sender->onTouchTakenOver();
      }
      if (takenOver_) {
        dragBy(touch->getDelta());
        dispatchTouchCallback(TouchEventType::MOVED);
      }
      break;
    case TouchEventType::ENDED:
    case TouchEventType::CANCELED:
      // A taken-over touch is reported to the view as ENDED even when the child's was cancelled.
      // The callback comes before the bounce so it can still read the overshoot.
      if (takenOver_) {
        retain();
        dispatchTouchCallback(TouchEventType::ENDED);
        takenOver_ = false;
        childTouch_ = false;
        bounceBack();
        release();
      }
      childTouch_ = false;
      break;
  }
}

}  // namespace ui
}  // namespace engine
