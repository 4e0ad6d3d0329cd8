#pragma once
// The all-player war's battle records: the legion battle's report frame,
// tabs and rows (LBBattleReportLayer's shared builders) fed with the war's
// records, named "TYPE_BATTLE_RESOULT" at z-order 1024, without a dimming
// layer and without play buttons. It asks nothing: every rebuild (the first
// and each tab press) reads the records the war's entry screen keeps
// (AllPVPIntroLayer::getBattleReport) as they are at that moment, in their
// order; without an entry screen the list is empty and shows text 728.
// Main thread only.
#include "engine/base/Create.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "messages/msg.pb.h"

namespace engine {
class Scale9Sprite;
namespace ui {
class ListView;
}  // namespace ui
}  // namespace engine

class AllPVPBattleReportLayer : public LegionBattleBaseLayer {
 public:
  enum REPROT_STATE { STATE_ALL = 0, STATE_MY = 1, STATE_ENEMY = 2 };

  static AllPVPBattleReportLayer* create();
  bool init() override;
  void initUIInfo() override;
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void switchState(REPROT_STATE state);
  void createListView();
  void createReportList();
  engine::ui::Layout* initMode(const msg::get_allpvp_info_reply_allpvp_info& record);

  REPROT_STATE getState() const { return m_nState; }
  engine::ui::ListView* getList() const { return m_pList; }
  engine::Scale9Sprite* getReportArea() const { return m_pReportArea; }

 protected:
  friend struct engine::Creator;
  AllPVPBattleReportLayer() = default;

 private:
  engine::Scale9Sprite* m_pReportArea = nullptr;
  engine::ui::ListView* m_pList = nullptr;
  LBBattleReportLayer::Tabs m_tabs;
  REPROT_STATE m_nState = STATE_ALL;
};
