#pragma once
// Building on a base or battle map (production, storage and defence buildings
// and wall pieces): an entity that takes its footprint tiles.
//
// Beyond a battle entity a building has:
//  - a footprint overlay ("enable.png" / "unable.png" per tile) and four move
//    arrows, used while the player drags it over the base (moveStart,
//    moveBuilding, moveEnd, backPosition);
//  - the joints between neighbouring wall pieces: on every seam the joint of
//    the higher-level piece shows, both when the levels are equal;
//  - the build and upgrade countdown (GOAL_BUILD): an own building reports
//    the end once (command 34) and waits for the server's answer, another
//    player's building finishes by itself;
//  - production into its storage, the collect tip and collection
//    (command 20), and the loot that each hit robs;
//  - the OK / cancel buttons of a planned building and the labels that float
//    over it.
//
// Own building: its camp equals IPublicData::m_nUID. Build timers, finish
// reports, production and collect tips exist only for own buildings.
//
// The floating widgets (collect tip, build buttons, information label, troop
// icon, repair and troop-production animations) live in the tile map's UI
// layer, not under the building: the building holds a reference on each and
// takes it off the map when it drops it or goes itself, so no field ever
// points at a freed node. Callbacks of those widgets reach the home base
// through BuildingHost::current() at the time they fire.
//
// Main thread only.

#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "data/ConfigRow.h"
#include "messages/msg.pb.h"

namespace engine {
class Label;
class Sprite;
}  // namespace engine

