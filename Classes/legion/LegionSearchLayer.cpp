#include "legion/LegionSearchLayer.h"

LegionSearchLayer* LegionSearchLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionSearchLayer>(
      [type](LegionSearchLayer* layer) { return layer->initWithType(type); });
}
