#pragma once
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

 protected:
  friend struct engine::Creator;
  CMedalLayer() = default;
};
