#pragma once
// The legion battle's attack-report list (kind TYPE_BATTLE_REPORT). So far
// what the replays use: a report's record asked for with 158 and, when it
// comes, played (LBPlaybackLayer). Main thread only.
#include "legionbattle/LegionBattleBaseLayer.h"

class LBBattleReportLayer : public LBPlaybackLayer {
 public:
  static LBBattleReportLayer* createWithType(LEGIONBATTLE_TYPE type);
  static LBBattleReportLayer* create() { return createWithType(TYPE_BATTLE_REPORT); }

 protected:
  friend struct engine::Creator;
  LBBattleReportLayer() = default;
};
