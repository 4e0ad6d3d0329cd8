#pragma once
// The campaign stage map: the stages as buttons on pictured pages, ten a
// page, paged by dragging; a stage's touch opens its pop-up (WipeOutLayer).
// It carries the star bar with the page rewards and the top bar with
// stamina, sweeps and resources.
//
// One class over three files:
//   PVELevelSelectLayer.cpp         opening, pages, stage buttons, paging,
//                                   the stage list reply (45), stars, touches
//   PVELevelSelectLayerRewards.cpp  the star bar and its reward boxes, the
//                                   claim reply (48)
//   PVELevelSelectLayerTopBar.cpp   the top bar, its refresh and touches, the
//                                   stamina purchase dialog
//
// Node names and tags the guide and the home base look for: page container
// p (0-based, tag p) in the map view, in it the page picture "pve_<p>" (tag
// p), in it the stage buttons "button_<id>" (tag id) with "name_lab" and the
// stars "star1".."star3".
//
// A receiver (IMsgProcess) of 45 and 48 while it lives (48 only while a
// claim of its own is out; another gets one line); added to the running
// scene by create() (tag and z-order 1020, name "PVELevelSelectLayer"), which
// sends the stage list request (45). init fails when the star bar's UIConfig
// items "star_bar_bg_sp" or "star_max_lab" are missing. Main thread only.
#include <string>

#include "base/BaseRequests.h"
#include "campaign/CampaignPageMap.h"
#include "engine/base/Create.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"

namespace engine {
class Label;
class ProgressTimer;
class Sprite;
namespace ui {
class Layout;
class ScrollView;
}  // namespace ui
}  // namespace engine

class PVELevelSelectLayer : public CampaignPageMap, public IMsgProcess {
 public:
  static constexpr int kStagesPerPage = 10;

  static PVELevelSelectLayer* create();
  // The running scene's child named "PVELevelSelectLayer", or null.
  static PVELevelSelectLayer* getPVELevelSelectLayer();

  // Script event 1020 closed, the sheet's frames dropped, sound 110.
  ~PVELevelSelectLayer() override;
  bool init() override;

  // 45 and 48; every other command is ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  // Turns the map to the page of stage `id` and returns its button; null
  // outside 1 to the stage count. Remembers `id` as the guide stage, which
  // keeps later stage lists from moving the map.
  engine::Node* getNodeByLevelID(int id);
  // Puts the stars of a stage on its button (no duplicates).
  void setStarNum(engine::Node* button, int stars);


  // A stage button's, reward box's or the close button's touch.
  void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;

  // ---- star bar and page rewards (PVELevelSelectLayerRewards.cpp) ----
  void updateRewardStage();
  int getCurrPageRewardsStatus() const;
  int getCurrPageTotalStars() const;
  int getCurrPageMaxStars() const;
  // True when box `stage` (1-based) is not claimed in `status`; a box above
  // 32 reads as claimed (no shift past the int).
  static bool isCanGetStageReward(int status, int stage);
  // Stores a page's new status; a page without an entry gets one.
  void setRewardsStatusByPage(int status, int page);

  // ---- top bar (PVELevelSelectLayerTopBar.cpp) ----
  // Refreshes every value of the bar; with `gain` the stamina-gain effect.
  void updateRes(bool gain);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
  void pressCallback(engine::Ref* sender) override;
  // The purchase dialog (texts 52, 69, 31) and its request (19).
  void showBuyStaminaDialog();
  void buyStamina();
  int getResRefreshCount() const { return m_nResRefreshes; }

  // ---- reading the screen (tests, benches) ----
  int getStageCount() const { return m_nMaxLevel; }
  int getGuideStage() const { return m_nGuideStage; }
  // The button of stage `id` where the stage list puts its stars, or null.
  engine::Node* stageButton(int id) const;

 protected:
  friend struct engine::Creator;
  PVELevelSelectLayer() = default;

 private:
  // The star bar follows the page.
  void pageTurned() override { updateRewardStage(); }
  void initPages();
  void addStageButtons(engine::Node* picture, int page);
  bool initStarBar();
  void initUIView();
  void onMissionList(const void* data, int len);
  void onStageRewards(const void* data, int len);
  void openStage(engine::Node* button, int id);
  void jumpToPage(int page);

  int m_nMaxLevel = 0;
  // the stage map's own labels of the top bar
  engine::Label* m_pStaminaLabel = nullptr;
  engine::Label* m_pSweepLabel = nullptr;
  int m_nGuideStage = 0;
  int m_nResRefreshes = 0;
  bool m_bReported = false;  // sheet loaded and script event raised
  baserequests::Awaited m_awaited{"PVELevelSelectLayer"};  // the box claims sent
};
