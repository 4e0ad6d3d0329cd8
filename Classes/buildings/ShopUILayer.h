#pragma once
// The building shop.
//
// So far its opening: create() adds it to the running scene under tag 1016
// (LAYER_TAG_SHOP, name "ShopUILayer"); skipTask(kind) remembers the
// building kind a task asks for (there are no tabs to switch yet). Main
// thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class ShopUILayer : public engine::Layer {
 public:
  static ShopUILayer* create();
  void skipTask(int kind) { m_nSkipKind = kind; }
  int getSkipKind() const { return m_nSkipKind; }

 protected:
  friend struct engine::Creator;
  ShopUILayer() = default;

 private:
  int m_nSkipKind = 0;
};
