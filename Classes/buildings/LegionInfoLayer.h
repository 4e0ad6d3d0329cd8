#pragma once
// The panel of the legion fortress (10013).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class LegionInfoLayer : public BaseInfoLayer {
 public:
  static LegionInfoLayer* createWithType(int entityId, int view);
  static LegionInfoLayer* getLegionInfoLayer();
};
