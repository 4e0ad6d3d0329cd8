#include "legion/LegionSearchLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/ScreenOpener.h"

LegionSearchLayer* LegionSearchLayer::createWithType(int type) {
  auto* layer = engine::createWith<LegionSearchLayer>([&](LegionSearchLayer* l) {
    l->m_nType = type;
    return l->init();
  });
  return ScreenOpener::addToRunningScene(layer, LAYER_TAG_LEGION_Z, LAYER_TAG_LEGION_Z,
                                         "legionsearch");
}
