#pragma once
// The panel of the resource buildings (10001 to 10004).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class ResInfoLayer : public BaseInfoLayer {
 public:
  static ResInfoLayer* createWithId(int entityId, int view);
};
