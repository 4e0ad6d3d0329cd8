#pragma once
// The general building's panel (10020). So far the least of it: it opens on
// a building and a page under its own name in the running scene. Main
// thread only.
#include "buildings/BaseInfoLayer.h"

class GeneralInfoLayer : public BaseInfoLayer {
 public:
  static GeneralInfoLayer* createWithType(int entityId, int view);
};
