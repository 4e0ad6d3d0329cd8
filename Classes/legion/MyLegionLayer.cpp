#include "legion/MyLegionLayer.h"

MyLegionLayer* MyLegionLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<MyLegionLayer>(
      [type](MyLegionLayer* layer) { return layer->initWithType(type); });
}
