#pragma once
#include <functional>
// The medal screen.
//
// So far only its opening, which the home base's HUD uses: create() adds
// the screen to the running scene (name "CMedalLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class CMedalLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static CMedalLayer* create();
  // The medal screen after a rank change: shows the rank before, adds itself
  // to the running scene and runs `onClose` when it closes. Null without a
  // running scene.
  static CMedalLayer* createWithPreLv(int rank, const std::function<void()>& onClose);
  int getPreRank() const { return m_nPreRank; }
  // Removes the screen; the close callback runs once.
  void close();
  // Guide hook: the screen's child tagged `a`, or its child tagged `b`
  // (the screen's widgets are not built yet).
  engine::Node* getUINode(int a, int b);

 protected:
  friend struct engine::Creator;
  CMedalLayer() = default;

 private:
  int m_nPreRank = 0;
  std::function<void()> m_onClose;
};
