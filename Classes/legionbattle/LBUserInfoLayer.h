#pragma once
// The legion battle's base information (kind TYPE_BATTLEINFO), opened by the
// camp when a base is tapped; the camp sends the 142. On the first good 142
// the hidden frame unfolds and shows, by phase and by whose base it is,
// either the base's battle record (attacks, best attack with its replay,
// for an enemy base the reward) or its support garrison (troops with a fill
// bar). From here the player visits, attacks or supports the base, takes
// back own stationed troops (154) and replays the best attack (158).
// Main thread only.
#include <google/protobuf/repeated_field.h>

#include "legionbattle/LegionBattleBaseLayer.h"

namespace engine {
namespace ui {
class ListView;
class LoadingBar;
}  // namespace ui
}  // namespace engine

class LBUserInfoLayer : public LBPlaybackLayer {
 public:
  using Troops = google::protobuf::RepeatedPtrField<msg::troop_info>;
  // `targetUid`: the owner of the base the 142 was asked for; only that
  // base's reply opens the screen (a late one for another base is dropped).
  static LBUserInfoLayer* createWithType(LEGIONBATTLE_TYPE type, int targetUid);
  static LBUserInfoLayer* create(int targetUid = 0) { return createWithType(TYPE_BATTLEINFO, targetUid); }

  void initUIInfo() override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void createBattleDetailView();
  void createSupportView();
  void createSupportList();
  void createRewardRes();
  engine::ui::Button* createBtn(const std::string& picture, const std::string& title,
                                const std::string& name);
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Population units the troops take (saturating; a kind the table lacks
  // takes none).
  static int getTroopsSpace(const Troops& troops);
  // One troop of `kind` at `lv`: the troop table's population, 0 or more.
  static int troopPopulation(int kind, int lv);
  // The attack's troop fill: the whole percent of current over capacity; 0
  // when the capacity is 0 or less.
  static int troopFill(int current, int capacity);
  void updateSupportNum();
  void setBarPersent(float percent);
  void callFuncGoOnBattle();

  const msg::get_rb_base_info_reply& getBaseInfo() const { return m_baseInfo; }
  int getState() const { return m_nState; }
  engine::ui::ListView* getSupportList() const { return m_pSupportList; }
  engine::ui::LoadingBar* getSupportBar() const { return m_pSupportBar; }
  engine::Node* getRewardPanel() const { return m_pRewardPanel; }

 protected:
  friend struct engine::Creator;
  LBUserInfoLayer() = default;

 private:
  engine::Node* m_pRewardPanel = nullptr;
  engine::ui::ListView* m_pSupportList = nullptr;
  int m_nState = 0;
  int m_nTargetUid = 0;  // the base this screen was opened for
  msg::get_rb_base_info_reply m_baseInfo;
  bool m_bOwnLegion = false;
  engine::ui::LoadingBar* m_pSupportBar = nullptr;
  engine::ui::Text* m_pSupportCount = nullptr;  // "support_lab" beside the bar
  bool m_bBuilt = false;
  bool m_bLeaving = false;  // an attack or the support pop-up took over
};
