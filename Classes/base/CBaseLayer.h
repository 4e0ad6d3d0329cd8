#pragma once
// The home base: the player's base map with its buildings, the HUD over it,
// the one-second timers, the task strip, and the main receiver of the
// session's replies. At most one exists: the running scene's child with tag
// 1000, reached through getBaseLayer().
//
// Its member functions live in several files, one concern each:
//   CBaseLayer.cpp           creation, the loading of the buildings, store
//                            capacities, the shop count, level-up, the
//                            reply switch and the login chain
//   CBaseLayerHud.cpp        the HUD: its elements, refresh, button list
//   CBaseLayerButtons.cpp    what the HUD buttons do, the two purchases
//   CBaseLayerTimers.cpp     the one-second stamina/shield and repair ticks
//   CBaseLayerTaskStrip.cpp  the task strip and its jumps
//
// Start-up: create() builds the screen, tags it 1000 and adds it to the
// running scene; its HUD is built hidden and the first request goes out:
// the login (10, `check` from the data-file check) while no uid is known,
// else the player information (13). The login reply asks for 13; the
// player-information reply makes the base map "base@%d.tmx" of the
// player's map index when there is none and asks for the base (14) while
// the unit manager holds none of the player's units; the base reply starts
// the building loading: one building per frame, one loading-bar step each,
// a boss-information request (90) per boss building of level 1 or more;
// the last one ends the loading, schedules the music 2 s later and turns
// on the map's touch listeners.
//
// Main thread only: everything runs from the frame loop and the session's
// once-per-frame dispatch.

#include <string>
#include <vector>

#include "engine/base/Create.h"
#include "engine/events/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"

namespace engine {
class EventCustom;
class EventListenerCustom;
class Label;
class ProgressTimer;
class Sprite;
namespace ui {
class Layout;
class LoadingBar;
class Text;
}  // namespace ui
}  // namespace engine

class CBuildingUnit;

class CBaseLayer : public engine::Layer, public IMsgProcess {
 public:
  // The home base's tag among the running scene's children.
  static constexpr int kTag = 1000;

  // One entry of the troops panel (troop kinds up to 100000, skills above).
  struct TROOP_ITEM {
    int id = 0;
    int value1 = 0;
    int value2 = 0;
    int count = 0;
    engine::Node* item = nullptr;
  };
  // One boss entry of the troops panel.
  struct BOSS_ITEM {
    int id = 0;
    int lv = 0;
    engine::Node* item = nullptr;
  };

  // Builds the screen (it adds itself to the running scene under tag 1000)
  // and sends the first request. Null when the layer cannot be initialised.
  static CBaseLayer* create();

  // False at start; true once the new-player guide has ended.
  static bool m_bIsNewPlayerIsOver;
  // `on` is whether the guide runs: the flag becomes its opposite.
  static void setNewbieGuide(bool on);

  // The running scene's child with the tag 1000, or null.
  static CBaseLayer* getBaseLayer();

  ~CBaseLayer() override;
  bool init() override;
  void onExit() override;

  // --- the screen and its loading (CBaseLayer.cpp) ---
  // On the "levelUp" event (user data: the previous level): the pop-up, the
  // HUD refresh, the level-26 opening script, the platform report.
  void levelUp(engine::EventCustom* event);
  // Starts placing the buildings of m_baseInfo, one per frame.
  void updateInitBuildings();
  // Places the first building left in m_baseInfo; the last one ends the
  // loading. Scheduled every frame by updateInitBuildings.
  void initBuidlings(float dt);
  // Adds a storage building's capacity to the player's store capacities; an
  // upgrade (`upgrade`, level 2 or more) adds only the difference to the
  // level below. Producers and kinds without a row add nothing.
  void alterRescuoreStore(int type, int level, bool upgrade);
  // The level of the first live headquarters (name id 10000); 0 when none.
  int getCastleLv();
  // Recounts the buildings the shop may still build (0 without a
  // headquarters) and refreshes the shop badge.
  void getShopCanBuildNum();
  int getShopCanBuildCount() const { return m_nShopCanBuildNum; }
  // The shop badge: hidden at 0 or below, "99+" above 99, else the number.
  void updateShopNum();
  // Plays the base music (sound 20). Scheduled once, 2 s after the loading.
  void updatePlayMusic(float dt);
  // Order of the acceleration cards: ascending type.
  static bool compareCard(const msg::acc_card& a, const msg::acc_card& b);

