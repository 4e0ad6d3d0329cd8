#pragma once
// The headless view: frame size, design resolution, and the entry points
// through which the host (or a test) injects input, in world points.
//
// Frame size defaults to 1280×720 (setDefaultFrameSize changes the size of
// views made afterwards). With design size (w, h) and scale s:
//  - FIXED_HEIGHT: s = frameH/h; winSize = visibleSize = (frameW/s, h); origin 0;
//  - FIXED_WIDTH:  s = frameW/w; winSize = visibleSize = (w, frameH/s); origin 0;
//  - NO_BORDER:    s = max(frameW/w, frameH/h); winSize = (w, h);
//                  visibleSize = frame/s; origin = ((w, h) - visibleSize) / 2;
//  - SHOW_ALL, EXACT_FIT: winSize = visibleSize = (w, h); origin 0.
// Before any design call winSize = visibleSize = frame size, origin (0, 0).
//
// Input: touches are dispatched synchronously through the Director's event
// dispatcher, on the main thread, between frames. Each finger keeps one Touch
// object from began to ended/cancelled.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Rect.h"
#include "engine/base/Ref.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"

namespace engine {

class Touch;

enum class ResolutionPolicy { EXACT_FIT, NO_BORDER, SHOW_ALL, FIXED_HEIGHT, FIXED_WIDTH, UNKNOWN };

class GLView : public Ref {
 public:
  static GLView* create(const std::string& viewName);
  static GLView* createWithRect(const std::string& viewName, const Rect& rect, float frameZoom = 1);
  ~GLView() override;

  static void setDefaultFrameSize(const Size& size);
  static Size getDefaultFrameSize();

  const std::string& getViewName() const { return viewName_; }
  bool isOpenGLReady() const { return true; }
  void end() {}
  void swapBuffers() {}

  void setFrameSize(float width, float height);
  const Size& getFrameSize() const { return frameSize_; }
  void setDesignResolutionSize(float width, float height, ResolutionPolicy policy);
  const Size& getDesignResolutionSize() const { return designSize_; }
  ResolutionPolicy getResolutionPolicy() const { return policy_; }
  // The window size in design points.
  const Size& getWinSize() const { return winSize_; }
  const Size& getVisibleSize() const { return visibleSize_; }
  const Vec2& getVisibleOrigin() const { return visibleOrigin_; }
  Rect getVisibleRect() const { return Rect(visibleOrigin_, visibleSize_); }
  float getScaleX() const { return scaleX_; }
  float getScaleY() const { return scaleY_; }

  // Whether the soft keyboard was asked for (text fields set it).
  void setIMEKeyboardState(bool open) { imeOpen_ = open; }
  bool isIMEKeyboardOpen() const { return imeOpen_; }

  // ---- input, main thread --------------------------------------------------
  // One event per call holding all the given fingers, in the given order.
  void handleTouchesBegin(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesMove(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesEnd(int count, const int ids[], const float xs[], const float ys[]);
  void handleTouchesCancel(int count, const int ids[], const float xs[], const float ys[]);
  void handleKeyEvent(EventKeyboard::KeyCode code, bool pressed);
  void handleMouseScroll(float scrollX, float scrollY, const Vec2& cursor = Vec2::ZERO);
  // Fingers currently down.
  std::vector<Touch*> getActiveTouches() const;

 protected:
  GLView(const std::string& viewName, const Size& frame);

 private:
  void updateSizes();
  void endTouches(int count, const int ids[], const float xs[], const float ys[], bool cancel);

  std::string viewName_;
  Size frameSize_;
  Size designSize_;
  ResolutionPolicy policy_ = ResolutionPolicy::UNKNOWN;
  Size winSize_;
  Size visibleSize_;
  Vec2 visibleOrigin_;
  float scaleX_ = 1;
  float scaleY_ = 1;
  bool imeOpen_ = false;
  std::map<int, Touch*> touches_;  // retained, by finger id
};

}  // namespace engine
