#pragma once
// The panel of the legion fortress (10013).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class LegionInfoLayer : public BaseInfoLayer {
 public:
  static LegionInfoLayer* createWithType(int entityId, int view);
  static LegionInfoLayer* getLegionInfoLayer();
  // Redraws the support troops from IPublicData::m_fortress_info; counted,
  // as the list is not drawn yet.
  virtual void refreshUI() { ++m_nRefreshes; }
  int getRefreshCount() const { return m_nRefreshes; }

 private:
  int m_nRefreshes = 0;
};
