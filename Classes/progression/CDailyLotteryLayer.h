#pragma once
// The daily draw offered after login, between the login notices and the
// attack notice: five closed boxes; a pick sends 264 once and every box
// stops taking touches; the server decides the prize. When the reply comes
// the prize enters the player model at once (closing later loses nothing
// the server granted), the picked box turns about its vertical axis for
// 0.6 s, then opens and the reward pop-up (animation 79, no level check)
// lists the prize. An error reply is reported and the boxes stay off.
//
// On the running scene at z-order 1028 under the name "CDailyLotteryLayer"
// (no tag); takes every touch. The close button "clost_btn", or a touch
// that ends outside the panel, removes it and hands over to the next login
// pop-up (CBaseLayer::showLoginThreeLayer(3)) once. Main thread.

#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"

namespace engine {
namespace ui {
class Layout;
}
}  // namespace engine

class CDailyLotteryLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr const char* kName = "CDailyLotteryLayer";
  static constexpr int kBoxes = 5;
  static constexpr float kTurnSeconds = 0.6f;

  // Builds the pop-up and adds it to the running scene; null without a
  // running scene or when the set-up fails.
  static CDailyLotteryLayer* create();
  bool init() override;

  // The five boxes "btn_1" to "btn_5" (tags 1 to 5) in a row on the panel.
  void showChoosableBox();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  // Handles 264; every other command is ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // The turn's end: the picked box shows open and the pop-up lists `reward`.
  void onActionEnd(engine::Node* box, const msg::resource_info& reward);

  engine::ui::Layout* getPanel() const { return m_pPanel; }
  int getPickIndex() const { return m_nPickIndex; }

 protected:
  friend struct engine::Creator;
  CDailyLotteryLayer() = default;
  ~CDailyLotteryLayer() override;

 private:
  void close();

  engine::ui::Layout* m_pPanel = nullptr;  // owned by the tree
  int m_nPickIndex = 0;
  bool m_bPicked = false;    // 264 was sent
  bool m_bAnswered = false;  // its reply was taken
  bool m_bClosed = false;
  LayerTouch m_touch;
};
