#pragma once
// The arena opponent pop-up: one opponent before the player challenges it,
// from "ui/JJCEnemyMsgLayer_1.ExportJson": name, legion, wins and the
// opponent's defending troops and bosses as a grid of icons (seven a row),
// with a challenge button ("battle") that sends the start of the attack (82)
// and closes. It places itself in the running scene (tag and z-order 1019,
// name "JJCEnemyMsgLayer"), where the troops-low dialog's fight-on finds it.
// It swallows every touch; a touch that ends outside its picture ("Image_8")
// closes it. Main thread only.
#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "widgets/PopupPanel.h"
#include "messages/msg.pb.h"

namespace engine {
namespace ui {
class Button;
class ImageView;
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class JJCEnemyMsgLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "JJCEnemyMsgLayer";
  static constexpr int kCellsPerRow = 7;
  // The grid draws at most this many rows: an opponent's kinds come from the
  // server, and every cell is a few nodes.
  static constexpr int kMaxRows = 20;

  // The pop-up, already in the running scene; null without a running scene
  // or without its layout.
  static JJCEnemyMsgLayer* createWithArenaInfo(const msg::arena_info& info);
  // The running scene's child named "JJCEnemyMsgLayer", or null.
  static JJCEnemyMsgLayer* getJJCEnemyMsgLayer();

  ~JJCEnemyMsgLayer() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  virtual bool initWithArenaInfo(const msg::arena_info& info);

  // Shows or hides the challenge button; either way the picture becomes
  // 1196 x 550 (the first-ranked player's look).
  void setChallageBtnVisible(bool visible);
  // Guide hook: the panel's child tagged `a`, or that child's child tagged
  // `b` when `b` is not 0.
  engine::Node* getUINode(int a, int b);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // The cells of an opponent: troops of one kind merged (the first keeps its
  // level), then one cell per boss.
  static std::vector<msg::troop_info> cellsOf(const msg::arena_info& info);

  const msg::arena_info& getArenaInfo() const { return m_info; }
  engine::ui::Widget* getPanel() const { return m_pPanel; }
  engine::ui::ImageView* getBackground() const { return m_pBg; }
  engine::ui::ListView* getTroopList() const { return m_pTroopList; }
  engine::ui::Button* getBattleButton() const { return m_pBattle; }

 protected:
  friend struct engine::Creator;
  JJCEnemyMsgLayer() = default;

  engine::ui::Layout* initMode(const std::vector<msg::troop_info>& cells, int row);
  engine::Node* troopsSpriteItem(const msg::troop_info& troop);

 private:
  void challenge();
  void close();

  engine::ui::ImageView* m_pBg = nullptr;         // "Image_8"
  engine::ui::Widget* m_pPanel = nullptr;         // the layout's root
  PopupPanel m_fit;  // the visible size and the panel's scales
  engine::ui::ListView* m_pTroopList = nullptr;   // "ListView_12"
  engine::ui::Button* m_pBattle = nullptr;        // "battle"
  msg::arena_info m_info;
  int m_nEnemyId = 0;
  bool m_bReported = false;  // callLayerOpen was raised
  bool m_bClosing = false;   // a challenge was sent or a close asked for
};
