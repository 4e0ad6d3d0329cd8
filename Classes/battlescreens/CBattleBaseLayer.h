#pragma once
// The base of the attack screens (raid and campaign, elite, legion battle,
// all-player war): the whole course of one attack.
//
// Course: init builds the HUD; 0.1 s later updateInitBuildings builds the
// defender's base on the tile map from IPublicData::m_battle_info and calls
// initData, which registers the generals' skills, fills the troop and boss
// bars and sets the 30 s deployment countdown. The battle starts on the first
// placement on a legal tile or when the countdown runs out (BattleStart:
// the mode's start command, a 180 s battle timer); from then on every frame
// rates the destruction (BattleRating) and ends the battle when every target
// is dead, when nothing is left to send or when the timer runs out
// (BattleEnd). The end is one moment: BattleEnd writes the end record from
// the field as it stands, and nothing that happens later (a death, loot)
// enters it. One second after the end, delayEnd sends the mode's end
// command with that record and opens the settlement over this screen, or,
// when the end was already sent (the application went to the background),
// goes straight back to the home base behind a transition.
//
// The end command goes out once per battle: delayEnd sends only while the
// end-sent flag is clear, and BattleEnd with sendNow sends only then too.
//
// Files: CBattleBaseLayer.cpp (course), CBattleBaseLayerHud.cpp (HUD,
// countdown, buttons, map pan and zoom), CBattleBaseLayerDeploy.cpp (bars,
// touch to place, troops, bosses, support, skills).
//
// The start record is consumed as the player deploys: troop counts go down,
// placed bosses leave `bosses`, used support lists are cleared. Entities are
// borrowed from the unit manager. Main thread only.

#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "base/BaseRequests.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "battlesim/IntEncrpt.h"
#include "engine/armature/ArmatureAnimation.h"
#include "engine/base/Vec2.h"
#include "battlescreens/BattleStepHold.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTouch.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

namespace engine {
class Armature;
class Touch;
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class Label;
class Sprite;
namespace ui {
class Text;
class ScrollView;
class Layout;
}  // namespace ui
}  // namespace engine

class CEntity;
class CNodeButton;
class CSkill;
class CTileMap;
class SkillDispatchItem;

class CBattleBaseLayer : public engine::Layer, public GeneralSkillShowImpl {
 public:
  struct GENERAL_SKILL_SHOW {
    int camp = 0;
    int skillId = 0;
    int extra = 0;
  };

  // ---- pieces the world-boss screen shares (it is no attack screen) ---------
  // Touch to place: a held finger places every kSerialStep, a drag beyond
  // kPanThreshold hands the touch to the map, two fingers pan and zoom it.
  // `host` schedules the repeats; `place` places at `point`.
  class MapTouch {
   public:
    void bind(engine::Node* host, engine::EventListenerTouchOneByOne* listener,
              std::function<void()> place);
    // armed: a held finger may repeat the placement.
    void began(engine::Touch* touch, bool armed);
    void moved(engine::Touch* touch);
    void ended(engine::Touch* touch);
    void serialStart();
    void serialStep();
    void touchesMoved(const std::vector<engine::Touch*>& touches);
    void touchesEnded(const std::vector<engine::Touch*>& touches);
    void stop();

    engine::Vec2 point;
    bool serial = false;
    bool dragged = false;
    std::vector<engine::Vec2> tiles;  // under the fingers of a two-finger gesture

