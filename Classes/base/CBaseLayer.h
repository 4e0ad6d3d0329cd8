#pragma once
// The home base screen.
//
// So far: the login exchange that ends the first loading, the replies and
// login pop-ups that follow it, the new-player guide flag, the screen's
// lookup, its arena red dot and the building collection and capacities.
//
// Login: create() adds the screen to the running scene under tag 1000 and
// starts the login: with no uid yet it sends the login request (10, with the
// data-file check's result in `check`), otherwise the player information
// request (13). Its replies:
//   10  success: uid, session and registration time stored, nickname,
//       head and the daily-draw offer when present; heartbeat started,
//       player information (13) and the offline lists (50 chat, 55 battle
//       reports, 85 arena reports, 53 mail) asked for;
//       failure while the loading screen is up: the error shows above the
//       loading screen, which returns to the server choice;
//   13  success: the player model filled, all tasks (type 0), the
//       achievements and the activities asked for, the role reported to the
//       platform once per login, troop production information (17) asked for;
//   17  the base is placed (it has no buildings of its own yet), the
//       transition told the screen is ready.
// Each step reports its progress to the loading screen while it exists
// (60 -> 100).
//
// After login:
//   14  base information: the skill senders (which send nothing yet);
//   15  nickname: 1011 shows the server's text in a dialog, 1008 prompt 179,
//       other errors nothing; a suggestion (type 1) goes into the open
//       nickname dialog; an accepted name (type 0) is told to the platform,
//       stored, the dialog closed and the player information asked again;
//   62  task reward: resources applied; the reward pop-up when the reply's
//       id is the awaited one; the task list of the reply's type asked again
//       when its id is above 1;
//   66  achievement reward: the achievements asked again;
//   263 activity notices: the login notices pop-up, or, without notices
//       (or when the pop-up cannot be built), the next login pop-up 0.1 s
//       later; errors are ignored.
// It also shows the level-up pop-up on "levelUp" (and tells the platform),
// and ends the game on the back key once the loading screen is gone.
// Main thread only.

#include "engine/events/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "session/IMsgProcess.h"

namespace engine {
class EventListenerCustom;
}

class CBaseLayer : public engine::Layer, public IMsgProcess {
 public:
  // The home base's tag among the running scene's children.
  static constexpr int kTag = 1000;

  // Builds the screen, adds it to the running scene and starts its login.
  // Null when no scene runs or the initialisation fails.
  static CBaseLayer* create();

  // False at start; true once the new-player guide has ended.
  static bool m_bIsNewPlayerIsOver;
  // `on` is whether the guide runs: the flag becomes its opposite.
  static void setNewbieGuide(bool on);

  // The running scene's child with the tag 1000, or null.
  static CBaseLayer* getBaseLayer();

  ~CBaseLayer() override;
  bool init() override;
  // Shows the arena red dot exactly when IPublicData::m_haveNewArenaReport is
  // set (nothing to show while the dot is not built).
  void updateRedTips();
  // Redraws the player panel from the player model (the panel is not built
  // yet, so there is nothing to redraw).
  void initUserInfo() {}
  // The login pop-ups after the notices: kind 2 (notices closed) opens the
  // daily draw when the login offered it; otherwise kinds 2 and 3 (daily
  // draw closed) open the attack notice when the base was attacked while the
  // player was away. Other kinds do nothing.
  void showLoginThreeLayer(int kind);
  // Whether the last login reply offered the daily draw.
  bool getDailyDraw() const { return m_bDailyDraw; }
  void setDailyDraw(bool offered) { m_bDailyDraw = offered; }
  // The level of the first live headquarters (name id 10000) of the unit
  // manager; 0 when there is none.
  int getCastleLv();

  // Buildings' calls into the home base.
  // Adds a storage building's capacity to the player's store capacities; an
  // upgrade (`upgrade`, level 2 or more) adds only the difference to the
  // level below. Producers and kinds without a row add nothing.
  void alterRescuoreStore(int type, int level, bool upgrade);
  // Recounts the buildings the shop may still build (0 without a
  // headquarters). There is no shop badge to refresh yet.
  void getShopCanBuildNum();
  int getShopCanBuildCount() const { return m_nShopCanBuildNum; }
  // The troop kinds a production building unlocks: no unlock list is kept
  // yet, so there is nothing to refresh.
  void alterTroopsUnlocked(int /*entityId*/, int /*lv*/) {}
  // Touch handler of a building's collect tip: an ended touch collects the
  // building named by the sender's user data (an entity id).
  void touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Press callback of the build buttons of a planned building; the building
  // selection that confirms or cancels is not built yet.
  void selectItemEvent(engine::Ref* /*sender*/) {}

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

 protected:
  CBaseLayer() = default;

  engine::Node* m_pArenaRedTip = nullptr;  // the arena red dot, owned by the tree

 private:
  void startLogin();
  void onLoginReply(const void* data, int len);
  void onUserInfoReply(const void* data, int len);
  void onTroopInfoReply(const void* data, int len);
  void onBaseInfoReply(const void* data, int len);
  void onNicknameReply(const void* data, int len);
  void onTaskRewardReply(const void* data, int len);
  void onAchievementRewardReply(const void* data, int len);
  void onActivityNoticeReply(const void* data, int len);
  // The next login pop-up (kind 2) 0.1 s later, outside the dispatch pass.
  void showLoginThreeLayerLater();
  void onLevelUp(int oldLevel);
  // Progress report to the loading screen, when it exists.
  static void reportProgress(float amount);

  bool m_bRoleReported = false;  // doSdkLoginRole ran for this login
  bool m_bPlaced = false;        // the base stands
  bool m_bDailyDraw = false;     // the login reply offered the daily draw
  int m_nRegTime = 0;            // registration time from the login reply
  engine::EventListenerCustom* m_pLevelUpListener = nullptr;
  int m_nShopCanBuildNum = 0;
};
