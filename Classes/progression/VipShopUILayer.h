#pragma once
// The VIP shop.
//
// So far only its opening, which the home base's HUD uses: create() adds
// the screen to the running scene (name "VipShopUILayer"). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class VipShopUILayer : public engine::Layer {
 public:
  // Null without a running scene.
  static VipShopUILayer* create();

 protected:
  friend struct engine::Creator;
  VipShopUILayer() = default;
};
