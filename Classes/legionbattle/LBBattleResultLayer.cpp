#include "legionbattle/LBBattleResultLayer.h"

LBBattleResultLayer* LBBattleResultLayer::createWithType(LEGIONBATTLE_TYPE type) {
  return engine::createWith<LBBattleResultLayer>(
      [type](LBBattleResultLayer* l) { return l->initWithType(type); });
}
