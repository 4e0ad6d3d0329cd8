#pragma once
// The VIP advertisement pop-up.
//
// So far its opening: create() adds it to the running scene under tag 1034
// (LAYER_TAG_VIP_TIP, name "VipTipLayer"), reporting callLayerOpen(1034);
// its destructor reports callLayerClose(1034). Its content is not built yet.
// Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"

class VipTipLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static VipTipLayer* create();
  ~VipTipLayer() override;

 protected:
  friend struct engine::Creator;
  VipTipLayer() = default;

 private:
  bool m_bReported = false;
};
