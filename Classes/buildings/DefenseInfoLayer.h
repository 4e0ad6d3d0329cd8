#pragma once
// The panel of the wall (30000) and the defence buildings (30001 to 30010).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class DefenseInfoLayer : public BaseInfoLayer {
 public:
  static DefenseInfoLayer* createWithType(int entityId, int view);
};
