#include "progression/VipTipLayer.h"

#include "widgets/LayerTag.h"
#include "widgets/LuaFunc.h"
#include "widgets/ScreenOpener.h"

VipTipLayer* VipTipLayer::create() {
  VipTipLayer* layer = ScreenOpener::addToRunningScene(
      engine::createNode<VipTipLayer>(), LAYER_TAG_POPUP_Z, LAYER_TAG_VIP_TIP, "VipTipLayer");
  if (layer != nullptr) {
    layer->m_bReported = true;
    LuaFunc::callLayerOpen(LAYER_TAG_VIP_TIP);
  }
  return layer;
}

// Only a pop-up that was opened reports its closing.
VipTipLayer::~VipTipLayer() {
  if (m_bReported) LuaFunc::callLayerClose(LAYER_TAG_VIP_TIP);
}
