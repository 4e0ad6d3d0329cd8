#include "progression/CMilitaryRankLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

namespace {
const char* const kName = "CMilitaryRankLayer";
}

CMilitaryRankLayer* CMilitaryRankLayer::createWithRankInfos(const msg::get_rank_list_reply& list) {
  auto* layer = engine::createWith<CMilitaryRankLayer>([&list](CMilitaryRankLayer* l) {
    l->m_rankInfos = list;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_SCREEN_Z, -1, kName);
}

CMilitaryRankLayer* CMilitaryRankLayer::getMilitaryRankLayer() {
  return ScreenOpener::findInRunningScene<CMilitaryRankLayer>(kName);
}
