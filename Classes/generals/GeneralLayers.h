#pragma once
// The general screens the building menu opens, so far the least of each: it
// places itself in the running scene under its name. Main thread only.
#include "buildings/BaseInfoLayer.h"

// The general search screen.
class GeneralSearchLayer : public engine::Layer {
 public:
  static GeneralSearchLayer* create();

 protected:
  friend struct engine::Creator;
  GeneralSearchLayer() = default;
};

// The general building's panel (10020).
class GeneralInfoLayer : public BaseInfoLayer {
 public:
  static GeneralInfoLayer* createWithType(int entityId, int view);
};
