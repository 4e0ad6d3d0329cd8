#pragma once
// The bugle (broadcast) pop-up. So far only its creation; the caller adds
// it to the running scene. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class BugleLayer : public engine::Layer {
 public:
  static BugleLayer* create() { return engine::createNode<BugleLayer>(); }

 protected:
  friend struct engine::Creator;
  BugleLayer() = default;
};
