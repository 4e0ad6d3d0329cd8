#pragma once
// The arena battle screen, under tag 1036 (LAYER_TAG_ARENA_BATTLE): the
// deployed army against the opponent of the stored start reply
// (IPublicData::m_arena_battle_info), both in formation at the two ends of
// the arena map, fighting by themselves.
//
// Course: 0.1 s after creation initData places both armies paused with the
// clock at 120 s; at 119 s they are released; every frame then ends the
// battle when the opponent has no unit left (a win, tested first), when the
// player has none or when the clock runs out. The end is one moment: the
// result and the end message are fixed then, and no death after it enters
// the record. One second after the end, delayEnd sends end_arena_attack (83)
// with the whole record and reply 83 opens the settlement; a screen removed
// before that step sends 83 as it goes. A background end sends 83 at once
// and, a second later, goes back to a new home base instead; so does a
// failed reply 83.
//
// Entities are borrowed from the unit manager. Main thread only.

#include <deque>
#include <string>
#include <vector>

#include "battlescreens/ArenaFrame.h"
#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "battlescreens/BattleStepHold.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"

namespace engine {
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class Sprite;
}  // namespace engine

class CCombatUnit;
class CEntity;
class CNodeButton;

class CArenaBattleLayer : public engine::Layer,
                          public IMsgProcess,
                          public EntityPropCallback,
                          public GeneralSkillShowImpl {
 public:
  // The attack screen's show entry: {side uid, skill id, general id}.
  using GENERAL_SKILL_SHOW = CBattleBaseLayer::GENERAL_SKILL_SHOW;
  enum STATE { STATE_WAITING = 0, STATE_FIGHTING = 1, STATE_ENDED = 2 };
  static constexpr float kBattleTime = 120;  // seconds
  static constexpr float kReleaseTime = 119;
  static constexpr int kCountdownTag = 1000;
  static constexpr int kPlayerTargetX = 2142;
  static constexpr int kOpponentTargetX = 1564;

  static CArenaBattleLayer* createWithTroop(
      google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
      google::protobuf::RepeatedPtrField<msg::boss_status>& bosses);
  ~CArenaBattleLayer() override;
  void update(float dt) override;
  // Sends the end when the screen goes during its end step.
  void onExit() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void addSkillShow(int uid, int skillId, int gid) override;
  virtual bool init(google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
                    google::protobuf::RepeatedPtrField<msg::boss_status>& bosses);
  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;
  void msgRecvCallbacks(int cmd, void* data, int len) override;

  void initData(float dt);
  void DrawCountDown();
  void BattleEnd(bool win, bool sendNow);
  void delayEnd(float dt);
  // Fills the end message from the field as it stands (BattleEnd).
  void getEndCmd();
  void returnBase();
  bool isInBattle() const { return m_nState != STATE_ENDED; }
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& point);
  void createGeneralIcon(engine::Node* parent, int uid, const msg::general_info& general,
                         const engine::Vec2& anchor, const engine::Vec2& point);
  void createSkillShowAni(const GENERAL_SKILL_SHOW& show, bool own);
  void onSkillShowEnd(engine::Node* sprite);
  void updatePlayMusic(float dt);

  // ---- armies ----
  void placeUnit(int uid, const google::protobuf::RepeatedPtrField<msg::troop_info>& troops,
                 bool player);
  void placeUnit(const engine::Vec2& startTile, int perColumn,
                 const std::vector<msg::troop_info>& troops, int uid, bool player);
  void placeBoss(const engine::Vec2& startTile, int perColumn,
                 const std::vector<msg::boss_status>& bosses, int uid, bool player);
  void checkAirUnit(CCombatUnit* unit, bool isBoss);

  // ---- state, for the tests ----
  int getState() const { return m_nState; }
  float getClock() const { return m_fClock; }
  bool isWin() const { return m_bWin; }
  bool isEndSent() const { return m_bEndSent; }
  const msg::end_arena_attack_send& getEndMessage() const { return m_endMsg; }
  const std::vector<msg::troop_send>& getTroopRecords() const { return m_vecTroops; }
  const std::vector<msg::troop_send>& getBossRecords() const { return m_vecBosses; }
  const std::vector<msg::gskill_send>& getGSkillRecords() const { return m_vecGSkills; }
  const int* getSideBonuses() const { return m_nBonus; }
  const int* getSilencedAir() const { return m_nSilenced; }
  engine::Node* getSkillPanel() const;
  const std::deque<GENERAL_SKILL_SHOW>& getShows(bool own) const {
    return own ? m_ownShows : m_enemyShows;
  }
  engine::EventListenerTouchOneByOne* getTouchListener() const { return m_touch.listener(); }

 protected:
  friend struct engine::Creator;
  CArenaBattleLayer() = default;

 private:
  int enemyId() const;
  // Sends the end message written at the end (83).
  void sendEnd();
  void placeGenerals(const google::protobuf::RepeatedPtrField<msg::general_info>& generals, int uid,
                     int* bonus, const engine::Vec2& start, float step, const engine::Vec2& anchor);
  // The unit's record: kind, level, side, entity id and its placement step.
  void recordPlacement(std::vector<msg::troop_send>& records, CEntity* unit, int uid,
                       const engine::Vec2& tile);
  void recordDeath(std::vector<msg::troop_send>& records, CEntity* entity, const engine::Vec2& tile,
                   bool& found);

  // Steps of at most 2 points are a press; a one-finger move pans in y.
  ArenaFrame::ArenaTouch m_touch{2.0f, false};
  SheetUses m_sheets;  // given back when the screen goes
  float m_fClock = kBattleTime;
  int m_nState = STATE_WAITING;
  bool m_bWin = false;
  google::protobuf::RepeatedPtrField<msg::troop_info> m_troops;
  google::protobuf::RepeatedPtrField<msg::boss_status> m_bosses;
  std::vector<msg::troop_send> m_vecTroops;
  std::vector<msg::troop_send> m_vecBosses;
  std::vector<msg::gskill_send> m_vecGSkills;
  msg::end_arena_attack_send m_endMsg;
  bool m_bEndSent = false;
  // The end (83) is out and its reply has not come yet.
  bool m_bEndAwaited = false;
  engine::Sprite* m_pSkillPanel = nullptr;
  int m_nBonus[6] = {0, 0, 0, 0, 0, 0};
  int m_nSilenced[2] = {0, 0};
  std::deque<GENERAL_SKILL_SHOW> m_ownShows;
  std::deque<GENERAL_SKILL_SHOW> m_enemyShows;
  // A background end (or a failed reply 83) goes back to the home base: no
  // settlement may open over the screen that returnBase removes.
  bool m_bReturning = false;
  float m_fScale = 1;
  BattleStepHold m_fixedStep;  // the battle runs in fixed steps while the screen exists
};
