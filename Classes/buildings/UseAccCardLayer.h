#pragma once
// The acceleration-card pop-up for one building: one item per card kind the
// player holds (IPublicData::m_accCards, a count of 0 included), a use button
// per kind (command 205 {type, building id}) and a button to the diamond
// shop.
//
// A receiver (IMsgProcess) of 205 while it lives; the home base applies the
// reply to the player model first, then a success here shows prompt 240 and
// rebuilds the list from the new counts. create() adds the pop-up to the
// running scene (z-order 1025, name "UseAccCardLayer"); it stays open after a
// use. Closed by "clost_btn", a touch ending outside the panel, or the shop
// button; leaving the scene without a card used and without the shop shows
// prompt 242, once. Buttons act when their touch ends. Main thread only.
#include "base/BaseRequests.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"

namespace engine {
namespace ui {
class Layout;
class ListView;
}  // namespace ui
}  // namespace engine

class CNodeButton;

class UseAccCardLayer : public engine::Layer, public IMsgProcess {
 public:
  static UseAccCardLayer* create();
  bool init() override;
  void onExit() override;

  void setBuildingID(int entityId) { m_nEntityID = entityId; }
  int getBuildingID() const { return m_nEntityID; }

  void showChoosableBox();
  engine::ui::Layout* getCardItem(int type, int num);
  CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor, const engine::Vec2& position);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;

  bool isUsed() const { return m_bUsed; }
  engine::ui::Layout* getPanel() const { return m_pPanel; }
  engine::ui::ListView* getList() const { return m_pList; }

 protected:
  friend struct engine::Creator;
  UseAccCardLayer() = default;

 private:
  SheetUses m_sheets;  // given back when the pop-up goes
  baserequests::Awaited m_awaited{"UseAccCardLayer"};  // the uses sent
  void closeSelf();

  engine::ui::Layout* m_pPanel = nullptr;
  int m_nEntityID = 0;
  bool m_bUsed = false;
  engine::ui::ListView* m_pList = nullptr;
  bool m_bClosedPromptDone = false;
};
