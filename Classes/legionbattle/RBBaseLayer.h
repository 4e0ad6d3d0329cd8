#pragma once
// The legion battle's defence-base editor (scene child tag and z-order
// 1037): one player's base as it will be defended, built from reply 144 on
// a tile map and unit manager of its own, with a header of the owner, a
// store bar of the buildings not yet placed and a back button to the home
// base. On the player's own base a tap selects (the building menu opens in
// its editor form), a drag moves the selection and commits it (145), a tap
// with a store button chosen places a building of its kind on the nearest
// free spot (146); on another player's base the map only pans and zooms.
//
// The selection and the pressed building are kept as entity ids: a building
// may go while it is chosen (an error of 146 removes it again), and a gone
// one simply drops out. Requests whose reply is still awaited are
// remembered in order, so that an error undoes exactly what it refused.
// Main thread only.
#include <deque>
#include <string>
#include <vector>

#include "base/BaseTileRules.h"
#include "engine/base/Create.h"
#include "engine/base/Vec2.h"
#include "engine/events/EventKeyboard.h"
#include "engine/scene/Layer.h"
#include "engine/ui/Widget.h"
#include "messages/msg.pb.h"
#include "session/IMsgProcess.h"
#include "widgets/SheetSprites.h"

class CBuildingUnit;
class CNodeButton;
class CTileMap;
class CUnitMgr;
namespace engine {
class EventListenerTouchOneByOne;
class Scale9Sprite;
class Touch;
namespace ui {
class ScrollView;
}  // namespace ui
}  // namespace engine

class RBBaseLayer : public engine::Layer, public IMsgProcess {
 public:
  // A building kind that hosts a boss and the boss's entity on the map.
  using BOSS_ITEM = basetiles::BossSpot;
  using Store = google::protobuf::RepeatedPtrField<msg::get_rb_base_build_reply_rb_build_store>;

  static constexpr float kHoldSeconds = 0.5f;
  static constexpr float kRestTolerance = 5;   // points per move event
  static constexpr float kPressedPan = 2;      // points per move event, both axes
  static constexpr float kGrabDistance = 2;    // tiles

  static RBBaseLayer* createWithUid(int uid);
  // The editor of no one in particular (uid 0): what the building menu's
  // tests use.
  static RBBaseLayer* create() { return createWithUid(0); }
  ~RBBaseLayer() override;

  virtual bool initWithUid(int uid);
  void msgRecvCallbacks(int cmd, void* data, int len) override;
  void onExit() override;

  void initLayer();
  static CNodeButton* createBtn(const char* picture, int textId, const engine::Vec2& anchor,
                                const engine::Vec2& position);
  void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type);
  void returnBase();
  void initBuidlings(const msg::get_rb_base_build_reply& reply);
  void buildBoss(int buildingKind, int bossKind, int level);
  CNodeButton* createTroopBtn(const char* picture, int kind, int level, int count);
  static int itemNumGet(CNodeButton* button);
  static void itemNumSet(CNodeButton* button, int count);
  void selectItemEvent(engine::Ref* sender);
  void setCurSelectItem(engine::Node* item);
  void initUserInfo() {}
  void onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event* event) override;

  // ---- editing by touch ----------------------------------------------------
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void onTouchesEnded(const std::vector<engine::Touch*>& touches, engine::Event* event) override;
  void delaySelectUnit(float dt);
  CBuildingUnit* trySelectUnit(const engine::Vec2& tile);
  void setUnitSelect(CBuildingUnit* unit);
  void setMultiSelect(std::vector<CBuildingUnit*> units);
  void buildingBackPosition(CBuildingUnit* unit, bool multi);
  void moveBuildingUnit(CBuildingUnit* unit, const engine::Vec2& point);
  void placeBuild(int kind, const engine::Vec2& point);
  engine::Vec2 getAdjacentPos(const engine::Vec2& tile, int direction);
  engine::Vec2 randomRampartPos(const engine::Vec2& tile);
  void selectUnitByPosition(const engine::Vec2& point);

  int getTargetUid() const { return m_baseReply.target_uid(); }
  bool isOwnBase() const;
  const msg::get_rb_base_build_reply& getBaseReply() const { return m_baseReply; }
  std::vector<CBuildingUnit*> getSelectUnits() const;
  const std::vector<int>& getSelectIds() const { return m_vecSelect; }
  CBuildingUnit* getPressedUnit() const;
  const std::vector<BOSS_ITEM>& getBossList() const { return m_vecBoss; }
  const Store& getUnplacedStore() const { return m_unplaced; }
  CNodeButton* getCurSelectItem() const { return m_pCurItem; }
  engine::Scale9Sprite* getStoreBar() const { return m_pStoreBar; }
  engine::ui::ScrollView* getTroopView() const { return m_pTroopView; }
  CUnitMgr* getUnitMgr() const { return m_pUnitMgr; }
  CTileMap* getTileMap() const { return m_pTileMap; }
  bool isMapDragged() const { return m_bMapDragged; }
  const engine::Vec2& getTouchPoint() const { return m_vTouchPoint; }
  engine::EventListenerTouchOneByOne* getTouchListener() const { return m_pTouchListener; }

 protected:
  friend struct engine::Creator;
  RBBaseLayer() = default;

 private:
  // What a 145 moved: each building's entity id and the map point it stood
  // on before, for an error to put it back.
  struct MoveRecord {
    std::vector<std::pair<int, engine::Vec2>> moved;
  };
  // What a 146 placed: the building and the store entry it used, with the
  // entry's place in the unplaced store, for an error to give it back.
  struct PlaceRecord {
    int entityId = 0;
    msg::get_rb_base_build_reply_rb_build_store entry;
    int index = 0;
  };
  // Sends one 145 of `buildings` (their tiles now), remembering `before`.
  void sendMoves(const std::vector<CBuildingUnit*>& buildings,
                 const std::vector<engine::Vec2>& before);
  void bossFollowBuilding(CBuildingUnit* building);
  void onMoveReply(const msg::build_move_reply& reply);
  void onPlaceReply(const msg::rb_build_place_reply& reply);
  void showError(const msg::msg_reply& reply);
  CNodeButton* storeButtonOf(int kind) const;

  msg::get_rb_base_build_reply m_baseReply;
  int m_nPressedId = 0;
  std::vector<int> m_vecSelect;
  std::vector<engine::Vec2> m_vecFingerTiles;
  engine::Scale9Sprite* m_pStoreBar = nullptr;
  CNodeButton* m_pCurItem = nullptr;
  bool m_bMapDragged = false;
  engine::Vec2 m_vTouchPoint;
  std::vector<BOSS_ITEM> m_vecBoss;
  Store m_unplaced;

  CUnitMgr* m_pUnitMgr = nullptr;   // child
  CTileMap* m_pTileMap = nullptr;   // child, after reply 144
  engine::ui::ScrollView* m_pTroopView = nullptr;
  engine::EventListenerTouchOneByOne* m_pTouchListener = nullptr;
  bool m_bBuilt = false;
  SheetUses m_sheets;  // the battle sheet, taken at each opening
  std::deque<MoveRecord> m_pendingMoves;
  std::deque<PlaceRecord> m_pendingPlaces;
};
