#include "war/AllPVPBattleReportLayer.h"

#include "widgets/LayerTag.h"

AllPVPBattleReportLayer* AllPVPBattleReportLayer::create() {
  return engine::createNode<AllPVPBattleReportLayer>();
}

bool AllPVPBattleReportLayer::init() {
  if (!initWithType(TYPE_BATTLE_RESOULT)) return false;
  setLocalZOrder(LAYER_TAG_SUBSCREEN_Z);
  runOpenAction();
  return true;
}
