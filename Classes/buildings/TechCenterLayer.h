#pragma once
// The army technology panel.
//
// So far what the home base uses: create() adds it to the running scene
// (name "TechCenterLayer"), getTechCenterLayer() finds it and resfreshUI()
// redraws it after a troop upgrade (nothing is drawn yet; the redraws are
// counted). Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class TechCenterLayer : public engine::Layer {
 public:
  static TechCenterLayer* create();
  static TechCenterLayer* getTechCenterLayer();
  virtual void resfreshUI() { ++m_nRefreshes; }
  int getRefreshCount() const { return m_nRefreshes; }

 protected:
  friend struct engine::Creator;
  TechCenterLayer() = default;

 private:
  int m_nRefreshes = 0;
};
