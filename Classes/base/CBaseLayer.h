#pragma once
// The home base: the player's base map with its buildings, the HUD over it,
// the one-second timers, the task strip, and the main receiver of the
// session's replies. At most one exists: the running scene's child with tag
// 1000, reached through getBaseLayer().
//
// Its member functions live in several files, one concern each:
//   CBaseLayer.cpp           creation, the loading of the buildings, store
//                            capacities, the shop count, level-up, the first login
//   CBaseLayerReplies.cpp    the reply switch (one case per command, one
//                            handler each), the parse-failure rule, the
//                            login chain, player and base information, the
//                            troop, purchase, reward and rank replies, the
//                            two reward flourishes
//   CBaseLayerTroops.cpp     the production and upgrade ticks, unlocking
//                            troop kinds, finishing an upgrade or a queue at
//                            once, the buildings' stored resources
//   CBaseLayerHud.cpp        the HUD: its elements, refresh, button list
//   CBaseLayerButtons.cpp    what the HUD buttons do, the two purchases
//   CBaseLayerTimers.cpp     the one-second stamina/shield and repair ticks
//   CBaseLayerTaskStrip.cpp  the task strip and its jumps
//   CBaseLayerSelection.cpp  the building selection, the placement of a
//                            new building and its build buttons
//   CBaseLayerScript.cpp     the script bridge and the guide hooks
//   CBaseLayerTroopPanel.cpp the troops panel the scripts fill and the
//                            units a touch deploys from it
//   CBaseLayerHudShow.cpp    the task panel's tutorial state, the attention
//                            animations, the worker count, bar positions
//   CBaseLayerTasks.cpp      the task list reply and its script
//   CBaseLayerTouch.cpp      the map under the fingers: hold, tap, drag,
//                            pan, pinch, the collect bubble, the back key
//   CBaseLayerBuildReplies.cpp  the building, wall, worker and card
//                            replies (29-36, 204, 205), finishing a
//                            building, the forbidden-tile overlay, the
//                            next wall piece
//   CBaseLayerBosses.cpp     the boss units beside their boss buildings
//   CBaseLayerShortcuts.cpp  the shortcuts from prompts and tasks to
//                            buildings and screens, the troops-low tip and
//                            going on with a battle start, the re-login
//   CBaseLayerBossReplies.cpp  the boss, general and elite-list replies
//   CBaseLayerBattle.cpp     the pick reply and leaving the base for a
//                            battle or a visit
//   CBaseLayerTaskReplies.cpp  the task change, achievement, activity and
//                            gift-code replies
//   CBaseLayerLegionReplies.cpp  the legion, troop support and chat
//                            replies, the notice bar's pushes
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

#include "base/BaseTileRules.h"
#include "battlesim/BuildingHost.h"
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
class CNodeButton;

class CBaseLayer : public engine::Layer, public IMsgProcess, public BuildingHost {
 public:
  // The home base's tag among the running scene's children.
  static constexpr int kTag = 1000;

  // One entry of the troops panel (ids below 100001 left, the others right).
  struct TROOP_ITEM {
    int id = 0;    // troop or skill id; also the button's user data
    int lv = 0;    // shown on the button, given to the units made
    int num = 0;   // units left to deploy
    int type = 0;  // 0 troop, 1 skill
    CNodeButton* button = nullptr;
  };
  using BOSS_ITEM = basetiles::BossSpot;

  // Builds the screen (it adds itself to the running scene under tag 1000)
  // and sends the first request. Null when the layer cannot be initialised.
  static CBaseLayer* create();

  // False at start; true once the new-player guide has ended.
  static bool m_bIsNewPlayerIsOver;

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
  void alterRescuoreStore(int type, int level, bool upgrade) override;
  // The level of the first live headquarters (name id 10000); 0 when none.
  int getCastleLv();
  // Recounts the buildings the shop may still build (0 without a
  // headquarters) and refreshes the shop badge.
  void getShopCanBuildNum() override;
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
  // resource panels; any other kind below 12 and 101-107 the HUD child with
  // that tag), then lays the button list out again. Other kinds do nothing.
  void showUI(int group, bool visible);
  // Whether the HUD child with that tag is visible; false above 11 but for
  // 101-107.
  bool isUIShow(int group);
  // Shows or hides the gold, steel and diamond panels.
  void setUserResVisible(bool visible);
  engine::ui::Layout* getUILayout() const { return m_pUILayout; }

