#pragma once
// The all-player war's battle records (name "TYPE_BATTLE_RESOULT", z-order
// 1024). Main thread only.
#include "engine/base/Create.h"
#include "legionbattle/LegionBattleBaseLayer.h"

class AllPVPBattleReportLayer : public LegionBattleBaseLayer {
 public:
  static AllPVPBattleReportLayer* create();
  bool init() override;
  void initUIInfo() override {}

 protected:
  friend struct engine::Creator;
  AllPVPBattleReportLayer() = default;
};
