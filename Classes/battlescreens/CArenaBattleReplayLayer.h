#pragma once
// The replay of one arena battle from the player's arena records, under tag
// 1039 (LAYER_TAG_ARENA_REPLAY, z-order 1001), with the arena battle
// screen's frame: end button, countdown, both sides' generals and their
// skill shows. Nothing is sent but the request for a missing record, and
// nothing is recorded.
//
// Course: init copies the report. With its record (time_cost 1 or more)
// initData runs 0.1 s later; without one, command 59 {type 1, nID = bid}
// asks for it and its reply builds the battle at once (an error opens the
// settlement with the report's result). initData places every recorded
// troop and boss of both sides on its recorded tile under its recorded
// entity id, paused, with the clock at 120 s; at 119 s they are released.
// Each playing frame the due general-skill shows start, recorded deaths
// that the simulation still holds back are carried out, and at or below
// the record's time_cost, and at 0 at the latest, the replay ends: the
// settlement opens with the report's result (3 stars or 0). Otherwise the
// units play their recorded steps (CUnitMgr::doActionList).
//
// Units handed a record without a death survived the battle and stop at
// 1 HP (CEntity::setActionList): with the due deaths carried out, the
// replay ends with exactly the record's dead and living on each side,
// although neither the battle nor its replay seeds the generator. The
// record is taken in, and its shows fall due, by ReplayTimeline's rules.
//
// The replay ends once: after the end (the end button, the clock, an error
// reply) a reply 59 is ignored. Main thread only.

#include <deque>
#include <string>

#include "battlescreens/ArenaFrame.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlescreens/ReplayTimeline.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "battlescreens/BattleStepHold.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"

class CNodeButton;

class CArenaBattleReplayLayer : public engine::Layer, public IMsgProcess {
 public:
  // {side uid, skill id, general id}, the attack screen's show entry.
  using GENERAL_SKILL_SHOW = CBattleBaseLayer::GENERAL_SKILL_SHOW;
  static constexpr float kBattleTime = 120;  // seconds
  static constexpr float kReleaseTime = 119;
  static constexpr float kLoadDelay = 0.1f;
  static constexpr int kCountdownTag = 1000;

  static CArenaBattleReplayLayer* createWithTroop(const msg::arena_report& report);
  ~CArenaBattleReplayLayer() override;

  virtual bool init(const msg::arena_report& report);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void initData(float dt);
  void placeUnit(const msg::troop_send& entry);
  void placeBoss(const msg::troop_send& entry);
  void update(float dt) override;
  void BattleEnd();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void DrawCountDown();
  CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& point);
  void createGeneralIcon(engine::Node* parent, int uid, const msg::general_info& general,
                         const engine::Vec2& anchor, const engine::Vec2& point);
  void addSkillShow(int uid, int skillId, int gid);
  void createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool own);
  void onSkillShowEnd(engine::Node* sprite);
  // The return is the settlement's.
  void returnBase() {}

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // ---- state, for the tests ----
  const msg::arena_report& getReport() const { return m_report; }
  float getClock() const { return m_fClock; }
  bool isBuilt() const { return m_bBuilt; }
  bool isStarted() const { return m_bStarted; }
  bool isEnded() const { return m_bEnded; }
  bool isWin() const { return m_bWin; }
  int attackerUid() const;
  int defenderUid() const;
  // Attack, defence, speed of the attacking side's generals, then the
  // defending side's.
  const int* getSideSums() const { return m_nSums; }
  const google::protobuf::RepeatedPtrField<msg::boss_status>& getOwnBosses() const {
    return m_bosses;
  }
  size_t queuedShows() const { return m_vecGSkills.size(); }
  const std::deque<GENERAL_SKILL_SHOW>& getShows(bool own) const {
    return own ? m_ownShows : m_otherShows;
  }
  const ArenaFrame::ArenaTouch& getMapTouch() const { return m_touch; }

 protected:
  friend struct engine::Creator;
  CArenaBattleReplayLayer() = default;

 private:
  // Whether a unit of `uid` fought on the attacking side of the record.
  bool attacking(int uid) const;

  msg::arena_report m_report;
  // Steps of at most 5 points are a press; a one-finger move pans both ways.
  ArenaFrame::ArenaTouch m_touch{5.0f, true};
  SheetUses m_sheets;  // given back when the screen goes
  float m_fClock = kBattleTime;
  bool m_bBuilt = false;
  bool m_bStarted = false;
  bool m_bEnded = false;
  bool m_bWin = false;
  google::protobuf::RepeatedPtrField<msg::troop_info> m_troops;  // stays empty
  google::protobuf::RepeatedPtrField<msg::boss_status> m_bosses;
  ReplayTimeline::Queue<msg::gskill_send> m_vecGSkills;
  int m_nSums[6] = {0, 0, 0, 0, 0, 0};
  std::deque<GENERAL_SKILL_SHOW> m_ownShows;
  std::deque<GENERAL_SKILL_SHOW> m_otherShows;
  float m_fScale = 1;
  BattleStepHold m_fixedStep;  // the battle runs in fixed steps while the screen exists
};
