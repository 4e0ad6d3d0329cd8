#pragma once
// The VIP buff screen.
//
// So far only its opening, which the home base's HUD uses: create() adds
// the screen to the running scene (name "VipBufferLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class VipBufferLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static VipBufferLayer* create();

 protected:
  friend struct engine::Creator;
  VipBufferLayer() = default;
};
