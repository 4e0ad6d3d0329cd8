#pragma once
// The legion battle's base-information screen. So far what the replays use:
// the record of an attack on the base asked for with 158 and, when it comes,
// played (LBPlaybackLayer). Added to the running scene by create (name
// "LBUserInfoLayer"). Main thread only.
#include "legionbattle/LegionBattleBaseLayer.h"

class LBUserInfoLayer : public LBPlaybackLayer {
 public:
  static LBUserInfoLayer* create();

 protected:
  friend struct engine::Creator;
  LBUserInfoLayer() = default;
};