   private:
    engine::Node* m_pHost = nullptr;
    engine::EventListenerTouchOneByOne* m_pListener = nullptr;
    std::function<void()> m_place;
  };
  // How a bar button looks on the world-boss screen: the count at the
  // button's top-left corner, the unit picture always at 0.35, the level
  // label always, and a count of 0 removes the label for good.
  struct BarLooks {
    bool countAtTop = false;
    bool alwaysScaled = false;
    bool alwaysLevel = false;
    bool dropCountAtZero = false;
  };
  static BarLooks bossBarLooks() { return BarLooks{true, true, true, true}; }
  // A troop, boss or support button of the bars: "select" highlight, picture
  // `icon`, count "num", level "lv"; named `icon`, user value `id`.
  static CNodeButton* makeBarButton(const std::string& icon, int id, int lv, int count,
                                    const BarLooks& looks);
  // The count label of a bar button; at 0 the button turns grey.
  static void showBarCount(CNodeButton* button, int n, const BarLooks& looks);
  // The skill item a clear of its cool-down (49) was asked for, shared with
  // the prompt's callback, which may outlive the screen.
  struct ClearRequest {
    bool pending = false;
    int entityId = 0;
    int skillId = 0;
    int lv = 0;
  };
  // The purchase dialog of a cool-down clear (text 97, title 52) at `z`;
  // its OK remembers the item and sends 49, unless `screen`, the only one
  // that reads the reply, has left the scene by then (one line naming
  // `owner`).
  static void offerSkillClear(SkillDispatchItem* item, const std::shared_ptr<ClearRequest>& request,
                              int z, engine::Node* screen, const char* owner);
  // Reply 49: the price of the item the request was sent for is paid and its
  // cool-down cleared (a clear that the button no longer allows does
  // nothing); an error or the item gone, nothing. A reply with no request
  // waiting changes nothing, its error included (one line).
  static void applySkillClear(const void* data, int len, ClearRequest& asked, int errorZ = 0);
  // The speed button: 1 -> 2 -> 3 -> 4 -> 1 within the VIP limit (prompt 821).
  static void stepSpeed(CNodeButton* button);
  // A general's icon "<camp>_<gid>" with its frame coloured by type.
  static engine::Node* makeGeneralIcon(engine::Node* parent, int camp,
                                       const msg::general_info& general, const engine::Vec2& anchor,
                                       const engine::Vec2& point);
  // Queues a show in `queue` (at most one per skill id unless not
  // `oncePerSkill`); true when it is to play at once: `running` and the
  // queue was empty.
  static bool queueShow(std::deque<GENERAL_SKILL_SHOW>& queue, const GENERAL_SKILL_SHOW& show,
                        bool running, bool oncePerSkill = true);
  // The sliding picture "gskill_<id>.png" with the skill's name, on `parent`
  // its height below `point` (anchor (0, `anchorY`)), user flag `flag`, tag
  // the skill id; it rises by its height;
  // `onEnd` is called with it after 1.5 s.
  static engine::Node* makeShowPicture(int skillId, bool flag, engine::Node* parent,
                                       const engine::Vec2& point, float anchorY,
                                       const std::function<void(engine::Node*)>& onEnd);
  // The ended show's picture becomes a badge under `icon`, `below` × its
  // height under it; removed when the icon has that badge already.
  static void badgeShow(engine::Node* picture, engine::Node* icon, int skillId, float below);
  // badgeShow under the general's icon "<camp>_<gid>" among `iconParent`'s
  // children (none: the picture stays where it is).
  static void badgeUnderGeneral(engine::Node* picture, engine::Node* iconParent, int camp, int gid,
                                int skillId, float below);
  // The end of a show picture: the show at the front of `queue` leaves it
  // into `done` (true). A picture that is not of the front show (its battle
  // left for another target, the queues emptied) is removed (false), and
  // takes none of the new battle's shows with it.
  template <class Show>
  static bool takeEndedShow(std::deque<Show>& queue, engine::Node* picture, Show& done) {
    if (queue.empty() || queue.front().skillId != picture->getTag()) {
      picture->removeFromParent();
      return false;
    }
    done = queue.front();
    queue.pop_front();
    return true;
  }
  // Selected kinds of the bars.
  enum SELECT_KIND {
    SELECT_TROOP = 0,
    SELECT_SKILL = 1,
    SELECT_BOSS = 2,
    SELECT_SUPPORT = 3,
    SELECT_HIT = 4,
  };
  static constexpr float kDeployTime = 30;     // seconds
  static constexpr float kBattleTime = 180;    // seconds
  static constexpr float kSerialStep = 0.22f;  // seconds between repeated placements
  static constexpr float kPanThreshold = 5;    // points per frame
  static constexpr int kTroopPanelTag = 15;
  static constexpr int kBossPanelTag = 18;
  static constexpr int kCountdownTag = 1000;
  static constexpr int kPercentSignTag = 1002;
  static constexpr int kHitPurchases = 3;
  static constexpr int kHitPrice = 100;  // diamonds