  // --- HUD buttons (CBaseLayerButtons.cpp) ---
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  // Press callback of "btn_add_diamond" and of a planned building's build
  // buttons.
  void selectItemEvent(engine::Ref* sender) override;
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
  // The stamina regeneration fills up to: the player's level + 59, at most
  // the int limit.
  static int staminaCap();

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
  // Touch handler of a building's collect tip: an ended touch selects the
  // building named by the sender's user data (an entity id), which collects
  // its resources; nothing while a new building is being placed.
  void touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type) override;
  // --- shortcuts, re-login and go-on-battle (CBaseLayerShortcuts.cpp) ---
  // Points at the player's first finished, idle building of that kind
  // (STATUS_IDLE: one under construction is in STATUS_STAND, one upgrading
  // in STATUS_UPGRADE) with the hand "skik_action" on the map (at most one,
  // gone after 6 s) and centres the map on it; false when there is none.
  bool isFindBuilding(int kind);
  // The same hand on the first production building (10009), whatever its
  // state.
  void addTipAction();
  // The end of the hand's 6 s: it removes itself.
  void onShowEnd(engine::Node* hand);
  // Points at the first finished, idle building of that kind; with none,
  // centres on the highest one below `maxLv` (else the first) and opens its
  // upgrade panel.
  void choseNeedBuildForUpgrade(int kind, int maxLv);
  // Opens production on the production building with the most free room.
  void skipDrillSoldier();
  // Task event 8 (10003) or 9 (10001): selects the first of those buildings
  // with resources to collect, else the first one. Other events: nothing.
  void skipCollectResource(int taskEvent);
  // Centres on the first building of that kind; 10012 opens the technology
  // panel, 10017 the boss panel.
  void openBuildingUI(int kind);
  // The troops-low check before a battle starts: with the troops at most
  // 20 % of the capacity (a capacity of 0 or less counts as 0 %) shows the
  // tip and returns true; OK opens production, cancel goes on with the
  // caller's start (disabled without troops). False: the caller goes on.
  bool IsShowSoldierNoEnoughTip(const std::string& caller, bool fromTask, int a, int b,
                                void* data);
  // Opens production on the highest production building (the first on
  // equal levels); the caller's name is not used.
  void callFuncOpenArmory(const std::string& caller);
  // Goes on with the battle start the caller had in mind (by its name);
  // an unknown caller starts nothing. `b` and `data` are not used.
  void callFuncGoOnBattle(const std::string& caller, bool fromTask, int a, int b, void* data);
  // The running scene's child of that name removes itself and the VIP
  // screen opens on its recharge page; nothing without such a child.
  void callFuncOpenRechargeLayer(const std::string& childName);
  // Logs in again at once (command 10: channel, pid, puid, sid and the file
  // check; no uid or session); the delay is not used. The under-attack lock
  // calls it when its time is up.
  void delayReLogin(float seconds);
  // Takes the home base out of its parent.
  void gotoRBBase();

  // Map touches (registered when the buildings are loaded).
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  bool areMapTouchesOn() const { return m_bMapTouchesOn; }
  // The building a tile means: the one standing on it, else a wall piece at
  // (x, y-1), (x-1, y-1) or (x-1, y), in that order of preference; null.
  CBuildingUnit* trySelectUnit(const engine::Vec2& tile);
  // Selects the building on the tile under a map point (or clears the
  // selection); nothing while a new building is being placed.
  void selectUnitByPosition(const engine::Vec2& mapPoint);
  // The hold timer: 0.5 s after a touch began on a building it is selected.
  void delaySelectUnit(float dt);

  // --- the next wall piece (CBaseLayerBuildReplies.cpp) ---
  // The tile next to `tile` in a direction: 0 (x+1, y), 1 (x, y+1),
  // 2 (x-1, y), 3 (x, y-1); the tile itself for any other direction.
  engine::Vec2 getAdjacentPos(const engine::Vec2& tile, int direction);
  // Where the wall piece on `tile` continues: the free build-area tile on the
  // far side of its last wall neighbour, else the next free one around;
  // (0, 0) for none (walled in, or nothing free).
  engine::Vec2 randomRampartPos(const engine::Vec2& tile);

  // --- boss units beside their buildings (CBaseLayerBosses.cpp) ---
  // Puts boss `bossId` at level `bossLv` beside the first building of kind
  // `nameId` (at (0, 0) without one), replacing the boss shown there before;
  // with `guard` it guards the building.
  void buildBoss(int nameId, int bossId, int bossLv, bool guard);
  // Takes the boss of building kind `nameId` away when it is boss `bossId`.
  void cancelBoss(int nameId, int bossId, int bossLv);
  // The boss of a moved boss building follows it: one of unit type UNIT_AIR
  // flies there, any other is set down at the building plus its own
  // placement offset (z + 1000).
  void bossFollowBuilding(CBuildingUnit* building);
  const std::vector<BOSS_ITEM>& getBossItems() const { return m_vecBossItems; }

  // --- replies (CBaseLayerReplies.cpp) ---
  // Every command of the home base's index is parsed as its reply type; a
  // body that does not parse changes nothing (logged "parseError" except for
  // the commands baserequests::silentOnParseFailure names). Other commands
  // are ignored.
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  // Animation 83 at the centre of a HUD element and sound 124; nothing
  // without the element.
  void playHudButtonFlourish(engine::Node* element);
  // Animation 79 at the centre of the screen (z 1045, scaled to the visible
  // height); the caller plays its sound.
  void playCentreFlourish();

  // --- troop timers and unlocks (CBaseLayerTroops.cpp) ---
  // The production tick (every 1 s from the first production reply): one
  // second per call, whatever `dt` says; asks for the production list (17)
  // once when a unit finished.
  void updateTroopsInfo(float dt);
  // The upgrade tick (every 1 s from the first upgrade reply).
  void updateUpgradeInfo(float dt);
  // Completes the running troop upgrade: the kind's level + 1 in the army
  // list, the troops and each barrack's first queued entry of the kind.
  void alterTroopsUpgradeInfo();
  void accomplishTroopsUpdate();
  // A troop upgrade (24) is about to be asked: the upgrade record of now is
  // kept, to be put back when the server refuses; until the answer the
  // upgrade tick waits and isArmyUpdateAsked() is true.
  void keepUpgradeRecord();
  bool isArmyUpdateAsked() const { return m_bArmyUpdateAsked; }
  // Moves a whole production queue into the troops (counts untouched).
  void accomplishTroopsProduce(int barrackId);
  // The troop kinds unlocked at a production building's level join the army
  // list at level 1, and the building is registered as a barrack.
  void alterTroopsUnlocked(int barrackId, int level) override;
  // The kind's level in the army list; 1 when the list lacks it.
  int getCorpsLv(int id);
  // Redraws the HUD and hands each listed building its stored resources.
  void alterResStorage(const google::protobuf::RepeatedPtrField<msg::build_info>& builds);
  void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

  bool isBuildCreating() const { return m_bBuildCreating; }

  // --- script bridge and guide hooks (CBaseLayerScript.cpp) ---
  // From now on the screen ignores every touch; a hold or a deployment
  // begun before does nothing more.
  void disableTouch();
  bool isTouchDisabled() const { return m_bTouchDisabled; }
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

  // --- troops panel (CBaseLayerTroopPanel.cpp) ---
  // Removes the troops panels (tags 15 left, 18 right), their entries and
  // the selection; with `show` builds two empty ones.
  void showTroopLayer(bool show);
  // Entry "dwzs_tb_%d.png" of a troop kind (and its sprite sheet);
  // "jn_xtu_%d.png" of a skill.
  void addTroopLayerArmy(int id, int lv, int num);
  void addTroopLayerSkill(int id, int lv, int num);
  // One entry button with the icon `frameName`; `type` 0 troop, 1 skill.
  // The side follows the id alone: below 100001 left, else right. Nothing
  // (one log line) while that panel is not shown.
  void addTroopItem(const std::string& frameName, int type, int id, int lv, int num);
  // Press callback of the entries: from now on a map touch deploys it.
  void selectTroopEvent(engine::Ref* sender);
  // Moves the highlight ("select") to that entry button.
  void setCurSelectItem(engine::Node* button);
  // The count on an entry: at 0 the label goes and the button turns grey.
  void itemNumSet(CNodeButton* button, int num);
  // Count of the first entry with that id (left first); 0 when none.
  int getTroopNum(int id);
  // Deploys one unit of the selected entry at the tile under m_vTouchPos;
  // a tile off the map or disabled shows prompt 10 and keeps the count.
  void placeItem();
  // The deployment timers: 0.22 s after a deploying touch began the hold
  // deploys, then every 0.22 s while the finger stays.
  void delaySerialPlace(float dt);
  void updatePlaceUint(float dt);
  int getSelectItemID() const { return m_nSelectItemID; }

  // --- HUD state (CBaseLayerHudShow.cpp) ---
  // The task panel in or out of the tutorial: off swaps its tip picture
  // for "zjm_rwts_mjsc_tb.png" and shows its skip button. Sets
  // m_bIsNewPlayerIsOver; nothing without the panel and both children.
  void setNewbieGuide(bool guideOn);
  // Animation 84 ("task_action") on the HUD child "task_btn" while a task is
  // completed; animation 700 ("action_tip") on "activity_btn" likewise.
  void showTaskCompletedAction();
  void updateActivityActionTip();
  // The worker label shows the free workers.
  void updateWorker();
  // Seconds until a shield may be bought again.
  int getSheildBuyCD() const { return m_nSheildBuyCD; }
  // The bars' positions in world space, whole numbers; (0, 0) without one.
  engine::Vec2 getGoldBarPos();
  engine::Vec2 getSteelBarPos();

  // --- building selection (CBaseLayerSelection.cpp) ---
  // The selection holds entity ids: a building that goes (a cancelled new
  // one, a base reloaded, a wall destroyed) simply leaves it.
  // Replaces the selection by `building` (its menu opens), or empties it;
  // a building with resources to collect collects and is not selected.
  void setUnitSelect(CBuildingUnit* building);
  // Selects a group (a wall row) on top of what was selected.
  void setMultiSelect(const std::vector<CBuildingUnit*>& buildings);
  // Ends a move: where it stands when it may stand there, else back home.
  void buildingBackPosition(CBuildingUnit* building, bool several);
  // Moves a building under the finger and shows the building-area overlay.
  void moveBuildingUnit(CBuildingUnit* building, const engine::Vec2& mapPoint);
  // Starts placing a newly bought building on the first free spot around it.
  void setBuildingUnit(CBuildingUnit* building);
  // Confirms a planned building where it stands and sends its creation
  // (30); the placement goes on until the reply.
  void buildStart(CBuildingUnit* building);
  // The selected buildings that still exist, in selection order.
  std::vector<CBuildingUnit*> getSelectUnits() const;
  // --- boss, general and elite-list replies (CBaseLayerBossReplies.cpp) ---
  // The stored boss lists, one per boss building.
  const std::vector<msg::get_boss_info_reply>& getBossInfos() const { return m_vecBossInfo; }

  // --- leaving the base for a battle (CBaseLayerBattle.cpp) ---
  // Replies 40 and 44, the opponent picked: a visit (start record of type
  // 1) whatever the battle type, else a raid or revenge when one is being
  // started; the start record is kept and the base leaves 0.1 s later.
  // Outside a raid or revenge any other pick changes nothing.
  void onPickReply(int cmd, const void* data, int len);
  // The layers of the scene (chat and transition stay) remove themselves
  // through remove-self actions, and behind a transition the other
  // player's base view (a visit) or the battle screen (a revenge with its
  // flag, as a raid) opens.
  void delayRemove(float dt);
  // delayRemove once, 0.1 s from now; nothing more while one is pending.
  void scheduleDelayRemove();
  // Seconds of shield left.
  int getSheildCD() const { return m_nSheildCD; }

 protected:
  friend struct engine::Creator;
  CBaseLayer() = default;

  // Fields in the order of the screen's data model.
  CBuildingUnit* m_pTouchUnit = nullptr;
  // The grabbed building's entity id: m_pTouchUnit is only trusted while the
  // unit manager still knows this id.
  int m_nTouchUnitID = 0;
  std::vector<int> m_vecSelectUnits;  // entity ids
  std::vector<engine::Vec2> m_vecTouchTiles;
  std::vector<engine::Node*> m_vecButtonList;
  bool m_bBuildCreating = false;
  // The placed building whose creation (30) is on its way; 0 for none.
  int m_nBuildSentID = 0;
  // HUD nodes the refresh writes; they belong to the HUD tree.
  engine::ProgressTimer* m_pExpBar = nullptr;
  engine::ui::Text* m_pExpText = nullptr;
  engine::Label* m_pWorkerLabel = nullptr;
  engine::Label* m_pLevelLabel = nullptr;
  engine::Label* m_pVipLabel = nullptr;
  engine::Label* m_pVipBuffLabel = nullptr;
  engine::Node* m_pVipBuffBtn = nullptr;  // "vip_buffer_btn", hidden without a VIP buff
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
  bool m_bArmyUpdateAsked = false;
  msg::army_update_info_reply m_upgradeBeforeAsk;

 private:
  void sendFirstRequest();
  void sendLogin();
  // Reply handlers (CBaseLayerReplies.cpp), one per command.
  void onLoginReply(const void* data, int len);
  void onUserInfoReply(const void* data, int len);
  void onBaseInfoReply(const void* data, int len);
  void onNicknameReply(const void* data, int len);
  void onTroopInfoReply(const void* data, int len);
  void onUpgradeInfoReply(const void* data, int len);
  void onStaminaBuyReply(const void* data, int len);
  void onResourceReply(const void* data, int len);
  void onArmyInfoReply(const void* data, int len);
  void onProduceArmyReply(const void* data, int len);
  void onUpdateArmyReply(const void* data, int len);
  void onBuyShieldReply(const void* data, int len);
  void onCancelProduceReply(const void* data, int len);
  void onFinishProduceReply(const void* data, int len);
  void onFinishUpgradeReply(const void* data, int len);
  void onGmResourceReply(const void* data, int len);
  void onMailItemReply(const void* data, int len);
  void onTaskRewardReply(const void* data, int len);
  void onAchievementRewardReply(const void* data, int len);
  // Boss, general and elite-list replies (CBaseLayerBossReplies.cpp).
  void onBossInfoReply(const void* data, int len);
  void onBossUpgradeReply(const void* data, int len);
  void onBossRepairReply(const void* data, int len);
  void onBossStateReply(const void* data, int len);
  void onBossSkillReply(const void* data, int len);
  void onGeneralPointReply(const void* data, int len);
  void onGeneralStateReply(const void* data, int len);
  void onGeneralSkillReply(const void* data, int len);
  void onGeneralWashReply(const void* data, int len);
  void onGeneralInfoReply(const void* data, int len);
  void onEliteListReply(const void* data, int len);
  // Opens the elite stage selection with the list.
  void openEliteSelect(const msg::get_elite_base_list_reply& list);
  void onRankListReply(const void* data, int len);
  void onGmLevelReply(const void* data, int len);
  void onVipPush(const void* data, int len);
  void onResTransInfoReply(const void* data, int len);
  void onResTransReply(const void* data, int len);
  void onMilitaryRewardStateReply(const void* data, int len);
  void onMilitaryRewardReply(const void* data, int len);
  void onSetMapReply(const void* data, int len);
  void onActivityNoticeReply(const void* data, int len);
  // Building, wall, worker and card replies (CBaseLayerBuildReplies.cpp).
  void onWallsUpReply(const void* data, int len);
  void onBuildCreateReply(const void* data, int len);
  void onBuildUpReply(const void* data, int len);
  void onBuildUpFinishReply(const void* data, int len);
  void onBuildMoveReply(const void* data, int len);
  void onBuildFinishedReply(const void* data, int len);
  void onCancelBuildReply(const void* data, int len);
  void onBuyWorkerReply(const void* data, int len);
  void onDiamondItemReply(const void* data, int len);
  void onAccCardReply(const void* data, int len);
  // A building is done: its next level; a wall piece is told to the wall
  // (only above level 1 when `wallAboveLevelOne`).
  void finishBuilding(CBuildingUnit* building, bool wallAboveLevelOne);
  // Every confirmed building of the player marks its tiles again; the
  // overlay shows and fades.
  void rebuildUnableArea();
  // The selection's first building, when there is one and it still exists.
  CBuildingUnit* firstSelected() const;
  // A building leaves the map: the touch and the selection let it go first.
  void removeBuilding(CBuildingUnit* building);
  // A touch or selection that named `oldId` names `newId` from now on.
  void renameBuilding(int oldId, int newId);
  // The schedule of the production tick (kept to one timer).
  void startTroopTick();
  // Population of one unit of a troop kind at a level; 0, with one log
  // line, for a kind and level the troop table lacks.
  static int troopPopulation(int id, int lv);
  // The next login pop-up (kind 2) 0.1 s later, outside the dispatch pass.
  void showLoginThreeLayerLater();
  // Places one building of the base reply; false when the unit manager
  // could not make it (logged; the loading goes on).
  bool placeBuilding(const msg::build_info& build);
  // Ends the loading once the list is empty.
  void finishBuildingLoad();
  void registerMapTouches();
  // Unschedules the touch's pending timers: the hold, the deployment start
  // and the repeated deployment.
  void cancelTouchTimers();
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
  // Building selection (CBaseLayerSelection.cpp): the "build_ok" and
  // "build_cancel" buttons of a planned building, and the end of a
  // placement (`tellScripts`: a cancel the player chose).
  void selectBuildButton(engine::Node* button);
  void endPlacement(bool tellScripts);
  // The placement's building is confirmed and its creation (30) sent: only
  // the reply to that 30 ends the placement.
  bool awaitingCreation() const;

  engine::EventListenerCustom* m_pLevelUpListener = nullptr;
  bool m_bMapTouchesOn = false;

  // The task list reply (CBaseLayerTasks.cpp): the task panel's state, then
  // for all or the main tasks the first main task's script
  // "script/task_%d.lua" with its progress, or, with no such task or script,
  // the whole HUD and the battle menu's entries up to 9.
  void onTaskInfoReply(const void* data, int len);
  // The task panel for `taskui_type`: 0 hidden, 1 shown, 2 the panel's
  // tutorial over; then kept in IPublicData::m_nTaskUI_Type and the task
  // button's mark redrawn.
  void applyTaskUIType(int type);

  // Task, achievement, activity and gift-code replies
  // (CBaseLayerTaskReplies.cpp).
  void onTaskChangePush(const void* data, int len);
  void onAchievementInfoReply(const void* data, int len);
  void onAchievementChangePush(const void* data, int len);
  void onActivityInfoReply(const void* data, int len);
  void onActivityRewardReply(const void* data, int len);
  void onActivityChangePush(const void* data, int len);
  void onGiftCodeReply(const void* data, int len);

  // Legion, troop support and chat replies (CBaseLayerLegionReplies.cpp).
  void onResetSupportCdReply(const void* data, int len);
  void onSupportSentBackReply(const void* data, int len);
  void onSendMsgReply(const void* data, int len);
  void onChatPush(const void* data, int len);
  void onManageLegionReply(const void* data, int len);
  void onFortressInfoReply(const void* data, int len);
  void onSearchLegionReply(const void* data, int len);
  void onCreateLegionReply(const void* data, int len);
  void onSupportSendReply(const void* data, int len);
  void onLegionRankReply(const void* data, int len);
  void onLegionNoticeReply(const void* data, int len);
  void onLegionLogReply(const void* data, int len);
  void onQuitLegionReply(const void* data, int len);
  void onDismissLegionReply(const void* data, int len);
  void onLegionInfoReply(const void* data, int len);
  // A bugle or notice message on the notice bar (tag 1011), made when there
  // is none; a bar that is scrolling only queues it.
  void showOnNoticeBar(const msg::msg_info& message);
};
