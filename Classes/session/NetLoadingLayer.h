#pragma once
// The wait overlay: an invisible layer above every screen while a reply is
// awaited.
//
// Every request sent from the main thread (but the heartbeat) names the
// command whose reply the player waits for (setWaitCmd); from then on the
// overlay swallows every touch, shows a spinner once the wait has lasted more
// than 0.5 s, and restarts the session (the main scene's restart) when no
// reply of that command has arrived after 30 s. One command is awaited at a
// time: a new request replaces it and restarts the clock. The dispatch pass
// reports every message that arrives (setCmdRecv).
//
// One overlay exists at a time, created on first use on the running scene at
// z-order LAYER_TAG_NET_LOADING_Z; a session restart removes it with the other
// layers and the next request makes a new one. Main thread only.

#include "engine/base/Size.h"
#include "engine/scene/Layer.h"

namespace engine {
class Event;
class Touch;
}  // namespace engine

class NetLoadingLayer : public engine::Layer {
 public:
  static constexpr int SPINNER_TAG = 999;
  // Number of the spinner in the animation table.
  static constexpr int kSpinnerAnimation = 60;

  // The overlay, created when there is none; null when it cannot be made
  // (no running scene).
  static NetLoadingLayer* getNetLoadingLayer();
  // The overlay if it exists, else null; never creates it. Inline: the
  // dispatch pass asks for every message.
  static NetLoadingLayer* existingNetLoadingLayer() { return s_layer; }
  static NetLoadingLayer* create();
  ~NetLoadingLayer() override;
  bool init() override;

  void setWaitCmd(int cmd);
  void setCmdRecv(int cmd);
  // Claims (and so swallows) the touch while a reply is awaited.
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // The 0.1-s tick.
  void playAni(float dt);

  int waitCmd() const { return waitCmd_; }
  float waitTime() const { return waitTime_; }

 protected:
  NetLoadingLayer() = default;

 private:
  // The one overlay: set by init, cleared by its destructor.
  static inline NetLoadingLayer* s_layer = nullptr;

  float spinnerScale_ = 1.0f;
  engine::Size visibleSize_;
  int waitCmd_ = 0;
  float waitTime_ = 0.0f;
  // Whether this wait has logged its spinner line; each new wait logs again.
  bool spinnerLogged_ = false;
};
