#pragma once
// Ground combat unit (tanks and the other troop kinds): an entity that stands
// on its tiles and acts through its goals. Each 0.05 s tick it searches
// targets (idle and walking units within their defend range, attacking ones
// within their fire radius), keeps or switches its target, walks A* paths
// (around obstacles, or straight through walls when the way round is too
// long), turns its parts before moving or firing, and fires its ground, air
// or skill weapon at the fire rate.
//
// Troops take their values from the troop table by kind and level and their
// weapons from the unit configuration ("weapon", "air_weapon",
// "skill_weapon", "noswitch"). A shot puts the unit in STATUS_FIRE (or
// STATUS_SKILL_FIRE) until fireEnd, one fire-rate period (divided by the
// speed-up) later. A kind without a troop row takes its values from the boss
// table and shows a boss sign beside its blood bar.
//
// Main thread only.

#include <deque>
#include <set>
#include <string>

#include "battlesim/CEntity.h"
#include "battlesim/WeaponOwner.h"

class CUnitMgr;
class CWeapon;

class CCombatUnit : public CEntity, public WeaponOwner {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static CCombatUnit* create(int camp, int nameId, int lv, const engine::Vec2& point, int entityId);
  static CCombatUnit* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                       int entityId) {
    return create(camp, nameId, lv, point, entityId);
  }

  virtual bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                              int entityId);
  virtual int getShootType() const { return m_nShootType; }
  virtual TARGET_RANGE getTargetRange() const { return m_eTargetRange; }
  virtual bool getNoSwitch() const { return m_bNoSwitch; }

  // Orders. Walk to a map point (replaces every goal).
  void GotoTarget(const engine::Vec2& point);
  // Attack that entity (replaces every goal); ignored while paused.
  void AttackTarget(CEntity* target);
  // Patrol around that entity within the defend range.
  virtual void GuardTarget(CEntity* guarded);
  void setSkillWeapon(float multiply, float chance, TARGET_RANGE range, float radius);
  // From now on the unit no longer fires.
  void setSilent() { m_bSilent = true; }
  bool isSilent() const { return m_bSilent; }

  // Degrees counter-clockwise from the right of the "weapon" part; 0 without one.
  float getWeaponDir() override;
  // Direction index of the "weapon" part; 0 without one.
  int getWeaponDir(bool& mirrored);
  // Heading (degrees clockwise from up) from the unit to the point.
  float getDirection(const engine::Vec2& point);
  float getDir(const engine::Vec2& point, float& heading);
  // Every part aims at the point; true once all face it.
  virtual bool tryTurn(engine::Vec2& point);
  static float absMin(float a, float b);

  bool Think(float dt) override;
  // Target search; true when a new attack goal was inserted.
  virtual bool updateTarget(bool useDefRange);
  // A path to the target when none is held (connect or direct, see the source).
  virtual void updatePath(CEntity* target);
  virtual bool tryFire(CEntity* target);
  virtual void firing(CEntity* target);
  virtual void fireEnd(engine::Node* node);
  // One step along the path.
  void MoveUnit(float dt);
  // Air units drift to their hover point while firing.
  void FloatUnit(float dt);

  // Goal end: no goal: done; firing: not done; attack, chase and heal goals
  // end with their target (null or dead; a direct-path ground attack also
  // after 3 s); wait and pause goals once the timer passes 0; a go-to goal
  // once its path is used up.
  bool IsCurrentGoalFulfilled() override;
  // Unless dead: an attack or heal goal aimed at `gone` gives way to idle.
  void refreshTarget(CEntity* gone) override;
  // A wall fell at `tile` (zero: anywhere): within 10 tiles, a unit not on a
  // go-to goal re-plans from idle.
  virtual void refreshTarget(const engine::Vec2& tile);
  // Replay: keeps the steps and walks the map points of their tiles in order.
  void setActionList(const google::protobuf::RepeatedPtrField<msg::entity_action>& list) override;
  // One replay step on the head of the record (clock: battle seconds left):
  // moves walk toward their tile until due, a due shot snaps the unit onto
  // its recorded tile and fires at what stands on the target tile, a due
  // attack chases the entity of that id, a due death kills. Nothing while
  // the record is empty, the unit is dead or firing.
  void doActionList(float time, float dt) override;
  // Shows the boss sign of a boss hostile to the player, then the bar.
  void updateBloodBar() override;
  // Hides the boss sign with the bar.
  void delayBloodBarHide(float dt) override;
  // The end of the death effect: the boss sign hidden, the effect goes.
  bool deadEnd(int kind, std::string name) override;
  engine::Node* getBossSign() const { return m_pBossSign; }

  const std::deque<engine::Vec2>& getPath() const { return m_path; }
  bool isDirectPath() const { return m_bDirectPath; }
  // Defend range from the boss table (fromTable, as stored, also below 1)
  // or the whole map's area.
  void setDef(bool fromTable);
  float getDefRange() const { return m_fDefRange; }
  void setDefRange(float range) { m_fDefRange = range; }
  CWeapon* getWeapon() const { return m_pWeapon; }
  CWeapon* getAirWeapon() const { return m_pAirWeapon; }
  const std::set<int>& getFavour() const { return m_setFavour; }

 protected:
  CCombatUnit() = default;
  // Distance used for the fire radius: to the target's outline when it has
  // one, else between positions less the target's width.
  float distanceTo(CEntity* target);
  engine::Vec2 tileOf(const engine::Vec2& point) const;
  // Follows a moved target: more than one tile off the goal's point, the
  // point follows and the path is dropped.
  void followTarget(CEntity* target);
  CWeapon* makeWeapon(int weaponId);
  // The preferred enemy within `radius`, else the nearest one; null when none.
  CEntity* pickEnemy(CUnitMgr* mgr, float radius);
  // Shows the target marker on the first target the unit ever picks.
  void markFirstTarget(CEntity* target);
  // Drops the path, inserts a goal of `type` at the target's tile (flag 0) and
  // tells the fire callback.
  void insertTargetGoal(int type, CEntity* target, float timer);
  // The values of a kind without a troop row (a boss), and its boss sign.
  void initFromBossTable(int nameId, int lv);

  int m_nShootType = 0;
  TARGET_RANGE m_eTargetRange = RANGE_SINGLE;
  bool m_bNoSwitch = false;
  std::deque<engine::Vec2> m_path;
  // Each move asks for the next waypoint's tile: it stays until it is reached.
  TileMemo m_waypointTile;
  bool m_bDirectPath = false;
  CWeapon* m_pWeapon = nullptr;  // children of the unit
  CWeapon* m_pAirWeapon = nullptr;
  std::set<int> m_setFavour;
  float m_fAttackMultiply = 1.0f;
  float m_fDefRange = 0;
  engine::Vec2 m_hoverPoint;
  float m_fDamageRange = 0;
  bool m_bTargetShown = false;
  engine::Node* m_pBossSign = nullptr;  // child beside the blood bar, or null
  float m_fSkillChance = 0;
  float m_fSkillMultiply = 0;
  TARGET_RANGE m_eSkillRange = RANGE_SINGLE;
  float m_fSkillRadius = 0;
  CWeapon* m_pSkillWeapon = nullptr;
  bool m_bSilent = false;
};
