#pragma once
// The replay of one recorded attack on a player base (a battle report of the
// chat's attack and defence records), under tag 1040 (z-order 1001), and
// with the legion variant's options the replay of a legion-battle attack
// (RBBattleReplayLayer).
//
// Course: init builds the map and the display; with the report's record
// (or, without one, after the reply of command 59 {type 0, nID}) initData
// rebuilds the defender's base, seeds the battle's generator with the uid
// sum (not in the legion variant) and starts a 1 s lead-in, through which
// the turrets keep their idle turns (CUnitMgr::holdField), as the battle's
// kept them until its start. The playing clock then counts down from 180 s
// by the battle's fixed steps (CEntity::kBattleStep; the engine's time
// scale, set by the speed button, runs more of them a frame). Each playing
// step: the stars and resources are redrawn, the clock goes down, every due
// entry of the support, troop, skill, boss and general-skill queues is taken
// (an entry is due when its time is at or
// above the clock; a due entry never waits behind one that is not; those
// due at 180 are taken in the step of the start), recorded deaths of
// earlier steps that the simulation still holds back are carried out,
// then the end test reads the result: at or below the record's time_cost
// (or 0) the deaths due are carried out and the replay ends with the
// recorded stars lit and the settlement opens over it. Otherwise the
// entities replay their recorded steps of earlier battle steps
// (CUnitMgr::doActionList). The units and casts taken are made before the
// next step (the main-thread queue, drained between steps), in ascending
// entity id, where the battle's touches made them: the replay fights the
// battle's own battle.
//
// Entities handed a record without a death survived the battle and stop at
// 1 HP (CEntity::setActionList), and due deaths are carried out before the
// end is read: the replay ends with exactly the record's dead and living.
// The generals of both sides are applied as the attack screen applies them.
//
// Records are taken in, and their entries fall due, by ReplayTimeline's
// rules. A reply 59 after the start or the end is
// ignored. The display parts are the attack screen's (CBattleBaseLayer's
// static parts); the rating is BattleRating over the same targets as the
// battle (its end record's builds name those destroyed before it).
// Main thread only.

#include <deque>
#include <string>
#include <vector>

#include "battlescreens/BattleRating.h"
#include "battlescreens/ReplayTimeline.h"
#include "battlesim/EntityPropCallback.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "battlescreens/BattleStepHold.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"
#include "widgets/SheetSprites.h"

namespace engine {
class EventListenerTouchAllAtOnce;
class EventListenerTouchOneByOne;
class Label;
class Sprite;
namespace ui {
class Layout;
class ScrollView;
class Text;
}  // namespace ui
}  // namespace engine

class CEntity;
class CNodeButton;

class CBattleReplayLayer : public engine::Layer, public EntityPropCallback, public IMsgProcess {
 public:
  static constexpr int kTag = 1040;
  static constexpr int kZOrder = 1001;
  static constexpr float kLeadIn = 1.0f;
  static constexpr float kBattleTime = 180.0f;
  static constexpr int kMaxEntries = ReplayTimeline::kMaxEntries;

  struct GENERAL_SKILL_SHOW {
    int skillId = 0;
    int uid = 0;
    int gid = 0;
  };
  // The legion variant: no seed, no generals or shows, no rank points, no
  // loot, no request; it ends at time_cost only once the recorded stars
  // are reached (at clock 0 whatever the stars).
  struct Options {
    bool legion = false;
  };

  static CBattleReplayLayer* createLayer(msg::battle_report_info& report);
  ~CBattleReplayLayer() override;

  bool init(msg::battle_report_info& report);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void initData();
  void update(float dt) override;
  void BattleStart();
  void BattleEnd();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // ---- playback ------------------------------------------------------------------
  void dispatchTroop(const msg::troop_send& entry);
  void placeSkill(const msg::skill_send& entry);
  void placeBoss(const msg::troop_send& entry);
  void placeSupport(const msg::troop_send& entry);
  void addSkillShow(int uid, int skill, int gid);
  void onSkillShowEnd(engine::Node* picture);
  // Starts the show picture of a skill on a side.
  void showPicture(int skill, bool defender);

  // ---- display ---------------------------------------------------------------------
  void DrawCountDown();
  void DrawResource();
  void DrawStar();
  void createStar(int count);

  // ---- state, for the tests --------------------------------------------------------
  float getClock() const { return m_fClock; }
  bool isStarted() const { return m_bStarted; }
  bool isEnded() const { return m_bEnded; }
  bool isLoaded() const { return m_bLoaded; }
  int getLevelTotal() const { return m_nLevelTotal; }
  int getStarsShown() const { return m_nStarsShown; }
  int getPercentShown() const { return m_nPercent; }
  const msg::battle_report_info& getReport() const { return m_report; }
  const msg::resource_info& getLootable() const { return m_lootable; }
  const std::vector<CEntity*>& getTargets() const { return m_vecTargets; }
  size_t queuedEntries() const;
  const std::deque<GENERAL_SKILL_SHOW>& getShows(bool defender) const {
    return defender ? m_defShows : m_atkShows;
  }
  engine::Node* getTroopPanel() const { return m_pTroopPanel; }
  engine::Node* getBossPanel() const { return m_pBossPanel; }
  engine::ui::Layout* getGeneralBar() const { return m_pGeneralBar; }
  engine::ui::ScrollView* getTroopView() const { return m_pTroopView; }
  engine::ui::Text* getCountdown() const { return m_pCountDown; }
  const std::vector<engine::Sprite*>& getStarSlots() const { return m_vecStarSlots; }
  CNodeButton* getEndButton() const { return m_pEndButton; }
  CNodeButton* getSpeedButton() const { return m_pAccButton; }

