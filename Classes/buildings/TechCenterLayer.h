#pragma once
// The army technology panel.
//
// So far what the home base uses: create() adds it to the running scene
// (name "TechCenterLayer"), getTechCenterLayer() finds it and resfreshUI()
// redraws it after a troop upgrade (nothing is drawn yet; the redraws are
// counted). Main thread only.
#include "engine/base/Create.h"
#include "buildings/BaseInfoLayer.h"
#include "engine/scene/Layer.h"

class TechCenterLayer : public BaseInfoLayer {
 public:
  static TechCenterLayer* create();
  // The panel of a building (entity id) on a page.
  static TechCenterLayer* createWithType(int entityId, int view);
  static TechCenterLayer* getTechCenterLayer();
  virtual void resfreshUI() { ++m_nRefreshes; }
  int getRefreshCount() const { return m_nRefreshes; }

 protected:
  friend struct engine::Creator;
  TechCenterLayer() = default;

 private:
  int m_nRefreshes = 0;
};
