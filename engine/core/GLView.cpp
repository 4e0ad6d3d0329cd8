/*
 * Derives the window size, visible area and scale from the frame size and design resolution, and
 * turns host input into events for the Director's dispatcher. The constructor and both size
 * setters finish in updateSizes, which recomputes the derived fields together. The touch handlers
 * share touches_, which owns one reference per finger that is down: begin adds an entry, move
 * updates it, and end or cancel takes it out before dispatching.
 */
#include "engine/core/GLView.h"

#include <algorithm>

#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventKeyboard.h"
#include "engine/events/EventMouse.h"
#include "engine/events/EventTouch.h"
#include "engine/events/Touch.h"

namespace engine {
namespace {
Size g_defaultFrame(1280, 720);
}

void GLView::setDefaultFrameSize(const Size& size) { g_defaultFrame = size; }
Size GLView::getDefaultFrameSize() { return g_defaultFrame; }

GLView* GLView::create(const std::string& viewName) {
  auto* v = new GLView(viewName, g_defaultFrame);
  v->autorelease();
  return v;
}

GLView* GLView::createWithRect(const std::string& viewName, const Rect& rect, float frameZoom) {
  // Only the rect's size counts, not its origin: 640×360 with zoom 2 makes a 1280×720 frame.
  auto* v = new GLView(viewName, Size(rect.size.width * frameZoom, rect.size.height * frameZoom));
  v->autorelease();
  return v;
}

GLView::GLView(const std::string& viewName, const Size& frame)
    : viewName_(viewName), frameSize_(frame) {
  updateSizes();
}

GLView::~GLView() {
  // Fingers still down are let go without an ended or cancelled event.
  for (auto& kv : touches_) kv.second->release();
}

void GLView::setFrameSize(float width, float height) {
  frameSize_ = Size(width, height);
  updateSizes();
}

void GLView::setDesignResolutionSize(float width, float height, ResolutionPolicy policy) {
  designSize_ = Size(width, height);
  policy_ = policy;
  updateSizes();
}

void GLView::updateSizes() {
  const float fw = frameSize_.width, fh = frameSize_.height;
  const float w = designSize_.width, h = designSize_.height;
  visibleOrigin_ = Vec2::ZERO;
  // Besides covering the time before a design size is set, this keeps zero or negative sizes out
  // of the divisions below.
  if (policy_ == ResolutionPolicy::UNKNOWN || w <= 0 || h <= 0 || fw <= 0 || fh <= 0) {
    winSize_ = visibleSize_ = frameSize_;
    scaleX_ = scaleY_ = 1;
    return;
  }
  switch (policy_) {
    case ResolutionPolicy::FIXED_HEIGHT: {
      // A 1280×720 frame with design height 360 gives s = 2 and a window of 640×360; the design
      // width has no effect.
      float s = fh / h;
      scaleX_ = scaleY_ = s;
      winSize_ = visibleSize_ = Size(fw / s, h);
      break;
    }
    case ResolutionPolicy::FIXED_WIDTH: {
      float s = fw / w;
      scaleX_ = scaleY_ = s;
      winSize_ = visibleSize_ = Size(w, fh / s);
      break;
    }
    case ResolutionPolicy::NO_BORDER: {
      // The larger ratio makes the design cover the frame, cropping the other axis. Frame 1280×720
      // with design 960×640 has ratios 1.333 and 1.125, so s = 1.333, the visible size is 960×540
      // and the origin is (0, 50).
      float s = std::max(fw / w, fh / h);
      scaleX_ = scaleY_ = s;
      winSize_ = designSize_;
      visibleSize_ = Size(fw / s, fh / s);
      visibleOrigin_ = Vec2((w - visibleSize_.width) / 2, (h - visibleSize_.height) / 2);
      break;
    }
    case ResolutionPolicy::SHOW_ALL: {
      // The smaller ratio keeps the whole design inside the frame: 1.125 for the same sizes.
      float s = std::min(fw / w, fh / h);
      scaleX_ = scaleY_ = s;
      winSize_ = visibleSize_ = designSize_;
      break;
    }
    // Each axis gets its own scale, so the picture stretches when the aspect ratios differ.
    default:  // EXACT_FIT
      scaleX_ = fw / w;
      scaleY_ = fh / h;
      winSize_ = visibleSize_ = designSize_;
      break;
  }
}

namespace {
void dispatchTouches(EventTouch::EventCode code, const std::vector<Touch*>& touches) {
  // No event goes out when no finger qualified, such as a move naming only unknown ids.
  if (touches.empty()) return;
  EventTouch event;
  event.setEventCode(code);
  event.setTouches(touches);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}
}  // namespace

void GLView::handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> began;
  for (int i = 0; i < count; ++i) {
    auto it = touches_.find(ids[i]);
    if (it != touches_.end()) {
      // A finger that never ended: start it afresh.
      it->second->release();
      touches_.erase(it);
    }
    auto* t = new Touch();
    t->setTouchInfo(ids[i], Vec2(xs[i], ys[i]));
    // The map keeps the reference that came with new; endTouches or the destructor gives it up.
    touches_[ids[i]] = t;
    began.push_back(t);
  }
  // A listener may call back into the view and end a finger, which drops the map's reference; this
  // extra one keeps the event's touches alive until dispatch returns.
  for (Touch* t : began) t->retain();
  dispatchTouches(EventTouch::EventCode::BEGAN, began);
  for (Touch* t : began) t->release();
}

void GLView::handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]) {
  std::vector<Touch*> moved;
  for (int i = 0; i < count; ++i) {
    auto it = touches_.find(ids[i]);
    if (it == touches_.end()) continue;  // a move without a began is ignored
    it->second->moveTo(Vec2(xs[i], ys[i]));
    moved.push_back(it->second);
  }
  for (Touch* t : moved) t->retain();
  dispatchTouches(EventTouch::EventCode::MOVED, moved);
  for (Touch* t : moved) t->release();
}

void GLView::endTouches(int count, const int ids[], const float xs[], const float ys[],
                        bool cancel) {
  std::vector<Touch*> ended;
  for (int i = 0; i < count; ++i) {
    auto it = touches_.find(ids[i]);
    if (it == touches_.end()) continue;
    Touch* t = it->second;
    // Erasing before dispatch means getActiveTouches no longer lists the finger while listeners
    // handle its end.
    touches_.erase(it);  // the finger's reference moves to `ended`
    t->moveTo(Vec2(xs[i], ys[i]));
    ended.push_back(t);
  }
  dispatchTouches(cancel ? EventTouch::EventCode::CANCELLED : EventTouch::EventCode::ENDED, ended);
  // This gives up the view's reference, so a listener that wants the Touch later must retain it.
  for (Touch* t : ended) t->release();
}

void GLView::handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]) {
  endTouches(count, ids, xs, ys, false);
}

void GLView::handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]) {
  endTouches(count, ids, xs, ys, true);
}

void GLView::handleKeyEvent(EventKeyboard::KeyCode code, bool pressed) {
  EventKeyboard event(code, pressed);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

void GLView::handleMouseScroll(float scrollX, float scrollY, const Vec2& cursor) {
  EventMouse event(EventMouse::MouseEventType::MOUSE_SCROLL);
  event.setScrollData(scrollX, scrollY);
  event.setCursorPosition(cursor);
  Director::getInstance()->getEventDispatcher()->dispatchEvent(&event);
}

// The pointers come in ascending finger id and are not retained for the caller.
std::vector<Touch*> GLView::getActiveTouches() const {
  std::vector<Touch*> out;
  for (const auto& kv : touches_) out.push_back(kv.second);
  return out;
}

}  // namespace engine
