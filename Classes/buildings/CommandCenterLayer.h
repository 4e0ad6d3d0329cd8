#pragma once
// The panel of the headquarters (10000).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class CommandCenterLayer : public BaseInfoLayer {
 public:
  static CommandCenterLayer* createWithType(int entityId, int view);
};
