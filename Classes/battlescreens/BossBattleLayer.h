#pragma once
// The world-boss battle screen: one fight against the world boss on the
// boss map, scored by the damage dealt to it.
//
// Course: createWithData builds the HUD (the player's damage, the boss's
// anger bar, the reward chest with its next threshold, the troop and boss
// panels, the end and speed buttons) and stands under tag 1042; 0.1 s later
// updateInitBuildings builds the boss map (only its bottom 22 rows take
// troops), the panels, the world boss and the generals. From then on every
// frame redraws the HUD and ends the fight when the boss's remaining HP is
// used up (never for boss 1000001) or when no unit of the player is on the
// map and nothing is left to place. The end takes the damage and the
// survivors at once; one second later delayEnd sends them in 162 and opens
// the settlement over this screen, which removes it when the player goes
// back. The end command goes out once: BattleEnd schedules delayEnd only
// while not ended.
//
// It is no attack screen, but its map touch, bar buttons, general icons,
// show queue, speed button and cool-down purchase are the attack screen's
// (CBattleBaseLayer's shared pieces) with this screen's options.
//
// The start reply is copied and consumed as the player deploys: troop counts
// are kept masked in it, placed bosses leave `bosses`, the used support is
// cleared. Entities are borrowed from the unit manager. Main thread only.

#include <deque>
#include <memory>
#include <vector>

#include "battlescreens/CBattleBaseLayer.h"
#include "battlesim/EntityPropCallback.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "battlesim/IntEncrpt.h"
#include "engine/base/Create.h"
#include "battlescreens/BattleStepHold.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/LayerTouch.h"
#include "widgets/SheetSprites.h"

namespace engine {
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
namespace ui {
class LoadingBar;
class ScrollView;
class Text;
}  // namespace ui
}  // namespace engine

class Boss;
class CEntity;
class CNodeButton;
class SkillDispatchItem;

