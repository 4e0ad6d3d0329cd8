#pragma once
// The VIP screen. So far only its opening on a page, which the recharge jump
// of the shared error handler uses. Main thread only.

#include "engine/scene/Layer.h"

class VIPLayer : public engine::Layer {
 public:
  enum VIP_TYPE { TYPE_RECHARGE = 0, TYPE_PRIVILEGE = 1 };

  // Opens the screen on `type`'s page: added to the running scene (z-order
  // of pop-up screens, name "VIPLayer"). Null without a running scene.
  static VIPLayer* createWithType(VIP_TYPE type);
  VIP_TYPE getType() const { return m_eType; }

 protected:
  VIPLayer() = default;
  bool initWithType(VIP_TYPE type);

 private:
  VIP_TYPE m_eType = TYPE_RECHARGE;
};
