#pragma once
// The task screen.
//
// So far only its opening, which the home base's HUD uses: create() adds
// the screen to the running scene (name "CTaskLayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class CTaskLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static CTaskLayer* create();

 protected:
  friend struct engine::Creator;
  CTaskLayer() = default;
};
