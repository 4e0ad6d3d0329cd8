#include "arena/JJCEnemyMsgLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

JJCEnemyMsgLayer* JJCEnemyMsgLayer::createWithArenaInfo(const msg::arena_info& info) {
  auto* layer = engine::createWith<JJCEnemyMsgLayer>([&](JJCEnemyMsgLayer* l) {
    l->m_info = info;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_JJC_ENEMY, LAYER_TAG_JJC_ENEMY, kName);
}

JJCEnemyMsgLayer* JJCEnemyMsgLayer::getJJCEnemyMsgLayer() {
  return ScreenOpener::findInRunningScene<JJCEnemyMsgLayer>(kName);
}
