#include "legionbattle/LBBattleReportLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

LBBattleReportLayer* LBBattleReportLayer::create() {
  return ScreenOpener::addToRunningScene(engine::createNode<LBBattleReportLayer>(),
                                         LAYER_TAG_SCREEN_Z, -1, "LBBattleReportLayer");
}