class BossBattleLayer : public engine::Layer,
                        public IMsgProcess,
                        public EntityPropCallback,
                        public GeneralSkillShowImpl {
 public:
  static constexpr int kWorldBoss = 1000001;  // the boss whose fight has no HP limit
  static constexpr int kUsableRows = 22;      // bottom rows of the boss map that take troops
  static constexpr int kChestAnimationTag = 10;
  static constexpr int kTroopPanelTag = 15;
  static constexpr int kBossPanelTag = 18;

  struct ARMY_STRUCT {
    msg::troop_send troop;  // uid, id, lv
    int entityId = 0;
  };
  using GENERAL_SKILL_SHOW = CBattleBaseLayer::GENERAL_SKILL_SHOW;
  enum SELECT_KIND { SELECT_TROOP = 0, SELECT_SKILL = 1, SELECT_BOSS = 2, SELECT_SUPPORT = 3 };

  // Null when the layer's own init fails. `hp`: the boss's remaining HP, 0
  // for boss 1000001.
  static BossBattleLayer* createWithData(const msg::start_bb_attack_reply& reply, int hp);
  ~BossBattleLayer() override;

  // ---- own operations, in their order -------------------------------------------
  void addSkillShow(int camp, int skillId, int gid) override;
  virtual bool initWithData(const msg::start_bb_attack_reply& reply, int hp);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void hpDelCallback(CEntity* entity, int kind, int amount) override;
  void moveCallback(CEntity* entity, engine::Vec2& tile) override;
  void fireCallback(CEntity* shooter, CEntity* target) override;
  void deadCallback(CEntity* entity) override;

  void update(float dt) override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  // ---- course ----------------------------------------------------------------------
  void updateInitBuildings(float dt);
  void updatePlayMusic(float dt);
  void initData();
  // Time scale 1 and the guide stopped; the first call takes the end report
  // (getEndCmd: the damage and the survivors at this moment) and schedules
  // delayEnd, which sends it. Both flags are accepted and not used.
  void BattleEnd(bool win, bool sendNow);
  void delayEnd(float dt);
  bool isInBattle() const { return !m_bEnded; }
  void getEndCmd();
  void DrawResource();
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);

  // ---- deployment --------------------------------------------------------------------
  CNodeButton* createTroopBtn(const char* picture, int id, int lv, int count);
  void itemNumSet(CNodeButton* button, int count);
  void selectItemEvent(engine::Ref* sender);
  void selectSupportEvent(engine::Ref* sender);
  void selectBossEvent(engine::Ref* sender);
  void selectSkillEvent(engine::Ref* sender);
  void setCurSelectItem(engine::Node* button);
  void placeItem();
  void dispatchTroop(int id, engine::Vec2& tile);
  void dispatchBoss(int id, engine::Vec2& tile);
  void dispatchSupport(int uid, engine::Vec2& tile);
  // True when the skill was made (then the cool-down runs).
  bool dispatchSkill(SkillDispatchItem* item, engine::Vec2& point);
  void dispatchSkill(SkillDispatchItem* item, CEntity* entity);

  // ---- generals and shows -----------------------------------------------------------
  engine::Node* createGeneralIcon(engine::Node* parent, int uid, const msg::general_info& general,
                                  engine::Vec2 anchor, engine::Vec2 point);
  void createSkillShowAni(int skillId, bool own);
  void onSkillShowEnd(engine::Node* node);

  // ---- state, for the world-boss screen and the tests --------------------------------
  engine::Node* getResLayer() const { return m_pResLayer; }
  Boss* getWorldBoss() const { return m_pWorldBoss; }
  int getDamage() const;
  int getBossHp() const { return m_encrpt.decrypt(m_nBossHpMasked); }
  int getUnitsLeft() const { return m_nUnitsLeft; }
  int getChestStep() const { return m_nChestStep; }
  const std::vector<int>& getThresholds() const { return m_vecThresholds; }
  int getSkillCharges() const { return m_nSkillCharges; }
  int getSelectKind() const { return m_nSelectKind; }
  bool isFirstPlaced() const { return m_bFirstPlaced; }
  const int* getGeneralTotals() const { return m_nTotals; }
  // The troop's count in the start reply copy, unmasked; 0 without it.
  int getTroopCount(int id) const;
  const msg::start_bb_attack_reply& getStartReply() const { return m_startReply; }
  const msg::end_bb_attack_send& getEndMessage() const { return m_endMsg; }
  const std::vector<ARMY_STRUCT>& getPlacedTroops() const { return m_vecTroops; }
  const std::vector<ARMY_STRUCT>& getPlacedSupport() const { return m_vecSupport; }
  const std::vector<msg::boss_status>& getPlacedBosses() const { return m_vecBosses; }
  const std::vector<SkillDispatchItem*>& getSkillItems() const { return m_vecSkillItems; }
  const std::deque<GENERAL_SKILL_SHOW>& getShows(bool own) const {
    return own ? m_ownShows : m_otherShows;
  }
  engine::Node* getTroopPanel() const { return m_pTroopPanel; }
  engine::Node* getBossPanel() const { return m_pBossPanel; }
  engine::ui::ScrollView* getTroopView() const { return m_pTroopView; }
  engine::ui::ScrollView* getBossView() const { return m_pBossView; }
  engine::ui::Text* getDamageLabel() const { return m_pDamageLabel; }
  engine::ui::Text* getThresholdLabel() const { return m_pThresholdLabel; }
  engine::ui::LoadingBar* getAngerBar() const { return m_pAngerBar; }
  const CBattleBaseLayer::MapTouch& getMapTouch() const { return m_touch; }

 protected:
  friend struct engine::Creator;
  BossBattleLayer();

 private:
  void initHud();
  CNodeButton* createBtn(const std::string& picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& point);
  bool placement(const char* screen, const char* key, engine::Vec2& anchor,
                 engine::Vec2& offset) const;
  void initTroopPanel();
  void initBossPanel();
  void initGenerals();
  CNodeButton* findButton(engine::ui::ScrollView* view, const std::string& name) const;
  void applyTotals(CEntity* unit, float factor = 1.0f) const;
  void onChest(CNodeButton* chest);

  LayerTouch m_listeners;
  SheetUses m_sheets;  // given back when the screen goes
  engine::Node* m_pResLayer = nullptr;
  engine::Node* m_pTroopPanel = nullptr;
  engine::Node* m_pSelectPicture = nullptr;
  engine::Node* m_pBossPanel = nullptr;
  // Made with the HUD ("boss_view", "dqsh") and with the troop panel
  // ("troop_view"); kept here so that nothing looks them up again.
  engine::ui::ScrollView* m_pTroopView = nullptr;
  engine::ui::ScrollView* m_pBossView = nullptr;
  engine::Node* m_pDamageBox = nullptr;
  CBattleBaseLayer::MapTouch m_touch;  // touch point, serial placing, touch moved, tiles
  int m_nSelectKind = SELECT_TROOP;
  int m_nSelectTroopId = 0;
  SkillDispatchItem* m_pSelectSkill = nullptr;
  int m_nSelectBossId = 0;
  int m_nAngerMax = 50;
  bool m_bEnded = false;
  std::vector<msg::boss_status> m_vecBosses;
  engine::ui::Text* m_pDamageLabel = nullptr;
  engine::ui::Text* m_pThresholdLabel = nullptr;
  engine::ui::LoadingBar* m_pAngerBar = nullptr;
  int m_nChestStep = 0;
  std::vector<int> m_vecThresholds;
  Boss* m_pWorldBoss = nullptr;
  std::vector<ARMY_STRUCT> m_vecTroops;
  std::vector<ARMY_STRUCT> m_vecSupport;
  msg::end_bb_attack_send m_endMsg;
  msg::start_bb_attack_reply m_startReply;
  int m_nUnitsLeft = 0;
  int m_nBossHpMasked = 0;
  IntEncrpt m_encrpt;            // masks the boss HP and the troop counts
  int m_nTotals[3] = {0, 0, 0};  // attack, defence, speed
  bool m_bFirstPlaced = false;
  int m_nSkillCharges = 1;
  std::vector<SkillDispatchItem*> m_vecSkillItems;
  std::deque<GENERAL_SKILL_SHOW> m_ownShows;
  std::deque<GENERAL_SKILL_SHOW> m_otherShows;
  // The button a cool-down purchase (49) was asked for.
  std::shared_ptr<CBattleBaseLayer::ClearRequest> m_pClearRequest =
      std::make_shared<CBattleBaseLayer::ClearRequest>();
  CNodeButton* m_pChest = nullptr;
  BattleStepHold m_fixedStep;  // the battle runs in fixed steps while the screen exists
};
