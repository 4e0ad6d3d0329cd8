#include "buildings/TroopsProduceLayer.h"

#include "base/CBaseLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

TroopsProduceLayer* TroopsProduceLayer::CreateWithID(int entityId, int viewType) {
  return open<TroopsProduceLayer>(entityId, viewType, LAYER_TAG_TROOPS_PRODUCE,
                                  "TroopsProduceLayer");
}

TroopsProduceLayer* TroopsProduceLayer::getTroopsProduceLayer() {
  return dynamic_cast<TroopsProduceLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TROOPS_PRODUCE));
}

void TroopsProduceLayer::corpsProduceOver(int troopId, int lv, int barrackId) {
  m_vecProduced.push_back({troopId, lv, barrackId});
}

void TroopsProduceLayer::updateProduceList(int troopId) { m_vecListUpdates.push_back(troopId); }

void TroopsProduceLayer::updateTimeCd(float) { ++m_nTimeCds; }

void TroopsProduceLayer::removeAllSolider() {
  ++m_nClears;
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->accomplishTroopsProduce(m_nEntityID);
}
