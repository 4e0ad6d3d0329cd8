#pragma once
// The legion battle's attack-report list. So far what the replays use: a
// report's record asked for with 158 and, when it comes, played
// (LBPlaybackLayer). Added to the running scene by create (name
// "LBBattleReportLayer"). Main thread only.
#include "legionbattle/LegionBattleBaseLayer.h"

class LBBattleReportLayer : public LBPlaybackLayer {
 public:
  static LBBattleReportLayer* create();

 protected:
  friend struct engine::Creator;
  LBBattleReportLayer() = default;
};