  // --- HUD (CBaseLayerHud.cpp) ---
  // Builds the HUD (hidden groups, visible resource panels), fills the task
  // strip, sends the first request and starts the one-second timers.
  void initLayer();
  // The eight buttons of the right-hand list, hidden, in list order.
  void initButtonList();
  // Redraws the HUD from the player model.
  void initUserInfo();
  // Lays the visible list buttons out in rows of four from the right edge.
  void updateButtonList();
  // Shows the arena badge exactly when IPublicData::m_haveNewArenaReport is set.
  void updateRedTips();
  // Shows or hides a HUD group by tag (0 all; 13 the chat panel; 14 the
  // resource panels), then lays the button list out again.
  void showUI(int group, bool visible);
  // Whether the HUD group with that tag (1-11, 101-107) is visible.
  bool isUIShow(int group);
  // Shows or hides the gold, steel and diamond panels.
  void setUserResVisible(bool visible);
  engine::ui::Layout* getUILayout() const { return m_pUILayout; }

  // --- HUD buttons (CBaseLayerButtons.cpp) ---
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Press callback of "btn_add_diamond" and of a planned building's build
  // buttons.
  void selectItemEvent(engine::Ref* sender);
  void buyWorker();
  void buyStamina();
  // Remembers which transfer screen the price reply opens and asks for the
  // prices (220).
  void getResTransInfo(int kind);
  int getResTransType() const { return m_nResTransType; }
  int getStaminaCost() const { return m_nStaminaCost; }

  // --- one-second timers (CBaseLayerTimers.cpp) ---
  void updateStaminaCd(float dt);
  void updateBossInfo(float dt);

  // --- task strip (CBaseLayerTaskStrip.cpp) ---
  void taskShow();
  void taskSkip(int kind, int id);

  // --- the rest of the home base, as far as it is built ---
  // The login pop-ups after the notices: kind 2 (notices closed) opens the
  // daily draw when the login offered it; otherwise kinds 2 and 3 (daily
  // draw closed) open the attack notice when the base was attacked while the
  // player was away. Other kinds do nothing.
  void showLoginThreeLayer(int kind);
  bool getDailyDraw() const { return m_bDailyDraw; }
  void setDailyDraw(bool offered) { m_bDailyDraw = offered; }
  // The troop kinds a production building unlocks: no unlock list is kept
  // yet, so there is nothing to refresh.
  void alterTroopsUnlocked(int /*entityId*/, int /*lv*/) {}
  // Touch handler of a building's collect tip: an ended touch collects the
  // building named by the sender's user data (an entity id).
  void touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Centres the map on a building of that kind in status 0; false when the
  // player has none (the map touch code that centres comes later).
  bool isFindBuilding(int kind);
  void choseNeedBuildForUpgrade(int kind, int level);
  void skipDrillSoldier();
  void skipCollectResource(int condition);
  void openBuildingUI(int kind);
  // Whether the troops-low warning was shown instead of going on.
  bool IsShowSoldierNoEnoughTip(const std::string& caller, bool flag, int a, int b, void* data);

  // Map touches (registered when the buildings are loaded).
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  bool areMapTouchesOn() const { return m_bMapTouchesOn; }

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

  bool isBuildCreating() const { return m_bBuildCreating; }

  // --- script bridge and guide hooks (CBaseLayerScript.cpp) ---
  // Confirms a planned building: sends 30 (kind, tile, entity id as the
  // local id) and ends the placement.
  void buildStart(CBuildingUnit* building);
  // From now on the screen ignores every touch.
  void disableTouch();
  bool isTouchDisabled() const { return m_bTouchDisabled; }
  // Removes the troops panels (tags 15 left, 18 right) and their entries;
  // with `show` builds two empty ones.
  void showTroopLayer(bool show);
  // Entry "dwzs_tb_%d.png" of a troop kind (and its sprite sheet);
  // "jn_xtu_%d.png" of a skill. Ids up to 100000 go left, others right.
  // Nothing while the panels are not shown.
  void addTroopLayerArmy(int id, int lv, int count);
  void addTroopLayerSkill(int id, int lv, int count);
  // One entry button named `frame`; `type` 0 troop, 1 skill.
  void addTroopItem(const std::string& frame, int type, int id, int lv, int count);
  // Count of the first entry with that id (left first); 0 when none.
  int getTroopNum(int id);
  // The tutorial hand on a HUD item (15/18 a troops-panel entry by id, 16 the
  // player's first living building of name id `child` on the map, other tags
  // the HUD child or its child `child`); with `flag` clear only a hand
  // (tag 999) at the HUD child's centre, without touch filtering.
  void showGuide(int tag, int child, int step, bool flag);
  // Animation `id` at a map point on the tile map (draw order 2000); its end
  // raises callAniEnd(id) and removes it.
  void playAni(int id, const engine::Vec2& mapPoint);
  bool callbackAniEnd(int id, const std::string& movement);
  // The base car has arrived: removes it (only it: the map hand carries tag
  // 999 too) and raises callAniEnd(0).
  void callbackBasecarEnd(engine::Node* car);

