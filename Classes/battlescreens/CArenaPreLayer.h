#pragma once
// The arena deployment screen: the player sends troops and bosses of the
// stored start reply (IPublicData::m_arena_battle_info) onto a small own base
// for at most 60 s, then the arena battle screen takes the deployed lists.
//
// The stored reply is consumed: troop counts go down, sent bosses leave
// `bosses`. The caller adds the screen to the running scene. Main thread.

#include <vector>

#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "widgets/LayerTouch.h"
#include "widgets/SheetSprites.h"

namespace engine {
class EventListenerTouchOneByOne;
class EventListenerTouchAllAtOnce;
class Sprite;
namespace ui {
class Layout;
class ScrollView;
}  // namespace ui
}  // namespace engine

class CNodeButton;

class CArenaPreLayer : public engine::Layer {
 public:
  static constexpr const char* kName = "CArenaPreLayer";
  static constexpr float kDeployTime = 60;  // seconds
  static constexpr int kPopulationCap = 999;
  static constexpr int kCountdownTag = 1000;
  static constexpr int kAirUnit = 103;
  // Deployment tiles, taken in turn by the placement counters modulo 3.
  static const engine::Vec2 kAirTiles[3];
  static const engine::Vec2 kOtherTiles[3];

  static CArenaPreLayer* create();
  ~CArenaPreLayer() override;
  void update(float dt) override;
  bool init() override;
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;

  void initData(float dt);
  CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                         const engine::Vec2& point);
  CNodeButton* createTroopBtn(const char* icon, int id, int lv, int count);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void selectItemEvent(engine::Ref* sender);
  void placeUnit();
  void dispatchTroop(int id, const engine::Vec2& point);
  void itemNumSet(CNodeButton* button, int count);
  void setCurSelectItem(CNodeButton* button);
  void DrawCountDown();
  void StartBattle();
  void updatePlayMusic(float dt);

  // ---- state, for the tests ----
  float getCountdown() const { return m_fCountdown; }
  int getSelectedId() const { return m_nSelectId; }
  int getPopulationUsed() const { return m_nPopulationUsed; }
  int getAirPlacements() const { return m_nAirPlaced; }
  int getOtherPlacements() const { return m_nOtherPlaced; }
  bool isQuickStartUsed() const { return m_bQuickStart; }
  const google::protobuf::RepeatedPtrField<msg::troop_info>& getDeployedTroops() const {
    return m_troops;
  }
  const google::protobuf::RepeatedPtrField<msg::boss_status>& getDeployedBosses() const {
    return m_bosses;
  }
  // The tile of the last placement (air or other table).
  const engine::Vec2& getLastTile() const { return m_lastTile; }

 protected:
  friend struct engine::Creator;
  CArenaPreLayer() = default;

 private:
  void quickStart();

  engine::Node* m_pTroopPanel = nullptr;
  engine::Node* m_pSelectOwner = nullptr;
  engine::Node* m_pBossPanel = nullptr;
  float m_fScale = 1;
  int m_nSelectId = 0;
  float m_fCountdown = kDeployTime;
  int m_nPopulationCap = kPopulationCap;
  int m_nPopulationUsed = 0;
  int m_nAirPlaced = 0;
  int m_nOtherPlaced = 0;
  bool m_bQuickStart = false;
  google::protobuf::RepeatedPtrField<msg::troop_info> m_troops;
  google::protobuf::RepeatedPtrField<msg::boss_status> m_bosses;

  // The quick start sends each troop entry by its place in the list (two
  // entries may share an id); -1 otherwise: the first entry with the id.
  int m_nEntryIndex = -1;
  bool m_bStarted = false;
  engine::Vec2 m_lastTile;
  engine::ui::Layout* m_pLayout = nullptr;
  LayerTouch m_listeners;
  SheetUses m_sheets;  // given back when the deployment goes
};