 protected:
  friend struct engine::Creator;
  CBattleReplayLayer() = default;
  bool initScreen(const Options& options);
  // The record the playback reads: the report's, or the legion variant's own.
  const msg::replay_info& record() const;
  const msg::battle_end_info& endInfo() const { return m_report.info(); }
  // Builds everything from the record and starts the lead-in.
  void loadRecord();
  void buildDisplay();
  void buildBase();
  void fillQueues();
  void buildRows();
  // Takes what is due at the clock out of the queues. The units and casts
  // are made before the next step, where the battle's touches made them
  // (between steps, after this step's simulation): their first
  // tick and every random draw come as in the battle. Shows start at once.
  void playDue();
  // Makes the units and casts playDue took: the units in ascending entity
  // id, the order the battle made them in, then the casts in record order.
  void placeTaken();
  engine::Vec2 mapPoint(float x, float y) const;
  CEntity* createUnit(const msg::troop_send& entry, const char* what);
  int defenderUid() const { return endInfo().def_user().uid(); }
  int attackerUid() const { return endInfo().atk_user().uid(); }
  CNodeButton* rowButton(engine::Node* parent, const std::string& name) const;
  void countDown(CNodeButton* button);

  Options m_options;
  msg::battle_report_info m_report;
  msg::replay_info m_record;  // the legion variant's record, beside its report
  float m_fClock = kLeadIn;
  bool m_bStarted = false;
  bool m_bEnded = false;
  bool m_bLoaded = false;
  int m_nLevelTotal = 0;
  int m_nStarsShown = 0;
  int m_nPercent = 0;
  msg::resource_info m_lootable;
  ReplayTimeline::Queue<msg::troop_send> m_vecTroops;
  ReplayTimeline::Queue<msg::skill_send> m_vecSkills;
  ReplayTimeline::Queue<msg::troop_send> m_vecBosses;
  ReplayTimeline::Queue<msg::troop_send> m_vecSupport;
  ReplayTimeline::Queue<msg::gskill_send> m_vecGSkills;
  enum class Taken { kSupport, kTroop, kBoss };
  std::vector<std::pair<Taken, msg::troop_send>> m_takenUnits;  // due, made before the next step
  std::vector<msg::skill_send> m_takenSkills;
  bool m_bPlacing = false;  // placeTaken is handed to the next step's start
  std::vector<CEntity*> m_vecTargets;
  std::vector<BattleRating::Target> m_rated;  // DrawStar's list, kept between frames
  std::vector<engine::Vec2> m_vecTouchTiles;
  std::deque<GENERAL_SKILL_SHOW> m_atkShows;
  std::deque<GENERAL_SKILL_SHOW> m_defShows;
  int m_nAtkTotals[3] = {0, 0, 0};  // the generals' attack, defence, speed
  int m_nDefTotals[3] = {0, 0, 0};

  LayerTouch m_listeners;
  SheetUses m_sheets;  // given back when the screen goes
  engine::ui::Text* m_pCountDown = nullptr;
  std::string m_sCountDown;
  long m_nClockShown = -1;
  bool m_bResourcesShown = false;
  int m_nResourcesShown[4] = {0, 0, 0, 0};
  engine::ui::Text* m_pDefGold = nullptr;
  engine::ui::Text* m_pDefSteel = nullptr;
  engine::ui::Text* m_pAtkGold = nullptr;
  engine::ui::Text* m_pAtkSteel = nullptr;
  engine::ui::Text* m_pRankWin = nullptr;
  engine::ui::Text* m_pRankLose = nullptr;
  engine::Node* m_pAtkPlate = nullptr;
  engine::Node* m_pDefPlate = nullptr;
  engine::ui::Layout* m_pGeneralBar = nullptr;
  engine::Node* m_pTroopPanel = nullptr;
  engine::Node* m_pBossPanel = nullptr;
  engine::ui::ScrollView* m_pTroopView = nullptr;
  CNodeButton* m_pEndButton = nullptr;
  CNodeButton* m_pAccButton = nullptr;
  engine::ui::Text* m_pPercentText = nullptr;
  engine::Label* m_pPercentLabel = nullptr;
  std::vector<engine::Sprite*> m_vecStarSlots;
  BattleStepHold m_fixedStep;  // the battle runs in fixed steps while the screen exists
};