  // --- leaving the base for a battle (CBaseLayerBattle.cpp) ---
  // Reply 40, the opponent picked for a raid or revenge: the start record is
  // kept and the base leaves for the battle 0.1 s later.
  void onPickReply(const void* data, int len);
  // Removes the screens of the scene (chat and transition stay) and opens
  // the battle screen behind a transition.
  void delayRemove(float dt);
  // Seconds of shield left.
  int getSheildCD() const { return m_nSheildCD; }

 protected:
  friend struct engine::Creator;
  CBaseLayer() = default;

  // Fields in the order of the screen's data model.
  CBuildingUnit* m_pTouchUnit = nullptr;
  std::vector<CBuildingUnit*> m_vecSelectUnits;
  std::vector<engine::Vec2> m_vecTouchTiles;
  std::vector<engine::Node*> m_vecButtonList;
  bool m_bBuildCreating = false;
  // HUD nodes the refresh writes; they belong to the HUD tree.
  engine::ProgressTimer* m_pExpBar = nullptr;
  engine::ui::Text* m_pExpText = nullptr;
  engine::Label* m_pWorkerLabel = nullptr;
  engine::Label* m_pLevelLabel = nullptr;
  engine::Label* m_pVipLabel = nullptr;
  engine::Label* m_pVipBuffLabel = nullptr;
  engine::Label* m_pShieldLabel = nullptr;
  engine::Label* m_pShieldTimeLabel = nullptr;
  engine::Label* m_pStaminaLabel = nullptr;
  engine::Label* m_pNameLabel = nullptr;
  engine::ui::LoadingBar* m_pGoldBar = nullptr;
  engine::ui::Text* m_pGoldStoreText = nullptr;
  engine::Label* m_pGoldLabel = nullptr;
  engine::ui::LoadingBar* m_pSteelBar = nullptr;
  engine::ui::Text* m_pSteelStoreText = nullptr;
  engine::Label* m_pSteelLabel = nullptr;
  engine::Label* m_pDiamondLabel = nullptr;
  engine::Sprite* m_pGoldPanel = nullptr;
  engine::Sprite* m_pSteelPanel = nullptr;
  engine::Sprite* m_pDiamondPanel = nullptr;
  engine::ui::Layout* m_pUILayout = nullptr;
  engine::Sprite* m_pArenaTip = nullptr;
  int m_nCastleID = 0;
  int m_nSheildCD = 0;
  int m_nSheildBuyCD = 0;
  int m_nStaminaCost = 0;
  int m_nShopCanBuildNum = 0;
  engine::Label* m_pShopNumLabel = nullptr;
  engine::Node* m_pTroopPanel = nullptr;
  engine::Node* m_pSkillPanel = nullptr;
  std::vector<TROOP_ITEM> m_vecTroopItems;
  std::vector<TROOP_ITEM> m_vecSkillItems;
  int m_nSelectItemID = -1;
  engine::Node* m_pCurSelectItem = nullptr;
  engine::Vec2 m_vTouchPos;
  bool m_bHold = false;
  bool m_bMoved = false;
  std::vector<BOSS_ITEM> m_vecBossItems;
  std::vector<msg::get_boss_info_reply> m_vecBossInfo;
  msg::base_info_reply m_baseInfo;
  int m_nRepairSoundID = 0;
  bool m_bTouchDisabled = false;
  bool m_bReportRole = false;
  bool m_bDailyDraw = false;
  int m_nResTransType = 1;
  int m_nAllPvpCD = 0;
  engine::Label* m_pAllPvpLabel = nullptr;
  int m_nRegTime = 0;

 private:
  void sendFirstRequest();
  void onLoginReply(const void* data, int len);
  void onUserInfoReply(const void* data, int len);
  void onTroopInfoReply(const void* data, int len);
  void onBaseInfoReply(const void* data, int len);
  void onBossInfoReply(const void* data, int len);
  void onNicknameReply(const void* data, int len);
  void onTaskRewardReply(const void* data, int len);
  void onAchievementRewardReply(const void* data, int len);
  void onActivityNoticeReply(const void* data, int len);
  // The next login pop-up (kind 2) 0.1 s later, outside the dispatch pass.
  void showLoginThreeLayerLater();
  // Places one building of the base reply; false when the unit manager
  // could not make it (logged; the loading goes on).
  bool placeBuilding(const msg::build_info& build);
  // Ends the loading once the list is empty.
  void finishBuildingLoad();
  void registerMapTouches();
  // Progress report to the loading screen, when it exists.
  static void reportProgress(float amount);
  // HUD pieces (CBaseLayerHud.cpp).
  void initPlayerPanel();
  void initResourcePanels();
  void initHudButtons();
  void initTaskStrip();
  engine::Node* hudChild(int tag) const;
  // The purchase dialogs (CBaseLayerButtons.cpp).
  void showWorkerDialog();
  void showStaminaDialog();
  void cancelPlacement();

  engine::EventListenerCustom* m_pLevelUpListener = nullptr;
  bool m_bMapTouchesOn = false;
};
