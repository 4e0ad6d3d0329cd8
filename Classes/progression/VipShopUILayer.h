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
  // Opens the shop on its item list `list`.
  void showType(int list) { m_nShowType = list; }
  int getShowType() const { return m_nShowType; }

 protected:
  friend struct engine::Creator;
  VipShopUILayer() = default;

 private:
  int m_nShowType = 0;
};
