#pragma once
// The troop support pop-up over a legion mate's support request (a legion
// chat message of kind 5 carrying its progress, num_cur of num_max, in
// population). Ten cells, five by two, show the player's stored army: a
// troop without units leaves an empty cell node behind and the next troop
// takes its place; past the army the cells show empty slots. Each touch on
// a troop sends one unit of it (73); nothing changes on screen until the
// reply, which lowers the player's army and population, the cell's count
// left and raises its count sent and the request's progress by the
// population sent; only the answer to a touch of its own is taken (another,
// a stray or a second copy, gets one line). A push of the request (52, the
// same message id) sets the progress; after either, a troop whose one unit
// no longer fits, or that has none left, is greyed and disabled for good.
//
// Texts and places come from the UI table's layer "chat"; a missing panel,
// title, close button or troop node item refuses the pop-up, a missing
// cell item stops the grid where it is. Tag and z-order 1013, in the
// running scene from init; it swallows every touch, and one that ends
// outside the panel closes it, as does "clost_btn". A receiver of its own
// while it exists. Main thread only.
#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Size.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"

namespace engine {
namespace ui {
class Layout;
}  // namespace ui
}  // namespace engine

class CLegionSupportLayer : public engine::Layer, public IMsgProcess {
 public:
  static constexpr int kCells = 10;

  // Null when the pop-up cannot initialise (nothing is then shown).
  static CLegionSupportLayer* create();
  ~CLegionSupportLayer() override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // The request: its message id and its progress so far, in population.
  void initData(int messageId, int current, int maximum);
  // "layer_bg" with that anchor at that position.
  void setPos(const engine::Vec2& position, const engine::Vec2& anchor);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  void initTroops(engine::Node* node);
  static engine::Vec2 getNodePos(int cell, const engine::Size& size);
  // The population of `units` of a troop leaves the player's count; returns
  // the population of one unit (at the stored army's level, else level 1;
  // 1 when the troop table does not know it).
  int subPopulation(int troopId, int units);
  void updataSupportNum(int troopId, int units);
  void updataAllSupportBtnStatus();

  int getCurrent() const { return m_nCurNum; }
  int getMaximum() const { return m_nMaxNum; }
  int getMessageId() const { return m_nMsgId; }
  engine::ui::Layout* getPanel() const { return m_pBg; }
  engine::Node* getTroopsNode() const { return m_pTroops; }

 protected:
  friend struct engine::Creator;
  CLegionSupportLayer() = default;

 private:
  SheetUses m_sheets;  // given back when the screen goes
  void closeSelf();

  int m_nCurNum = 0;
  int m_nMaxNum = 0;
  int m_nMsgId = 0;
  engine::ui::Layout* m_pBg = nullptr;
  engine::Node* m_pTroops = nullptr;
  baserequests::Awaited m_awaited{"CLegionSupportLayer"};  // the units sent
};
