#pragma once
// The stage pop-up of the campaign (attack or sweep a stage).
//
// So far what the home base uses: create() adds it to the running scene
// under tag 1009 (name "WipeOutLayer"), getWipeOutLayer() finds it and
// refershStamina() redraws its stamina (nothing is drawn yet; the redraws
// are counted). startPVP() (the stage attack) and buyStamina() (the
// stamina offer), the ways on from the home base's troops-low tip, come
// with the campaign screens. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class WipeOutLayer : public engine::Layer {
 public:
  static WipeOutLayer* create();
  static WipeOutLayer* getWipeOutLayer();
  virtual void refershStamina() { ++m_nStaminaRefreshes; }
  int getStaminaRefreshCount() const { return m_nStaminaRefreshes; }
  void startPVP() {}
  void buyStamina() {}

 protected:
  friend struct engine::Creator;
  WipeOutLayer() = default;

 private:
  int m_nStaminaRefreshes = 0;
};
