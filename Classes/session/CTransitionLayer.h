#pragma once
// The transition between two screens: darkens the whole screen over 0.3 s,
// shows the logo strip with a progress bar, runs the callback that builds the
// next screen once the darkening is complete, and removes itself when the bar
// is full. The builder calls stopTrans() on it (found under tag 1028) when
// the new screen is ready, which speeds the bar up from 2 to 10 per 0.1-s
// step. Without stopTrans the bar fills in 5 s and the transition goes anyway.
//
// Added to the running scene by its own creation under tag 1028 with z-order
// 1045; swallows every touch while it exists. Main thread only.

#include <functional>

#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class LoadingBar;
}
}  // namespace engine

class CTransitionLayer : public engine::Layer {
 public:
  ~CTransitionLayer() override;

  // Builds the transition and adds it to the running scene; `callFunc` (may
  // be empty) runs once, when the darkening ends 0.3 s later.
  static CTransitionLayer* createWithCallback(const std::function<void()>& callFunc);
  virtual bool initWithCallback(const std::function<void()>& callFunc);

  // The next screen is ready.
  void stopTrans() { m_bStop = true; }
  bool isStopped() const { return m_bStop; }

  // The 0.1-s step of the bar.
  void update(float dt) override;
  // Runs the callback; called when the darkening ends.
  void scaleOver(engine::Node* node);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::LoadingBar* getBar() const { return m_pBar; }
  float getPercent() const { return m_fPercent; }

 protected:
  CTransitionLayer() = default;

 private:
  bool m_bStop = false;
  engine::ui::LoadingBar* m_pBar = nullptr;  // owned by the tree
  std::function<void()> m_callFunc;
  float m_fPercent = 0;  // the bar's value
  bool m_bRemoving = false;
};
