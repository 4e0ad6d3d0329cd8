#pragma once
// A full-window node that can take touches and keys through virtual handlers.
//
// setTouchEnabled(true) registers a listener bound to the layer (scene-graph
// priority) that calls the handlers: one by one by default (onTouchBegan
// returns true by default, so an enabled layer claims every touch it is
// asked about; it swallows only with setSwallowsTouches(true)), or all at
// once with setTouchMode(ALL_AT_ONCE). setKeyboardEnabled(true) routes key
// presses and releases to onKeyPressed / onKeyReleased. Content size is the
// window size; anchor (0.5, 0.5), ignored for position.

#include <vector>

#include "engine/events/EventKeyboard.h"
#include "engine/scene/Node.h"

namespace engine {

class Event;
class EventListener;
class Touch;

class Layer : public Node {
 public:
  enum class TouchMode { ALL_AT_ONCE, ONE_BY_ONE };

  static Layer* create();
  ~Layer() override;
  bool init() override;

  virtual void setTouchEnabled(bool enabled);
  bool isTouchEnabled() const { return touchEnabled_; }
  virtual void setTouchMode(TouchMode mode);
  TouchMode getTouchMode() const { return touchMode_; }
  // Takes effect at once, also on a registered listener.
  virtual void setSwallowsTouches(bool swallow);
  bool isSwallowsTouches() const { return swallowsTouches_; }
  virtual void setKeyboardEnabled(bool enabled);
  bool isKeyboardEnabled() const { return keyboardListener_ != nullptr; }

  virtual bool onTouchBegan(Touch* touch, Event* event);
  virtual void onTouchMoved(Touch* touch, Event* event);
  virtual void onTouchEnded(Touch* touch, Event* event);
  virtual void onTouchCancelled(Touch* touch, Event* event);
  virtual void onTouchesBegan(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesMoved(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesEnded(const std::vector<Touch*>& touches, Event* event);
  virtual void onTouchesCancelled(const std::vector<Touch*>& touches, Event* event);
  virtual void onKeyPressed(EventKeyboard::KeyCode code, Event* event);
  virtual void onKeyReleased(EventKeyboard::KeyCode code, Event* event);

 protected:
  Layer();

 private:
  void registerTouchListener();
  void unregisterTouchListener();

  bool touchEnabled_ = false;
  TouchMode touchMode_ = TouchMode::ONE_BY_ONE;
  bool swallowsTouches_ = false;
  EventListener* touchListener_ = nullptr;     // retained
  EventListener* keyboardListener_ = nullptr;  // retained
};

}  // namespace engine
