#include "legionbattle/LBBattleReportLayer.h"

LBBattleReportLayer* LBBattleReportLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBBattleReportLayer>(
      [type](LBBattleReportLayer* l) { return l->initWithType(type); });
}
