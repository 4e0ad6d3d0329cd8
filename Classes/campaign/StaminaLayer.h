#pragma once
// The stamina pop-up shown while the player panel is pressed.
//
// So far only its opening, which the home base's HUD uses: create() adds
// the screen to the running scene (name "StaminaLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class StaminaLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static StaminaLayer* create();

 protected:
  friend struct engine::Creator;
  StaminaLayer() = default;
};
