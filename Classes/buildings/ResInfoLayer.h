#pragma once
// The panel of the resource buildings: the producers 10001 (steel) and 10003
// (gold) show their rate and what they gathered against their capacity, the
// stores 10002 (steel) and 10004 (gold) their stock against their capacity;
// the upgrade page compares the level's values with the next level's (with
// itself at the top level). No tag. Main thread only.
#include "buildings/BaseInfoLayer.h"

class ResInfoLayer : public BaseInfoLayer {
 public:
  static ResInfoLayer* createWithId(int entityId, int view);
  bool initWithId(int entityId, VIEW_TYPE view) { return initWithType(entityId, view); }

  void initInfoData() override;
  void createMSGLayer() override;
  void createLevelUpLayer() override;

 protected:
  friend struct engine::Creator;
  ResInfoLayer() = default;
};
