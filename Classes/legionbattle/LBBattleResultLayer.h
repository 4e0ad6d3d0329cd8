#pragma once
// The legion battle's standing and result window (kind TYPE_BATTLE_RESOULT).
// So far the least the entry screen uses: the hidden frame is created; the
// window's content comes with its own screen. Main thread only.
#include "legionbattle/LegionBattleBaseLayer.h"

class LBBattleResultLayer : public LegionBattleBaseLayer, public IMsgProcess {
 public:
  static LBBattleResultLayer* createWithType(LEGIONBATTLE_TYPE type);
  void initUIInfo() override {}
  void msgRecvCallbacks(int, void*, int) override {}

 protected:
  friend struct engine::Creator;
  LBBattleResultLayer() = default;
};
