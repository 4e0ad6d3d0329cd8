#pragma once
// The arena opponent pop-up. So far the least of it: it places itself in the
// running scene under its name, and the home base's troops-low tip finds it
// (getJJCEnemyMsgLayer) to go on with the attack. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class JJCEnemyMsgLayer : public engine::Layer {
 public:
  static JJCEnemyMsgLayer* create();
  // The running scene's opponent pop-up, or null.
  static JJCEnemyMsgLayer* getJJCEnemyMsgLayer();

 protected:
  friend struct engine::Creator;
  JJCEnemyMsgLayer() = default;
};