  ~CBattleBaseLayer() override;
  bool init() override;
  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // ---- own operations, in their order ----------------------------------------
  // Queues a general-skill show; the shows play from the start of the battle.
  void addSkillShow(int camp, int skillId, int extra) override;
  virtual void placeItem();
  virtual void updatePlaceUnit(float dt);
  virtual void delaySerialPlace(float dt);
  virtual void initData(bool scripted);
  virtual void updateInitBuildings(float dt);
  virtual void updatePlayMusic(float dt);
  virtual void dispatchSupport(int camp, engine::Vec2& tile);
  virtual void returnBase();
  virtual void SendStartCmd() = 0;
  // Sends the end command with the end record; the caller sets the end-sent flag.
  virtual void SendEndCmd() = 0;

  // ---- course ------------------------------------------------------------------
  // Once: timer 180, the start command, the destruction panel. Nothing
  // while the screen is leaving or a search for another target is
  // unanswered (startHeld).
  void BattleStart();
  bool startHeld() const { return m_bLeaving || m_bSearching; }
  // Time scale 1 and the guide stopped; the first call rates the field (once
  // the battle has started), writes the end record of this moment and
  // schedules delayEnd 1 s later; with sendNow the record goes out at once
  // (once per battle). `win` stands as given: going to the background is a
  // loss whatever the rating.
  void BattleEnd(bool win, bool sendNow);
  // The player gives up (the end question's OK): won with a star of the
  // field as it stands now.
  void giveUp();
  void delayEnd(float dt);
  void setIsReven(bool revenge);
  // True until the battle has ended, also during the deployment countdown.
  bool isInBattle() const { return !m_bEnded; }
  // Fills the end record (once per battle: repeated fields are appended).
  void getEndCmd();

  // ---- rating and HUD ------------------------------------------------------------
  void DrawStar();
  void createStar(int stars);
  void DrawResource();
  void DrawCountDown();
  void DrawTip(const std::string& text);
  void animationEvent(engine::Armature* animation, engine::MovementEventType event,
                      const std::string& movement);
  // For the tutorial guide: kind 15 a troop button, 18 a boss button or skill item.
  engine::Node* getUINode(int kind, int id);
  // The unmasked count of a troop (else boss) button; 0 without one.
  int getTroopNum(int id);
  // Asks for another target (command 40).
  void searchNext();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // ---- bars and placement -------------------------------------------------------
  CNodeButton* createTroopBtn(const std::string& icon, int id, int lv, int count);
  void itemNumSet(CNodeButton* button, int n);
  int itemNum(CNodeButton* button) const;
  void selectItemEvent(engine::Ref* sender);
  void selectBossEvent(engine::Ref* sender);
  void selectSupportEvent(engine::Ref* sender);
  void selectSkillEvent(engine::Ref* sender);
  void setCurSelectItem(CNodeButton* button);
  void dispatchTroop(int id, const engine::Vec2& tile);
  void dispatchBoss(int id, const engine::Vec2& tile);
  // True when a skill was made (then recorded and the button's use spent).
  bool dispatchSkill(SkillDispatchItem* item, const engine::Vec2& point);
  void dispatchSkill(SkillDispatchItem* item, CEntity* entity);
  void checkAirUnit(CEntity* unit, bool strict);