class CBuildingUnit : public CEntity {
 public:
  // entityId 0 takes the next local id; occupy: the footprint tiles are taken.
  // Null when the entity's initialisation fails; logs
  // "after CBuildingUnit::initBuildindUnit <name id>" either way.
  static CBuildingUnit* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& pos,
                                           int entityId, bool occupy);

  ~CBuildingUnit() override;

  // ---- CEntity ----------------------------------------------------------------
  // Robs gold, oil and steel in proportion to the hit, then takes the hit.
  void delHp(int damage, CEntity* attacker) override;
  // The footprint corners plus the position; false without corners.
  bool getVecPoints(std::vector<engine::Vec2>& out) override;
  // Replay: placements and moves are dropped, a due death kills; a step a
  // building cannot carry out gives way (ReplaySteps). `clock` counts down,
  // so a step is due once clock <= its time.
  void doActionList(float clock, float dt) override;
  // Unless dead: an attack or heal goal aimed at `gone` gives way to idle.
  void refreshTarget(CEntity* gone) override;
  void setDead() override;
  bool Think(float dt) override;
  // No goal: done; GOAL_BUILD draws the countdown and reports or finishes,
  // but never ends by itself; every other goal ends only through the
  // building itself.
  bool IsCurrentGoalFulfilled() override;
  // The end of the death effect: the ruin stays visible.
  bool deadEnd(int kind, std::string name) override;

  // ---- own virtuals -------------------------------------------------------------
  virtual bool initBuildindUnit(int camp, int nameId, int lv, const engine::Vec2& pos, int entityId,
                                bool occupy);
  // The level's data after a finished upgrade; only PROP_LV + 1 without the
  // next level's row. An own building also updates the player: store
  // capacities, troop room (10008), shop count (10000), troop unlocks (10009).
  virtual void upgradeData();
  virtual void setSelect(bool selected, bool hideArrows);
  using CEntity::setSelect;
  // Both production doors back to status 1.
  virtual void doorClose(engine::Node* node);

  // ---- resources ----------------------------------------------------------------
  // Reads production type, capacity and speed of the current level's row and
  // takes `stored`; without a row nothing changes.
  void setStoreResource(msg::resource_info stored);
  // Adds to gold (1), steel (2) or oil (3) without a cap.
  void addStoreResource(int type, int amount);
  // Whole units of `produced` go into the store (capped at the capacity) once
  // more than one has gathered; the fraction stays in `produced`.
  void addResource(float& produced);
  // Collects when a tip is up or `force`; false and nothing otherwise.
  bool collectResource(bool force);
  bool callbackCollectEnd(int kind, std::string name);
  void showCollectNum(engine::Node* label);
  void callbackMoveEnd(engine::Node* node);
  int getProduceResource() const;
  // The first positive capacity of gold, steel, oil, diamond; 0 when none.
  int getMaxStorage() const;
  bool canCollect() const;
  msg::resource_info getStoreResource() const { return m_storeResource; }
  msg::resource_info getRobResource() const { return m_robResource; }
  msg::resource_info getStorageMax() const { return m_storageMax; }
  int getTypeProduce() const { return m_nTypeProduce; }
  float getResourceProduceSpeed() const { return m_fResourceProduceSpeed; }
  void setCollectTips(bool tips) { m_bCollectTips = tips; }
  bool hasCollectTips() const { return m_bCollectTips; }
  long long getLastCollectTime() const { return m_nLastCollectTime; }

  // ---- placement and moving -------------------------------------------------------
  void moveStart(bool freeTiles);
  // The second argument is not used.
  void moveBuilding(const engine::Vec2& pos, bool unused);
  void moveEnd(bool hideArrows);
  void backPosition(bool hideArrows);
  void setBerth(bool canBerth);
  void setChassisEnabled(bool enabled);
  void createUnableArea();
  bool isOccupyByBuilding(const engine::Vec2& tile);
  engine::Vec2 getOriginPos() const { return m_vOriginPos; }
  bool canBerth() const { return m_bCanBerth; }
  bool isChassisEnabled() const { return m_bChassisEnabled; }
  bool isMoving() const { return m_bMoving; }
  bool isPlanBuild() const { return m_bPlanBuild; }
  void setPlanBuild(bool plan) { m_bPlanBuild = plan; }
  void addBuildMenu();
  void removeBuildMenu();

  // ---- labels -------------------------------------------------------------------
  void setBaseInfoVisible(bool visible);
  bool isBaseInfoVisible() const;
  // Shows the information label and hides it again 2 s later (unless selected).
  void delayHideBaseInfo();
  void updateBaseInfoHide(float dt);

  // ---- walls --------------------------------------------------------------------
  // Side 0..3 checks one neighbour, 9 all four.
  void checkRampart(int side);
  // 0 "left_up", 1 "right_up", 2 "left_down", 3 "right_down"; others nothing.
  void showDoor(int side, bool visible);

  // ---- build and upgrade ------------------------------------------------------------
  // Starts or resynchronises the countdown `elapsed` seconds into it.
  void setBuildTime(long elapsed);
  // Whole seconds left while building, else 0.
  long long getBuildTime();
  long long getUpgradeTime() const { return m_nUpgradeTime; }
  void DrawBuildTime(float elapsed);
  // Ends a build or upgrade; `levelUp` false ends a cancelled one.
  void accomplishUpgrade(bool levelUp);
  void setBuildingProp(const MapRow& row);
  void waitUpgrade();
  // The next level's cost; false (cost untouched) without its row.
  bool getUpgradeCost(msg::resource_info& cost);
  bool isFinishSent() const { return m_bFinishSent; }

  // ---- production visuals --------------------------------------------------------------
  void produceItem(int unitNameId);
  void placeUnit(bool air, bool tank);
  void addRepairAni();
  void removeRepairAni();
  void addProduceTroopAni();
  void removeProduceTroopAni();

  // ---- nodes (null when missing) -----------------------------------------------------
  engine::Node* getChassisNode() const { return m_pChassisNode; }
  engine::Node* getArrowNode() const { return m_pArrowNode; }
  engine::Sprite* getMainPartNode() const { return m_pMainPart; }
  engine::Label* getBuildTimeLabel() const { return m_pBuildTimeLabel; }
  engine::Label* getBaseInfoLabel() const;
  engine::Node* getTroopIcon() const { return m_pTroopIcon; }
  engine::Node* getCollectTip() const { return m_pCollectTip; }
  engine::Node* getCollectAni() const { return m_pCollectAni; }
  engine::Node* getBuildOkBtn() const { return m_pBuildOkBtn; }
  engine::Node* getBuildCancelBtn() const { return m_pBuildCancelBtn; }
  engine::Node* getRepairAni() const { return m_pRepairAni; }
  engine::Node* getProduceTroopAni() const { return m_pProduceTroopAni; }

 protected:
  CBuildingUnit() = default;

  // Keeps `node` in `slot` with a reference of its own (the previous one is
  // taken off the map and released).
  static void hold(engine::Node*& slot, engine::Node* node);
  // Takes the node in `slot` off its parent and drops the reference.
  static void drop(engine::Node*& slot);
  bool isOwn();
  // Blood-bar height h and the build buttons' half distance w.
  float barHeight() const;
  float buttonOffset() const;
  // The widgets that follow the building over the map.
  void placeFloatingNodes(const engine::Vec2& pos);
  // The pieces of initBuildindUnit, in its order.
  engine::Sprite* findMainPicture() const;
  // The hidden footprint overlay (one sprite per footprint tile) and the
  // hidden move arrows at the midpoints of the footprint's edges.
  void createOverlayAndArrows();
  // The footprint corner points from the unit configuration's "vec".
  void readFootprintCorners(int nameId);
  // The hidden build-time label, information label and troop icon.
  void createLabels(const engine::Vec2& pos);
  // HP, defence, the information label's text and place and the next
  // level's build time, from the table row of (nameId, level), when present.
  void readLevelRow(int nameId, int level, const engine::Vec2& pos);
  void productionStep(float dt);

  engine::Node* m_pChassisNode = nullptr;  // child of the main part (or of the building)
  engine::Node* m_pArrowNode = nullptr;    // child
  bool m_bChassisEnabled = true;
  bool m_bCanBerth = true;
  engine::Vec2 m_vOriginPos;
  engine::Sprite* m_pMainPart = nullptr;       // a part's picture, child of the building
  engine::Label* m_pBuildTimeLabel = nullptr;  // child
  int m_nTypeProduce = 0;
  float m_fResourceProduceSpeed = 0;  // units per second
  msg::resource_info m_storageMax;
  float m_fProduceRemainder = 0;
  msg::resource_info m_storeResource;
  msg::resource_info m_robResource;
  bool m_bMoving = false;
  bool m_bPlanBuild = false;
  bool m_bCollectTips = false;
  long long m_nUpgradeTime = 0;  // seconds
  bool m_bFinishSent = false;
  long long m_nLastCollectTime = 0;  // seconds since the epoch

  // Held references (see hold): on the tile map's UI layer or the map.
  engine::Node* m_pCollectAni = nullptr;
  engine::Node* m_pCollectTip = nullptr;
  engine::Node* m_pBuildOkBtn = nullptr;
  engine::Node* m_pBuildCancelBtn = nullptr;
  engine::Node* m_pRepairAni = nullptr;
  engine::Node* m_pProduceTroopAni = nullptr;
  engine::Node* m_pTroopIcon = nullptr;
  engine::Node* m_pBaseInfoLabel = nullptr;          // an engine::Label
  std::vector<engine::Sprite*> m_vecChassisSprites;  // children of m_pChassisNode
};
