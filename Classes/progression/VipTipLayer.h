#pragma once
// The VIP advertisement pop-up that the scripts open (showVipTip): a dimmed
// screen with a panel of fixed texts and pictures and eight tips in two
// columns. Any ended touch closes it. Tag 1034 (LAYER_TAG_VIP_TIP), name
// "VipTipLayer"; it reports callLayerOpen(1034) when it opens and
// callLayerClose(1034) when it goes. Main thread only.
#include <string>

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "widgets/LayerTouch.h"

namespace engine {
class Sprite;
}

class VipTipLayer : public engine::Layer {
 public:
  // Null without a running scene.
  static VipTipLayer* create();
  ~VipTipLayer() override;

  bool init() override;
  // One tip: its picture at `position` with `anchor`, holding text `textId`.
  engine::Sprite* createTip(const engine::Vec2& anchor, const engine::Vec2& position, int textId);

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

 protected:
  friend struct engine::Creator;
  VipTipLayer() = default;

 private:
  float m_fScale = 1.f;
  bool m_bReported = false;
  bool m_bClosing = false;
  std::string m_sPlist;
  LayerTouch m_touch;
};
