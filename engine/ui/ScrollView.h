#pragma once
// A clipping view over an inner container (a Layout anchored at (0, 0)).
//
// Children added to the view go into the inner container and are found, in
// add order, by getChildren / getChildByName / getChildByTag on the view. The
// inner container is the view node's one direct child, so walks through the
// node lists (tree dumps, isShown) pass through it.
// The inner size is at least the view size; at rest the content is top-left
// aligned (inner y = viewH - innerH). Setting the inner container's position
// directly is never clamped.
//
// Percent positions: horizontal p puts x at -(innerW - viewW) * p / 100;
// vertical p puts y at (viewH - innerH) * (1 - p / 100), so 0 is the top.
// jumpTo... moves at once; scrollTo...(time, attenuated) moves linearly or
// along 1 - (1 - t)^3 and ends exactly on target.
//
// Dragging (touch enabled): the content follows the finger 1:1 along the
// allowed directions with no inertia. Without bounce it is clamped at every
// move; with bounce it is unclamped during the drag and returns to its
// nearest bound right after the release's callbacks, so an ENDED handler
// still reads the overshoot.
//
// Takeover: when a touch claimed by a descendant widget moves more than
// kTakeoverDistance points from its start, the view takes it over: the
// descendant loses its highlight, keeps getting MOVED and gets CANCELED at the
// release, while the content drags and the view's own callback gets MOVED
// from the takeover on, then ENDED. A view with touch disabled neither drags
// nor takes over.
//
// Events: SCROLLING on each content move the view makes; SCROLL_TO_TOP,
// BOTTOM, LEFT and RIGHT once at each arrival at that bound. Main thread.

#include <functional>

#include "engine/ui/Layout.h"

namespace engine {
namespace ui {

class ScrollView : public Layout {
 public:
  enum class Direction { NONE = 0, VERTICAL = 1, HORIZONTAL = 2, BOTH = 3 };
  enum class EventType {
    SCROLL_TO_TOP = 0,
    SCROLL_TO_BOTTOM = 1,
    SCROLL_TO_LEFT = 2,
    SCROLL_TO_RIGHT = 3,
    SCROLLING = 4
  };
  using ccScrollViewCallback = std::function<void(Ref*, EventType)>;

  static constexpr float kTakeoverDistance = 10.f;

  static ScrollView* create();
  bool init() override;

  virtual void setDirection(Direction direction) { direction_ = direction; }
  Direction getDirection() const { return direction_; }
  void setBounceEnabled(bool enabled) { bounce_ = enabled; }
  bool isBounceEnabled() const { return bounce_; }
  void setInertiaScrollEnabled(bool enabled) { inertia_ = enabled; }
  bool isInertiaScrollEnabled() const { return inertia_; }

  // Never smaller than the view; keeps the distance of the content's top
  // from the view's top, within bounds.
  void setInnerContainerSize(const Size& size);
  virtual Size getInnerContainerSize();
  Layout* getInnerContainer() const { return inner_; }
  // Moves the content as a scroll would (events fire); not clamped.
  void setInnerContainerPosition(const Vec2& position);
  Vec2 getInnerContainerPosition() const;

  void jumpToTop();
  void jumpToBottom();
  void jumpToLeft();
  void jumpToRight();
  void jumpToTopLeft();
  void jumpToPercentVertical(float percent);
  void jumpToPercentHorizontal(float percent);
  void jumpToPercentBothDirection(const Vec2& percent);
  void scrollToTop(float time, bool attenuated);
  void scrollToBottom(float time, bool attenuated);
  void scrollToLeft(float time, bool attenuated);
  void scrollToRight(float time, bool attenuated);
  void scrollToPercentVertical(float percent, float time, bool attenuated);
  void scrollToPercentHorizontal(float percent, float time, bool attenuated);
  void scrollToPercentBothDirection(const Vec2& percent, float time, bool attenuated);
  bool isAutoScrolling() const { return autoScrolling_; }
  // True when the content moved during the current (or last) touch.
  bool isScrolledDuringTouch() const { return scrolledDuringTouch_; }

  void addEventListener(const ccScrollViewCallback& callback) { scrollCallback_ = callback; }

  // Children go to the inner container.
  void addChild(Node* child) override;
  void addChild(Node* child, int localZOrder) override;
  void addChild(Node* child, int localZOrder, int tag) override;
  void addChild(Node* child, int localZOrder, const std::string& name) override;
  // Hide the node's own lists: the view lists its content.
  Vector<Node*> getChildren() const;
  size_t getChildrenCount() const;
  Node* getChildByTag(int tag) const override;
  Node* getChildByName(const std::string& name) const override;
  void removeChild(Node* child, bool cleanup = true) override;
  void removeAllChildren() override;
  void removeAllChildrenWithCleanup(bool cleanup) override;

  void setContentSize(const Size& size) override;
  bool onTouchBegan(Touch* touch, Event* event) override;
  void onTouchMoved(Touch* touch, Event* event) override;
  void onTouchEnded(Touch* touch, Event* event) override;
  void onTouchCancelled(Touch* touch, Event* event) override;
  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;
  void update(float dt) override;

 protected:
  ScrollView() = default;
  // Lists lay their items out here before any geometry is used.
  virtual void refreshLayoutIfNeeded() {}
  // Bounds of the inner position: x in [minX, 0], y in [minY, 0].
  float minX() const;
  float minY() const;
  Vec2 clampToBounds(const Vec2& p) const;
  void moveContent(const Vec2& target);
  void dragBy(const Vec2& delta);
  void bounceBack();
  void startAutoScroll(const Vec2& target, float time, bool attenuated);
  void updateBoundFlags(bool notify);
  void notify(EventType type);

 private:
  Layout* inner_ = nullptr;  // the node's only direct child
  Direction direction_ = Direction::VERTICAL;
  bool bounce_ = false;
  bool inertia_ = false;
  ccScrollViewCallback scrollCallback_;
  // Touch state.
  bool ownTouch_ = false;
  bool childTouch_ = false;
  bool takenOver_ = false;
  bool scrolledDuringTouch_ = false;
  Vec2 childTouchStart_;
  // Auto scroll.
  bool autoScrolling_ = false;
  Vec2 autoStart_;
  Vec2 autoTarget_;
  float autoElapsed_ = 0.f;
  float autoDuration_ = 0.f;
  bool autoAttenuated_ = false;
  // Bound arrival tracking.
  bool atTop_ = false, atBottom_ = false, atLeft_ = false, atRight_ = false;
};

}  // namespace ui
}  // namespace engine