  // ---- state, for the modes and the tests ----------------------------------------
  bool isStarted() const { return m_bStarted; }
  bool isEndSent() const { return m_bEndSent; }
  bool isWin() const { return m_bWin; }
  bool isScripted() const { return m_bScripted; }
  bool hasPvpHud() const { return m_bPvpHud; }
  float getTimer() const { return m_fTimer; }
  int getStars() const { return m_nStars; }
  int getStarsShown() const { return m_nStarsShown; }
  float getPercent() const { return m_fPercent; }
  int getLevelTotal() const { return m_nLevelTotal; }
  int getSkillUses() const { return m_nSkillUses; }
  int getSelectKind() const { return m_nSelectKind; }
  int getHitNum() const;
  int getHitPurchasesLeft() const { return m_nHitPurchasesLeft; }
  const msg::battle_end_info& getEndRecord() const { return m_endInfo; }
  const msg::resource_info& getLootOnOffer() const { return m_lootOnOffer; }
  const std::vector<CEntity*>& getTargets() const { return m_vecTargets; }
  const std::vector<CEntity*>& getWalls() const { return m_vecWalls; }
  const std::vector<msg::build_send>& getBuildRecords() const { return m_vecBuilds; }
  const std::vector<msg::troop_send>& getTroopRecords() const { return m_vecAtkTroops; }
  const std::vector<msg::troop_send>& getBossRecords() const { return m_vecBossTroops; }
  const std::vector<msg::troop_send>& getAtkSupportRecords() const { return m_vecAtkSupport; }
  const std::vector<msg::troop_send>& getDefSupportRecords() const { return m_vecDefSupport; }
  const std::vector<msg::skill_send>& getSkillRecords() const { return m_vecSkills; }
  const std::vector<msg::boss_status>& getBossesOnField() const { return m_vecBossesOnField; }
  const std::vector<SkillDispatchItem*>& getAtkSkillItems() const { return m_vecAtkSkillItems; }
  const std::vector<SkillDispatchItem*>& getDefSkillItems() const { return m_vecDefSkillItems; }
  const std::deque<GENERAL_SKILL_SHOW>& getShows(bool defender) const {
    return defender ? m_defShows : m_atkShows;
  }
  const int* getAtkTotals() const { return m_nAtkTotals; }
  const int* getDefTotals() const { return m_nDefTotals; }
  const std::vector<engine::Vec2>& getPointList() const { return m_touch.tiles; }
  engine::EventListenerTouchOneByOne* getTouchListener() const { return m_listeners.single; }
  engine::Node* getTroopPanel() const { return m_pTroopPanel; }
  engine::Node* getBossPanel() const { return m_pBossPanel; }
  engine::ui::Layout* getGeneralBar() const { return m_pGeneralBar; }
  engine::ui::ScrollView* getTroopView() const { return m_pTroopView; }
  engine::ui::ScrollView* getBossView() const { return m_pBossView; }
  engine::ui::Text* getCountdown() const { return m_pCountDown; }
  engine::Label* getPercentLabel() const { return m_pPercentLabel; }
  const std::vector<engine::Sprite*>& getStarBackgrounds() const { return m_vecStarBg; }
  // The defender's camp: 0 on a scripted battle, else the defender's uid.
  int defenderCamp() const;
  int defenderUid() const;

  // ---- replies, loot and deaths, the same on every attack screen ---------------
  // Whether a battle screen hears a reply of its own: not once it has left
  // the scene while a dialog, the settlement or a transition still holds it
  // (one line naming `owner` and the command).
  static bool standing(const engine::Node* screen, int cmd, const char* owner);
  // Reply 43: one concentrated fire bought, as the answer to a purchase the
  // screen sent; one nobody awaits changes nothing (one line). An error
  // shows at z-order `errorZ`: a screen standing above 0 passes its own, or
  // its touch handling would hide the dialog.
  void onBuyHitReply(const void* data, int len, int errorZ = 0);
  // Reply 49: as applySkillClear.
  void onClearSkillCdReply(const void* data, int len, int errorZ = 0);
  // A hostile building lost `amount` of resource `kind` (1 gold, 2 steel):
  // the loot on offer gives it all to the loot gained, the player's stock
  // takes what its storage holds. Nothing once the battle has ended.
  void robLoot(CEntity* entity, int kind, int amount);
  // Appends the death step to the record of the entity (by entity and name
  // id); nothing once the battle has ended.
  void recordDeath(CEntity* entity);
  // A reply that parses and has no error; otherwise one log line or the
  // protocol error (at z-order `errorZ`), and false.
  template <class Reply>
  static bool accepted(int cmd, Reply& reply, const void* data, int len, int errorZ = 0);

