#pragma once
// The stage pop-up of the campaign (attack or sweep a stage).
//
// So far what the home base uses: create() adds it to the running scene
// under tag 1009 (name "WipeOutLayer"), getWipeOutLayer() finds it and
// refershStamina() redraws its stamina (nothing is drawn yet; the redraws
// are counted); startPVP() and buyStamina(), the ways on from the home
// base's troops-low tip, are counted too. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class WipeOutLayer : public engine::Layer {
 public:
  static WipeOutLayer* create();
  static WipeOutLayer* getWipeOutLayer();
  virtual void refershStamina() { ++m_nStaminaRefreshes; }
  int getStaminaRefreshCount() const { return m_nStaminaRefreshes; }
  // Starts the stage attack.
  virtual void startPVP() { ++m_nStarts; }
  // Offers to buy stamina.
  virtual void buyStamina() { ++m_nStaminaOffers; }
  int getStartCount() const { return m_nStarts; }
  int getStaminaOfferCount() const { return m_nStaminaOffers; }

 protected:
  friend struct engine::Creator;
  WipeOutLayer() = default;

 private:
  int m_nStaminaRefreshes = 0;
  int m_nStarts = 0;
  int m_nStaminaOffers = 0;
};
