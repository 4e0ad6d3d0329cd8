#pragma once
// The world-boss screen.
//
// So far its opening, which the battle-mode menu uses: create() adds the
// screen to the running scene (name "WorldBossLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class WorldBossLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static WorldBossLayer* create();

 protected:
  friend struct engine::Creator;
  WorldBossLayer() = default;
};
