#pragma once
// The daily draw offered after login, between the login notices and the
// attack notice. So far the pop-up itself: its background, panel, title and
// close button; the boxes and the draw request come with the draw screen.
//
// On the running scene at z-order 1028 under the name "CDailyLotteryLayer"
// (no tag); takes every touch. The close button "clost_btn", or a touch
// that ends outside the panel, removes it and hands over to the next login
// pop-up (CBaseLayer::showLoginThreeLayer(3)). Main thread.

#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class CDailyLotteryLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "CDailyLotteryLayer";

  // Builds the pop-up and adds it to the running scene; null without a
  // running scene or when the set-up fails.
  static CDailyLotteryLayer* create();
  bool init() override;

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  engine::ui::Layout* getPanel() const { return m_pPanel; }

 protected:
  CDailyLotteryLayer() = default;

 private:
  void close();

  engine::ui::Layout* m_pPanel = nullptr;  // owned by the tree
  bool m_bClosed = false;
};
