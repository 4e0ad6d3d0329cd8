#pragma once
// The legion list and search, for a player without a legion: legions page
// by page (71 with the paging type and the last listed legion), a keyword
// search, two listings toggled by "alllegion_btn", a join application per
// row (51, kind 6) and the founding screen ("create_btn").
//
// One page request at a time: a pull past the list's end while one is
// scheduled or unanswered does nothing; its reply (a failed one too) or a
// search or listing press ends the wait. A legion already listed is not
// appended again. The application in flight is remembered by its legion,
// so hadApply marks that row, and nothing once the row is gone. Removes
// the legion sheet's frames when it goes. Main thread only.
#include <string>

#include "legion/LegionBaseLayer.h"
#include "messages/msg.pb.h"

class CInputText;

class LegionSearchLayer : public LegionBaseLayer {
 public:
  // Apply-button states, its user data.
  enum APPLY_STATE { APPLY_UNMET = -1, APPLY_OPEN = 0, APPLY_SENT = 1 };
  // Pulled more than this many points past its end, the list asks for the
  // next page.
  static constexpr float kPullDistance = 50;

  // The screen, already in the running scene; null when it cannot
  // initialise.
  static LegionSearchLayer* createWithType(LEGION_TYPE type);
  ~LegionSearchLayer() override;

  void initUseData() override;
  void refreshUI() override;
  // The player's join application went out.
  virtual void hadApply();
  // The home base's word that the last search reply failed.
  void searchFailed() { m_bAwaitingPage = false; }

  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void listviewMoveEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void sendMsg(float dt);
  int getLastLegionId() const;
  engine::ui::Widget* initCustomMode(const msg::search_legion_reply_legion_info& row);

  int getPagingType() const { return m_nPagingType; }
  bool isAwaitingPage() const { return m_bAwaitingPage; }
  CInputText* getInput() const { return m_pInput; }
  engine::ui::ListView* getListView() const { return m_pListView; }

 protected:
  friend struct engine::Creator;
  LegionSearchLayer() = default;

 private:
  void request(int type, int lastLegionId);
  void clearRows();
  void markApplied(engine::Node* row, engine::Node* button);

  CInputText* m_pInput = nullptr;
  int m_nPagingType = 1;
  int m_nApplyLegion = 0;  // the legion of the application in flight, 0: none
  bool m_bAwaitingPage = false;
  engine::ui::Button* m_pListBtn = nullptr;
};
