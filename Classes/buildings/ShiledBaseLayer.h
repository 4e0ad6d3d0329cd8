#pragma once
// The shield purchase pop-up: three shield kinds for diamonds (command 25).
//
// The offers are purchasable exactly when the home base's remaining shield
// time plus its remaining purchase cool-down is 0; with no home base shown
// both count as 0. create() adds the pop-up to the running scene (z-order
// 1016, name "ShiledBaseLayer") and builds its content after the open
// animation (0.25 s, then 1/30 s); until then refreshRes() only records the
// state. The home base calls refreshRes() every second and after reply 25.
// A button acts when its touch ends; a touch ending outside the panel
// closes the pop-up. Main thread only.
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"

namespace engine {
class Label;
namespace ui {
class Layout;
}  // namespace ui
}  // namespace engine

class ShiledBaseLayer : public engine::Layer {
 public:
  // Diamond prices of the three kinds; also the tags of their pictures (the
  // buy buttons are tagged price + 1).
  static const unsigned item_cost[3];

  static ShiledBaseLayer* create();
  static ShiledBaseLayer* getShiledBaseLayer();
  // Sheet removed, sound 110.
  ~ShiledBaseLayer() override;
  bool init() override;

  void refreshRes();
  void runOpenAction();
  void initUserData();
  void createDiamondPart();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  // Sends 25 {type}.
  void buy(int kind);
  static bool purchasableNow();

  int getRefreshCount() const { return m_nRefreshes; }
  bool isPurchasable() const { return m_bPurchasable; }
  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::Label* getDiamondLabel() const { return m_pDiamondLabel; }

 protected:
  friend struct engine::Creator;
  ShiledBaseLayer() = default;

 private:
  engine::ui::Layout* m_pPanel = nullptr;
  engine::Label* m_pDiamondLabel = nullptr;
  bool m_bPurchasable = true;
  bool m_bOpened = false;
  int m_nRefreshes = 0;
};
