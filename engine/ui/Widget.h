#pragma once
// The base of every UI widget: touch handling, highlight, enabled and bright
// states, touch-event and click callbacks, and the renderers (pictures,
// titles) that widgets keep as protected children.
//
// Protected children take part in transforms, cascading opacity and colour
// and the running state, but are absent from getChildren, getChildByName /
// getChildByTag and the child count.
//
// Hit test: a widget is hit only when it is touch-enabled; it and its widget
// ancestors are enabled; it and every ancestor are visible; its world
// transform is not singular (scale 0 never hits); the point lies in its
// (0, 0, w, h); and the point lies inside every clipping ancestor (a clipping
// Layout, ScrollView or ListView by its own rectangle, a ClippingNode by its
// region). Opacity is ignored.
//
// Touch phases (one swallowing scene-graph listener per touch-enabled widget):
//   began on a hit: claim, highlight, propagate BEGAN to the widget
//     ancestors (nearest first) unless propagation is off, then call back;
//   moved: propagate, then highlight exactly while the point hits and no
//     container has taken the touch over, then call back MOVED;
//   ended: propagate; if highlighted call back ENDED and the click callback,
//     otherwise CANCELED. Dragging off never cancels at once;
//   system cancel: call back CANCELED.
// Main thread only.

#include <functional>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {

class EventListenerTouchOneByOne;
class Touch;
class Event;

namespace ui {

class Widget : public Node {
 public:
  enum class TouchEventType { BEGAN = 0, MOVED = 1, ENDED = 2, CANCELED = 3 };
  enum class TextureResType { LOCAL = 0, PLIST = 1 };
  enum class BrightStyle { NONE = -1, NORMAL = 0, HIGHLIGHT = 1 };

  using ccWidgetTouchCallback = std::function<void(Ref*, TouchEventType)>;
  using ccWidgetClickCallback = std::function<void(Ref*)>;
  using SEL_TouchEvent = void (Ref::*)(Ref*, TouchEventType);

  static Widget* create();
  bool init() override;

  // --- state --------------------------------------------------------------
  // Disabling blocks touches and shows the disabled look.
  virtual void setEnabled(bool enabled);
  bool isEnabled() const { return enabled_; }
  // The look only: false shows the disabled look, true the normal one.
  void setBright(bool bright);
  bool isBright() const { return bright_; }
  void setBrightStyle(BrightStyle style);
  BrightStyle getBrightStyle() const { return brightStyle_; }
  // The pressed look at rest (or while a touch hits).
  void setHighlighted(bool highlighted);
  bool isHighlighted() const { return highlighted_; }

  // --- touch --------------------------------------------------------------
  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  void setSwallowTouches(bool swallow);
  bool isSwallowTouches() const { return swallowTouches_; }
  void setPropagateTouchEvents(bool propagate) { propagateTouchEvents_ = propagate; }
  bool isPropagateTouchEvents() const { return propagateTouchEvents_; }

  void addTouchEventListener(const ccWidgetTouchCallback& callback);
  void addTouchEventListener(Ref* target, SEL_TouchEvent selector);
  void addClickEventListener(const ccWidgetClickCallback& callback);

  // World positions of the last touch that reached this widget, propagated
  // ones included.
  const Vec2& getTouchBeganPosition() const { return touchBeganPosition_; }
  const Vec2& getTouchMovePosition() const { return touchMovePosition_; }
  const Vec2& getTouchEndPosition() const { return touchEndPosition_; }

  // Only the widget's own rectangle, in world points (singular transforms
  // never hit).
  bool hitTest(const Vec2& worldPoint) const override;
  // Every rule of the hit test above except touch enabling.
  bool isHitByPoint(const Vec2& worldPoint) const;
  bool isClippingParentContainsPoint(const Vec2& worldPoint) const;
  // The full hit test, touch enabling included.
  bool isTouchHit(const Vec2& worldPoint) const;

  // Listener handlers (public so the engine's listener can call them).
  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);

  // Called on each widget ancestor of the touched widget, nearest first.
  // The base records the touch position and does nothing else; scroll views
  // take touches over, lists track the selected item.
  virtual void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
  void propagateTouchEvent(TouchEventType type, Widget* sender, Touch* touch);
  // A container took the touch over: this widget loses its highlight and
  // cancels at the release.
  void onTouchTakenOver();

  // --- size ---------------------------------------------------------------
  // true: the size follows the renderer (pictures, text); false: the last
  // size set is kept.
  virtual void ignoreContentAdaptWithSize(bool ignore);
  bool isIgnoreContentAdaptWithSize() const { return ignoreSize_; }
  void setContentSize(const Size& size) override;
  void setSize(const Size& size) { setContentSize(size); }
  const Size& getCustomSize() const { return customSize_; }
  virtual Node* getVirtualRenderer();
  virtual Size getVirtualRendererSize() const;

  Widget* getWidgetParent() const;
  // The renderers (protected children), for tests and the tree dump.
  const std::vector<Node*>& getRenderers() const { return getProtectedChildrenView(); }

  // Flips are visual only (box and hit area unchanged).
  void setFlippedX(bool flipped) { flippedX_ = flipped; }
  void setFlippedY(bool flipped) { flippedY_ = flipped; }
  bool isFlippedX() const { return flippedX_; }
  bool isFlippedY() const { return flippedY_; }

 protected:
  Widget();
  ~Widget() override;

  virtual void onSizeChanged();
  // Fit the renderers to the size. There is no draw pass, so it runs after
  // every size or picture change, and once more at the next frame for
  // widgets that only mark their renderers in onSizeChanged.
  virtual void adaptRenderers() {}
  virtual void onPressStateChangedToNormal() {}
  virtual void onPressStateChangedToPressed() {}
  virtual void onPressStateChangedToDisabled() {}
  virtual void pushDownEvent();
  virtual void moveEvent();
  virtual void releaseUpEvent();
  virtual void cancelUpEvent();
  // Calls this widget's own touch callback (containers report the phases of
  // touches they took over).
  void dispatchTouchCallback(TouchEventType type);
  // Run on every widget ancestor before a hit test: lists lay out here.
  virtual void prepareForHitTest() {}
  // A renderer finished loading a picture of this size.
  void updateContentSizeWithTextureSize(const Size& size);

  bool touchTakenOver_ = false;

 private:
  void updateListener();

  bool enabled_ = true;
  bool bright_ = true;
  bool highlighted_ = false;
  BrightStyle brightStyle_ = BrightStyle::NONE;
  bool touchEnabled_ = false;
  bool swallowTouches_ = true;
  bool propagateTouchEvents_ = true;
  bool ignoreSize_ = false;
  bool flippedX_ = false;
  bool flippedY_ = false;
  Size customSize_;
  EventListenerTouchOneByOne* listener_ = nullptr;  // retained while registered
  ccWidgetTouchCallback touchCallback_;
  ccWidgetClickCallback clickCallback_;
  Vec2 touchBeganPosition_;
  Vec2 touchMovePosition_;
  Vec2 touchEndPosition_;
};

}  // namespace ui
}  // namespace engine
