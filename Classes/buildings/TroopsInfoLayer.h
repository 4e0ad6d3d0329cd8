#pragma once
// The panel of the troop buildings (10008, 10009, 10012; 10015 to 10019 on the
// information page).
// So far the least of it: it opens on a building and a page under its own
// name in the running scene. Main thread only.
#include "buildings/BaseInfoLayer.h"

class TroopsInfoLayer : public BaseInfoLayer {
 public:
  static TroopsInfoLayer* createWithID(int entityId, int view);
};
