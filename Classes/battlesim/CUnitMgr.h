#pragma once
// The registry of the entities of one map: by entity id, by kind (name id),
// and by side (the local player's or the other, fixed at registration). It
// answers the target queries of units, turrets, bullets and skills, keeps the
// live counts of both sides through deaths, pauses and resumes every entity
// and steps the replays. The entities are engine nodes held by the tile map;
// the manager does not own them.
//
// An entity id registers once: a second entity with a registered id is
// refused. Removing an entity makes every other entity forget it as a target
// first, so no goal keeps a pointer to an entity that has left.
//
// Exactly one manager is current (getUnitMgr()). The local entity ids start
// again at 1 once no manager is left. Main thread only.

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"

class Boss;
class CBuildingUnit;
class CEntity;

class CUnitMgr : public engine::Node {
 public:
  static CUnitMgr* create();
  static CUnitMgr* getUnitMgr();
  ~CUnitMgr() override;
  bool init() override;

  // Camp a is hostile to camp b: camp 0 (the system side) to every positive
  // camp, any other camp to every camp but itself.
  static bool IsEnemy(int a, int b);
  // Whether an entity of unitType is in the target group of targetType.
  static bool MatchTargetType(int unitType, int targetType);
  static bool isAirUnit(int unitType);

  // Makes a unit of the kind's unit type (the unit configuration), registers
  // it, puts it on the tile map and on its side; entityId 0 takes a local id.
  // Null when the class fails or the id is registered already (then the
  // entity gives its tiles back and goes).
  CEntity* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point, int entityId);
  // The same for buildings; `flag` takes the footprint tiles. Wall pieces join
  // neither side.
  CEntity* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& point, int entityId,
                              bool flag);
  // A boss of the kind's unit type (a turret for UNIT_BOSS_TURRET, taking
  // its tiles; a unit otherwise), entity id local, with its skill stages.
  // Null when the kind's class is not a boss (the entity made stays).
  Boss* createBoss(int camp, int nameId, int lv, const engine::Vec2& point,
                   const google::protobuf::RepeatedPtrField<msg::bb_skill_info>& stages);
  // Wall pieces (kind 30000) on every tile of the row or column between the
  // tiles of two map points, both ends included, tiles off the map skipped;
  // one piece at `from` when `to` is the zero point; none on a diagonal.
  void createRampart(int camp, int lv, const engine::Vec2& from, const engine::Vec2& to);
  // Wall linking hooks; they do nothing.
  void createWall(int camp, CBuildingUnit* wall);
  void destroyWall(const engine::Vec2& tile);
  void upgradeWall(CBuildingUnit* wall);
  // The run of wall pieces of the same level through `wall` along its row
  // (else its column), from one end to the other.
  void selectWall(CBuildingUnit* wall, std::vector<CBuildingUnit*>& out);
  // The tile map's occupier of the tile when it is a building; null off the map.
  CBuildingUnit* getBuildingByTile(const engine::Vec2& tile) const;
  // Live buildings, ascending id.
  void getAllBuilding(std::vector<CBuildingUnit*>& out) const;
  // The barracks (of the last army production reply) with the most free troop
  // room for a barracks kind: the first with the largest room above 0; 0
  // when none has room or a table is missing.
  int getMaxUsableCapacityByName(int nameId) const;
  // Called by an entity's destructor: the entity leaves the registry, its
  // side and count (when it is the one registered under its id) and every
  // goal that names it.
  void entityGone(CEntity* e);

  CEntity* getEntityByID(int id) const;
  // The running manager's building with that entity id; null without a
  // manager, for an id below 1, or when that entity is not a building.
  static CBuildingUnit* buildingById(int entityId);
  // Every registered entity of the kind, dead ones included, in registration order.
  std::vector<CEntity*> getEntityByNameID(int nameId) const;
  // The first live entity (ascending id) whose position is on the tile.
  CEntity* getEntityByTile(const engine::Vec2& tile) const;
  // Every live entity whose hit point lies closer than radius.
  std::vector<CEntity*> getUnitsByArea(const engine::Vec2& center, float radius) const;
  // Nearest hostile (or friendly, optionally hurt) entity of the preferred
  // kinds, strictly between minDist and maxDist; ties to the first met.
  CEntity* getEnemyUnitByPrefer(CEntity* e, const std::set<int>& nameIds, float maxDist,
                                float minDist) const;
  CEntity* getSelfUnitByPrefer(CEntity* e, const std::set<int>& nameIds, float maxDist,
                               float minDist, bool hurtOnly) const;
  // Nearest target (enemy) or friend, strictly between minDist and maxDist;
  // ties to the lowest entity id.
  CEntity* getUnitNearest(CEntity* e, float maxDist, bool enemy, float minDist,
                          bool hurtOnly) const;

  // Every live entity drops e as a target.
  void refreshTarget(CEntity* e);
  // Bookkeeping of a death: the entity leaves its side and count, and is
  // drawn under the living. It stays registered.
  void unitDead(CEntity* e);
  int getEnemyCount() const { return m_nEnemyCount; }
  int getPlayerCount() const { return m_nPlayerCount; }
  // Unregisters the entity and removes it from the map on the next action
  // step; a living entity leaves its side and count, as a death does.
  void removeUnit(CEntity* e);
  // Renames an entity id everywhere, the sides included.
  void alterEntityID(int oldId, int newId);
  // Open-ended pause of every entity, or its end.
  void pauseAll(bool pause);
  // Holds the field's idle turns until releaseField: an idle turret neither
  // searches nor turns at random, and its idle time stands still. Those
  // turns draw from the battle's generator and set facings that no record
  // holds, so a battle's base keeps them for the start, however long the
  // deployment takes, and a replay's for the end of its lead-in. The ticks
  // of the entities registered now wait (their phase too, which no record
  // holds either), except those of buildings counting an upgrade down, and
  // a turret that ticks keeps its idle turns all the same (CTurrent::Think).
  // Everything else runs on: upgrades finish, actions (timed effects,
  // passives) run out from the build.
  void holdField();
  void releaseField();
  bool isFieldHeld() const { return m_bFieldHeld; }
  // Entities of a camp (every camp when negative) whose dead state is `dead`.
  void getAllUnit(int camp, std::vector<CEntity*>& out, bool dead) const;
  // Live entities hostile to the camp.
  void getAllEnemyUnit(int camp, std::vector<CEntity*>& out) const;
  void removeAllUnit();
  // One replay step for every live entity, in ascending id.
  void doActionList(float time, float dt);
  // Every live entity whose recorded death is due dies now
  // (CEntity::takeRecordedDeath), in ascending id; answers how many did.
  // Asked every replay frame: only the deaths scheduled through
  // scheduleRecordedDeath are looked at, not every entity.
  int takeRecordedDeaths(float time);
  // An entity handed replay steps whose first death is at `time` (the
  // clock counts down to it).
  void scheduleRecordedDeath(float time, int entityId);

  // Called by an entity of side `side` (0: enemy, 1: player) that moved.
  static void noteMove(int side) { ++s_sideMoves[side & 1]; }

  // The current manager (the newest made; cleared when it goes). Screens
  // that make their own manager make it current; nothing else writes it.
  static CUnitMgr* m_pUnitMgr;

 protected:
  CUnitMgr() { ++s_nLiveManagers; }

 private:
  friend class CUnitMgrPeer;  // tests register entities of their own classes

  // Registration, as each create function does it once the entity exists:
  // false (nothing registered, one log line) for a null entity or an id that
  // is registered already. Wall pieces are on neither side.
  bool registerEntity(CEntity* e);
  // The id leaves the side it is on, and that side's live count drops.
  void leaveSide(int id);

  // Managers alive now: the local entity ids restart only when the last one
  // goes, so a manager never meets a local id it registered already.
  static int s_nLiveManagers;

  std::map<int, CEntity*> m_entities;
  // Scheduled recorded deaths, a heap with the latest time (the first due
  // on a clock counting down) on top.
  std::vector<std::pair<float, int>> m_recordedDeaths;
  bool m_bFieldHeld = false;
  std::vector<int> m_heldIds;  // the entities whose ticks holdField holds
  std::map<int, std::vector<int>> m_kinds;
  // The sides, by ascending id, with the entity at hand: target searches walk
  // them on every tick.
  std::map<int, CEntity*> m_enemySide;
  std::map<int, CEntity*> m_playerSide;
  // Flat copies of the sides in the same order, for the nearest-unit scan;
  // rebuilt on the first scan after a side changed (m_nSidesVersion moves on
  // with every change of either side).
  const std::vector<CEntity*>& flatSide(const std::map<int, CEntity*>& side) const;
  uint64_t m_nSidesVersion = 1;
  mutable std::vector<CEntity*> m_flatSides[2];  // enemy side, player side
  mutable uint64_t m_flatVersions[2] = {0, 0};

  // A grid of buckets over one side's positions for the nearest-unit scan,
  // valid while neither the side nor any position on it changed. Buildings
  // stand still, so the units' searches for them look into a few buckets
  // instead of the whole side; a side whose entities keep moving is scanned
  // in full as before. Both ways take the same entity: the nearest, ties to
  // the lowest id.
  struct SideIndex {
    bool valid = false;
    uint64_t sidesVersion = 0;  // m_nSidesVersion it was built on
    uint64_t moves = 0;         // s_sideMoves of the side it was built on
    // The state at the previous scan: an index is built only once a side
    // stood still between two scans.
    uint64_t lastSidesVersion = 0;
    uint64_t lastMoves = UINT64_MAX;
    float x0 = 0;
    float y0 = 0;
    // The box that holds every position of the side (x0, y0 its least corner).
    float x1 = 0;
    float y1 = 0;
    float cell = 0;  // bucket side (map points)
    int cols = 0;
    int rows = 0;
    float lastColumn = 0;  // cols - 1 and rows - 1, as the searches clamp to them
    float lastRow = 0;
    std::vector<uint32_t> cellStart;  // cols * rows + 1 offsets into items, row by row
    // An entity of the side in its bucket: its place in the flat side and its
    // position, which stays as it was while the index is valid.
    struct Item {
      float x;
      float y;
      uint32_t place;
    };
    std::vector<Item> items;  // by bucket, ascending place within each
    // Scratch of a build (each place's bucket, each bucket's next free slot),
    // kept so that the rebuild of a marching side, once a tick, allocates
    // nothing once the side's size has been met.
    std::vector<uint32_t> cellOf;
    std::vector<uint32_t> fill;
  };
  // The side's index when it can be used, else null. Asked on every search:
  // the check of a current index is here, the rest in checkIndex.
  const SideIndex* usableIndex(int which) const {
    const SideIndex& index = m_sideIndex[which];
    if (index.valid && index.sidesVersion == m_nSidesVersion && index.moves == s_sideMoves[which]) {
      return &index;
    }
    return checkIndex(which);
  }
  const SideIndex* checkIndex(int which) const;
  static void buildIndex(SideIndex& index, const std::vector<CEntity*>& flat);
  mutable SideIndex m_sideIndex[2];
  static uint64_t s_sideMoves[2];
  int m_nEnemyCount = 0;
  int m_nPlayerCount = 0;
};