  // ---- general-skill shows (CBattleBaseLayerShow.cpp) ---------------------------
  // Plays one show: its replay record at the timer, the picture sliding in.
  void createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool defender);
  // The show ends: the next of its queue plays, the badge goes under the
  // general's icon (once per skill).
  void onSkillShowEnd(engine::Node* node);
  // The generals' cards flying in at the start.
  void createGeneralAni(const google::protobuf::RepeatedPtrField<msg::general_info>& generals,
                        bool defender);
  void onShowEnd(engine::Node* node);
  // A general's icon "<camp>_<gid>" with its frame coloured by type.
  engine::Node* createGeneralIcon(engine::Node* parent, int camp, const msg::general_info& general,
                                  const engine::Vec2& anchor, const engine::Vec2& point);
  const std::vector<msg::gskill_send>& getGSkillRecords() const { return m_vecGSkills; }
  const std::vector<engine::Node*>& getGeneralIcons() const { return m_vecGeneralIcons; }

  // The pure part of the nothing-left check: no troop count above 0, no
  // boss of the player waiting, no attacker support.
  static bool nothingLeftToSend(const msg::battle_start_info& record, int playerUid);

  // ---- parts the replay screens build with the attack screen's code -----------
  // A resource picture at `point` on `parent` (z 1000) with its empty value
  // label, which is returned.
  static engine::ui::Text* makeRes(engine::Node* parent, const std::string& picture, float scale,
                                   const engine::Vec2& point);
  // A player's plate (key "zjm_yhxx_tb_1" from the top right for the
  // attacker, "zjm_yhxx_tb_2" from the top left): rank icon, nickname,
  // level and legion, on `parent` at z 1000.
  static CNodeButton* makePlate(engine::Node* parent, const std::string& key, bool player,
                                const std::string& name, int lv, int rank,
                                const std::string& legion);
  // A button with a caption (text `textId`) and an optional price; no listener.
  static CNodeButton* makeBtn(const std::string& picture, int textId, const engine::Vec2& anchor,
                              const engine::Vec2& point, int cost, const std::string& costPicture);
  // A bottom panel of the general bar (stretched "zd_dw_fzk", 194 high) at
  // (x, 0) with the anchor of its "battle" key.
  static engine::Node* makeBarPanel(engine::Node* bar, float width, int tag, const std::string& key,
                                    float x);
  // The destruction text (68) with its number and percent sign and the
  // three empty star slots, on the boss panel.
  static void makeDestructionPanel(engine::Node* bossPanel, engine::ui::Text*& text,
                                   engine::Label*& number, std::vector<engine::Sprite*>& slots);
  // Shows a percentage in the number, the percent sign kept at its right.
  static void showPercent(engine::Label* number, int percent);
  // Lights the first `stars` slots.
  static void lightStars(const std::vector<engine::Sprite*>& slots, int stars);
  // The generals of one side: their skills registered for `camp` (then the
  // once-per-battle ones checked) and their attack, defence and speed added
  // into totals[0..2].
  static void registerGenerals(
      const google::protobuf::RepeatedPtrField<msg::general_info>& generals, int camp, int* totals);
  // The generals' extra attack, defence and speed on an entity.
  static void applyGeneralTotals(CEntity* e, const int* totals, float factor = 1.0f);

  // The sheets of a battle screen ("battle" and `sheetLayer` of the UI
  // table, the general sheets; a missing one logged under `owner`), taken
  // into `sheets`, and the screen's own unit manager, its child and the
  // current one. False when the manager cannot be made.
  static bool prepareBattle(engine::Node* screen, SheetUses& sheets, const char* owner,
                            const char* sheetLayer);
  // The screen's dark mask ("base_mask" at z 5, over the whole view and a
  // margin); without its picture, one line naming `owner` (none: no line).
  static void addScreenMask(engine::Node* screen, const char* owner);

  // ---- deployment pieces the world-boss screen shares (CBattleBaseLayerDeploy.cpp)
  // A press on a bar button: the selected kind becomes `kind` and, with
  // `id`, the selected id the button's user value. The button, or null
  // (nothing changed) when the sender is none.
  static CNodeButton* chooseBarItem(engine::Ref* sender, int kind, int& selectKind, int* id);
  // The bar's "select" highlight moves from one button picture to another
  // (either may be null).
  static void moveSelectMark(engine::Node* fromPicture, engine::Node* toPicture);
  // Adds a bar button to its view at (x, y), anchored at its left middle;
  // the x of the next button, `spacing` after it.
  static float addBarButton(engine::Node* view, CNodeButton* button, float x, float y,
                            float spacing, int z = 0);
  // The unit sheet of a troop or boss kind, taken into `sheets` when the
  // unit table names one.
  static void loadUnitSheet(SheetUses& sheets, int id);
  // A cast that went through spends one of the shared charges: the other
  // skill buttons show what is left. The last charge is never spent.
  static void spendSharedCharge(const std::vector<SkillDispatchItem*>& items,
                                SkillDispatchItem* used, int& charges);
  // The entry of troop kind `id`; null when the list has none.
  static msg::troop_info* findTroop(google::protobuf::RepeatedPtrField<msg::troop_info>* troops,
                                    int id);
  // The index of the boss of kind `id` owned by `uid`; -1 when none.
  static int findOwnBoss(const google::protobuf::RepeatedPtrField<msg::boss_status>& bosses,
                         int id, int uid);
  // The skill button of a placed boss ("jn_xtu_<id>.png"), in `view` where
  // its bar button stood, pressing into `onPress`; null when not made.
  static SkillDispatchItem* makeBossSkillItem(const msg::boss_skill_info& skill, int entityId,
                                              int charges, CNodeButton* barButton,
                                              engine::Node* view,
                                              const std::function<void(engine::Ref*)>& onPress);
  // The support's arrival animation on the map at `tile`.
  static void showSupportArrival(CTileMap* map, const engine::Vec2& tile);
  // The item's skill cast at a map point for `camp`: none while the item
  // cools down (prompt 62) or when the skill is not made (one line naming
  // `owner`).
  static CSkill* castSkill(SkillDispatchItem* item, int camp, const engine::Vec2& point,
                           const char* owner);
  // The item's skill cast by an entity (a passive one), unless it cools down.
  static void castOnEntity(SkillDispatchItem* item, int camp, CEntity* entity);

 protected:
  CBattleBaseLayer();

  // ---- HUD building blocks (CBattleBaseLayerHud.cpp) ---------------------------
  void initHud();
  void initPlates(bool scripted);
  engine::ui::Text* createRes(const std::string& picture, float scale, const engine::Vec2& point);
  CNodeButton* createBtn(const std::string& picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& point, int cost, const std::string& costPicture);
  void createHitButton();
  void buildDestructionPanel();
  void onSpeedButton(CNodeButton* button);
  void onHitButton(CNodeButton* button);
  void callbackTips(engine::Node* node);
  // The placement of a "battle" key; false (outputs untouched) without one.
  bool placement(const std::string& key, engine::Vec2& anchor, engine::Vec2& offset) const;

  // ---- bars (CBattleBaseLayerDeploy.cpp) ---------------------------------------
  void initBars();
  void placeDefenderBosses();
  CEntity* createBossUnit(int camp, int id, int lv, const engine::Vec2& point, bool guard,
                          const int* totals);
  void recordPlaced(std::vector<msg::troop_send>& records, int id, int lv, int uid, int entityId,
                    const engine::Vec2& tile, float time);
  CNodeButton* findBarButton(const std::string& view, const std::string& name) const;
  void defenderSortie();
  void releaseDefenderSupport(const engine::Vec2& tile);
  // The record lists a death can be found in, in the order they are searched.
  enum RECORD_LIST { REC_ATK_TROOP, REC_BOSS, REC_DEF_SUPPORT, REC_ATK_SUPPORT, REC_BUILD };
  struct RecordRef {
    int list = 0;
    size_t index = 0;
  };
  void indexRecord(int list, int entityId, size_t index);
  // At the start: the defender's first queued show, then the attacker's.
  void playQueuedShows();
  std::shared_ptr<ClearRequest> m_pClearRequest = std::make_shared<ClearRequest>();
  // Records by entity id, so a death finds its record without a scan.
  std::unordered_map<int, std::vector<RecordRef>> m_recordIndex;

  LayerTouch m_listeners;  // the map's touch listeners
  SheetUses m_sheets;      // given back when the screen goes
  engine::ui::Layout* m_pGeneralBar = nullptr;
  engine::Node* m_pTroopPanel = nullptr;
  engine::Node* m_pBossPanel = nullptr;
  engine::ui::ScrollView* m_pTroopView = nullptr;
  engine::ui::ScrollView* m_pBossView = nullptr;
  CNodeButton* m_pSelectButton = nullptr;
  CNodeButton* m_pNextButton = nullptr;
  CNodeButton* m_pAccButton = nullptr;
  CNodeButton* m_pEndButton = nullptr;
  CNodeButton* m_pHitButton = nullptr;
  engine::ui::Text* m_pCountDown = nullptr;
  engine::Label* m_pPercentLabel = nullptr;    // child of the destruction text
  engine::ui::Text* m_pPercentText = nullptr;  // the destruction text (text 68)
  std::vector<engine::Sprite*> m_vecStarBg;
  // HUD labels
  engine::ui::Text* m_pLootGold = nullptr;
  engine::ui::Text* m_pLootSteel = nullptr;
  engine::ui::Text* m_pRankWin = nullptr;
  engine::ui::Text* m_pRankLose = nullptr;
  engine::ui::Text* m_pGoldLabel = nullptr;
  engine::ui::Text* m_pSteelLabel = nullptr;
  engine::ui::Text* m_pGoldStore = nullptr;
  engine::ui::Text* m_pSteelStore = nullptr;
  engine::Node* m_pGoldBar = nullptr;
  engine::Node* m_pSteelBar = nullptr;
  engine::Node* m_pPlayerPlate = nullptr;
  engine::Node* m_pDefenderPlate = nullptr;
  std::string m_sCountDown;

  MapTouch m_touch;
  int m_nSelectKind = SELECT_TROOP;
  int m_nSelectTroopId = 0;
  SkillDispatchItem* m_pSelectSkill = nullptr;
  int m_nSelectBossId = 0;

  float m_fTimer = kDeployTime;
  bool m_bStarted = false;
  int m_nStarsShown = 0;
  int m_nLevelTotal = 0;
  int m_nStars = 0;
  bool m_bWin = false;
  bool m_bReven = false;
  bool m_bEnded = false;
  bool m_bEndSent = false;
  // The end button before the start: the screen is on its way home.
  bool m_bLeaving = false;
  // A search for another target (40) is unanswered; its answer replaces
  // this battle.
  bool m_bSearching = false;
  // A 40 has gone out and is unanswered: only its answer is another target.
  bool m_bPickSent = false;
  bool m_bScripted = false;
  bool m_bPvpHud = false;
  msg::battle_end_info m_endInfo;
  msg::resource_info m_lootOnOffer;
  msg::resource_info m_lootGained;
  std::vector<msg::skill_send> m_vecSkills;
  std::vector<msg::build_send> m_vecBuilds;
  std::vector<msg::troop_send> m_vecDefSupport;
  std::vector<msg::troop_send> m_vecAtkTroops;
  std::vector<msg::troop_send> m_vecBossTroops;
  std::vector<msg::troop_send> m_vecAtkSupport;
  std::vector<msg::gskill_send> m_vecGSkills;
  std::vector<msg::boss_status> m_vecBossesOnField;
  std::vector<CEntity*> m_vecTargets;
  std::vector<CEntity*> m_vecWalls;
  IntEncrpt m_encrpt;  // masks the counts of this screen
  int m_nHitMasked = 0;
  int m_nHitPurchasesLeft = kHitPurchases;
  // Purchases of a concentrated fire (43) sent and not answered yet.
  int m_nHitsAsked = 0;
  std::vector<CNodeButton*> m_vecTroopButtons;
  float m_fPercent = 0;
  int m_nAtkTotals[3] = {0, 0, 0};  // attack, defence, speed
  int m_nDefTotals[3] = {0, 0, 0};
  int m_nSilencedAir[2] = {0, 0};  // the player's units, the others
  int m_nSkillUses = 1;
  int m_nDefSkillCount = 1;
  std::vector<SkillDispatchItem*> m_vecAtkSkillItems;
  std::vector<SkillDispatchItem*> m_vecDefSkillItems;
  std::deque<GENERAL_SKILL_SHOW> m_atkShows;
  std::deque<GENERAL_SKILL_SHOW> m_defShows;
  std::vector<engine::Node*> m_vecGeneralIcons;
  BattleStepHold m_fixedStep;  // the battle runs in fixed steps while the screen exists
};

template <class Reply>
bool CBattleBaseLayer::accepted(int cmd, Reply& reply, const void* data, int len, int errorZ) {
  if (!baserequests::parsed(cmd, reply, data, len)) return false;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), errorZ);
    return false;
  }
  return true;
}
