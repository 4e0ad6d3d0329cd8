#pragma once
// Base of everything that stands on a battle or base map: combat units,
// buildings, wall pieces, turrets and bosses. An engine node, a child of the
// tile map, created through the concrete classes.
//
// This base holds what every entity has in common and needs no screen: the
// property map (hit points and attacks kept masked in memory), entity ids,
// the attack, speed and range arithmetic with the generals' extra
// percentages, damage with its minimum of 1 and healing, death, the segmented
// blood bar with its hide delay, the entity's tiles on the map, and the goal
// machine: a current goal and a queue of waiting goals, stepped by a 0.05 s
// tick once the entity enters the scene. Status effects, parts, weapons,
// skills and the unit manager build on it.
//
// Property keys (PROP_TYPE) 0, 1, 2 and 18 hold ints masked with the entity's
// own IntEncrpt; writing key 0 also writes key 18 (setting the maximum HP
// refills the current HP). Absent keys read as Null (0).
//
// Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "battlesim/IntEncrpt.h"
#include "battlesim/ReplaySteps.h"
#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"

class CUnitPart;
class EntityPropCallback;

// PROP_STATUS values; each part shows the sprites of its status.
enum ENTITY_STATUS {
  STATUS_STAND = 0,
  STATUS_IDLE = 1,
  STATUS_MOVE = 2,
  STATUS_FIRE = 3,
  STATUS_DEAD = 6,
  STATUS_UPGRADE = 7,
  STATUS_SKILL_FIRE = 11,
};

// PROP_UNIT_TYPE values (the unit configuration's "type").
enum UNIT_TYPE {
  UNIT_BUILDING = 0,
  UNIT_WALL = 1,
  UNIT_TANK = 100,
  UNIT_TURRET = 102,
  UNIT_AIR = 103,
  UNIT_BLAST = 104,
  UNIT_BOSS_TURRET = 105,
  UNIT_FREEZE_TURRET = 106,
  UNIT_MIND_TURRET = 107,
  UNIT_BOSS_TANK = 108,
  UNIT_BOSS_AIR = 109,
};

// What an entity can hit.
enum TARGET_TYPE { TARGET_GROUND = 0, TARGET_AIR = 1, TARGET_ALL = 2 };

class CEntity : public engine::Node {
 public:
  // The goal machine's tick, seconds of game time.
  static constexpr float kTick = 0.05f;
  // The screens that run a battle step the whole simulation in fixed steps
  // of this length (engine::FixedStepHold), three to a tick, so neither the
  // frame time nor the play speed changes a battle, and a frame of 1/60 s at
  // speed 1 is one step.
  static constexpr float kBattleStep = 1.0f / 60;
  enum PROP_TYPE {
    PROP_TOTAL_HP = 0,     // int, masked; writing it also writes PROP_CUR_HP
    PROP_GROUND_ATK = 1,   // int, masked
    PROP_AIR_ATK = 2,      // int, masked
    PROP_DEFENSE = 3,      // int
    PROP_FIRE_RADIUS = 4,  // float, map points at low resolution
    PROP_FIRE_RATE = 5,    // float, seconds between shots
    PROP_MOVE_SPEED = 6,   // float, map points per second at low resolution
    PROP_LV = 9,
    PROP_CAMP = 10,       // owner uid; 0 is the system side
    PROP_STATUS = 11,     // ENTITY_STATUS
    PROP_GOAL_TYPE = 13,  // read only: the current goal's type
    PROP_UNIT_TYPE = 14,  // UNIT_TYPE
    PROP_ENTITY_ID = 15,
    PROP_NAME_ID = 16,   // configuration id of the kind
    PROP_VISIBLE = 17,   // bool, never written
    PROP_CUR_HP = 18,    // int, masked
    PROP_OCCUPY = 20,    // bool: the entity takes its chassis tiles
    PROP_SELECTED = 21,  // bool
    PROP_DESC = 24,      // string
    PROP_BLOODBAR = 25,  // string "cells,height"; empty: no blood bar
    PROP_HIT = 26,       // string "x,y": the hit point's offset from the origin
  };

  // What a shot hits: its target only, or everything matching within its radius.
  enum TARGET_RANGE { RANGE_SINGLE = 0, RANGE_AREA = 1 };

  enum GOAL_TYPE {
    GOAL_BUILD = 1,
    GOAL_IDLE = 2,
    GOAL_GUARD = 3,
    GOAL_ATTACK = 4,
    GOAL_GOTO = 5,
    GOAL_CHASE = 6,
    GOAL_HEAL = 7,
    GOAL_WAIT = 8,
    GOAL_PAUSE = 9,
    // Keeps the entity alive whatever its HP; new goals wait behind it.
    GOAL_HOLD = 10,
    GOAL_WAIT_UPGRADE = 11,
  };

  // One goal. The entity that takes it owns it (and its sub-goal); the entity
  // pointers are not owned.
  struct GOAL {
    int type = 0;
    int flag = 0;        // 1 for go-to and guard goals and for goals made without a target
    float timer = 0;     // seconds, counted up by CountDown
    engine::Vec2 point;  // target tile, destination or patrol point
    CEntity* target = nullptr;
    engine::Vec2 extent;  // guard goals: patrol extent in tiles
    CEntity* guarded = nullptr;
    GOAL* subGoal = nullptr;  // owned
  };

  // Tags of the timed effects' actions and effect children.
  enum EFFECT_TAG {
    TAG_PAUSE_EFFECT = 548,       // removed when a pause ends
    TAG_INVINCIBLE_EFFECT = 627,  // removed when invincibility ends
    TAG_BURST_EFFECT = 666,
    TAG_BURST_ACTION = 667,
    TAG_TARGET_MARK = 668,
    TAG_PAUSE_ACTION = 669,
    TAG_INVINCIBLE_ACTION = 670,
    TAG_FREEZE_EFFECT = 671,
    TAG_FREEZE_ACTION = 672,
    TAG_MIND_EFFECT = 673,
  };

  // The battle screen that listens, or null (no battle screen up).
  static EntityPropCallback* m_pCallBack;
  // Restarts the local entity ids at 1.
  static void clearEntityID();

  ~CEntity() override;

  using engine::Node::init;
  // Base initialisation: ids, camp, level and the defaults of the property map.
  // entityId 0 takes the next local id (the first is 1).
  virtual bool init(int camp, int nameId, int entityId, int lv);
  // Places the entity; with occupy (and unless it flies) it takes its tiles.
  // The draw order follows the map (100 above it for air units).
  virtual void setPosition(const engine::Vec2& point, bool occupy);
  using engine::Node::setPosition;
  // Every move of the node: a move of an entity on a side also tells the
  // unit manager, whose nearest-unit index of that side is then stale.
  void setPosition(const engine::Vec2& point) override;
  // The unit manager's side of the entity (0: the enemy side, 1: the
  // player's), -1 before it joins one.
  void setMoveSide(int side) { m_nMoveSide = side; }

  // Damage after the shooter subtracted the defence: reduced by the extra
  // defence, at least 1; an attacker (not null) raises the hit count.
  virtual void delHp(int damage, CEntity* attacker);
  // Heals up to the maximum; nothing when dead or not hurt.
  virtual void addHp(int amount);
  virtual int getCurrentHp();
  virtual void setCurrentHp(int hp);
  // Raises the maximum HP (and so refills) by a whole percentage.
  virtual void addTotalHp(int percent);

  virtual engine::Value getPropValue(int key);
  virtual void setPropValue(int key, const engine::Value& value);

  // Current HP below 1, unless the current goal is GOAL_HOLD.
  virtual bool isDead();
  virtual bool IsVisible();
  // Maximum HP above current HP.
  virtual bool isHurt();
  virtual void setStatus(int status);
  virtual int getStatus();
  virtual float getFireRate();
  // Scaled for high resolutions.
  virtual float getFireRadius();
  virtual void addFireRadius(int percent);
  virtual int getNameID();
  virtual int getCamp();
  virtual int getEntityID();
  virtual int getLv();
  virtual int getType();
  // With the extra speed, scaled for high resolutions.
  virtual float getSpeed();
  virtual engine::Size getUnitSize();
  // The air attack against air targets, else the ground attack, with the
  // extra attack.
  virtual int getATK(CEntity* target);
  virtual void addATK(int percent);
  virtual int getTargetType();
  virtual int getDefense();
  virtual engine::Vec2 getHitPos();
  virtual void setExtDef(int percent) { m_nExtDef = percent; }
  virtual void setExtAtk(int percent) { m_nExtAtk = percent; }
  virtual void setExtSpd(int percent) { m_nExtSpd = percent; }
  int getExtAtk() const { return m_nExtAtk; }
  int getExtDef() const { return m_nExtDef; }
  int getExtSpd() const { return m_nExtSpd; }
  virtual void freeChassis(const engine::Vec2& point);
  virtual bool isFire();
  virtual int getHp();
  virtual int getSrcCamp() { return m_nSrcCamp; }
  // Death: HP to 0, the bar hidden, STATUS_DEAD; then the death skill is
  // tried (CSkill::trySkill, type SKILL_RELIVE). When it fires the entity
  // stays counted and registered; otherwise its skill button is disabled, the
  // manager counts the death, the screen is told and the tiles are freed.
  // An entity dies once: a second call (a kill and a pending delayed death,
  // a script or a skill on the dead) does nothing until relive.
  virtual void setDead();
  virtual int getFireTimes() { return m_nFireTimes; }
  virtual int getHitTimes() { return m_nHitTimes; }
  virtual void initBloodBar();
  virtual void updateBloodBar();
  virtual void delayBloodBarHide(float dt);
  virtual void occupyChassis();
  virtual void delRealHP(int amount);

  // Told the animation id and the movement name when a status effect ends;
  // answers whether the effect goes away.
  using EffectCallback = std::function<bool(int, const std::string&)>;
  // The unit table's effect of the status: an armature child (at the
  // entity's origin, z 50, tagged with its id) or, for STATUS_DEAD, on the
  // tile map at the hit point (z 2000); dead effect 524 is a frame animation
  // without callback. Nothing when the kind has no effect for the status.
  virtual void playEffectByStatus(int status, const EffectCallback& callback);
  // Hides the status effect's child and lets it remove itself.
  virtual void stopEffectByStatus(int status);

  // Keeps a copy of the skill tried at death.
  virtual void setSkill(const msg::boss_skill_info& skill);
  const msg::boss_skill_info* getDeathSkill() const { return m_pDeathSkill.get(); }
  // Back from a death whose skill fired: node resumed, its actions stopped,
  // HP refilled, idle.
  virtual void relive();
  virtual void PlayParticle(int) {}
  // Removes the child with that tag.
  virtual void StopParticle(int tag);
  virtual void setSelect(bool selected);
  // Every part turns to (direction mod 16) x 22.5 degrees.
  virtual void setDirection(int direction);
  // The first part of that name, or null.
  CUnitPart* getPart(const std::string& name) const;
  // The sprite parts in configuration order (owned).
  const std::vector<CUnitPart*>& getParts() const { return m_vecParts; }
  // The outline corners in map points (buildings); false and nothing added
  // for entities without one.
  virtual bool getVecPoints(std::vector<engine::Vec2>& /*out*/) { return false; }
  // Replaces the recorded replay steps with a copy of the usable ones
  // (ReplaySteps::copyChecked). An entity handed steps without a death
  // survived the recorded battle: from then on hits stop at 1 HP, so the
  // replay never shows a destruction that did not happen.
  virtual void setActionList(const google::protobuf::RepeatedPtrField<msg::entity_action>& list) {
    ReplaySteps::copyChecked(list, m_actionList, getEntityID());
    m_bRecordedSurvivor = !ReplaySteps::hasDeath(m_actionList);
    scheduleRecordedDeath();
  }
  bool isRecordedSurvivor() const { return m_bRecordedSurvivor; }
  // Replays: the first recorded death of the steps, once due (the replay
  // clock has come down to its time), is carried out with the steps before
  // it dropped, even while the simulation holds the entity's record back
  // (a unit firing). Answers whether the entity died.
  bool takeRecordedDeath(float clock);
  // Whether takeRecordedDeath would carry a death out now.
  bool hasDueRecordedDeath(float clock) const;
  // Tells the unit manager when the first recorded death of the steps is due.
  void scheduleRecordedDeath();
  const google::protobuf::RepeatedPtrField<msg::entity_action>& getActionList() const {
    return m_actionList;
  }

  // ---- timed effects -----------------------------------------------------------
  // A dead entity takes none of them (a shot in flight may reach it after its
  // death); ending one is always allowed.
  // Both in hundredths of a second: stands `duration` (shortened by general
  // skill 2 of its own camp) and cannot be frozen again until duration +
  // immunity have passed.
  virtual void freezeUnit(float duration, float immunity);
  // The freeze or its immunity is running.
  virtual bool isFreeze();
  virtual void freezeEnd(engine::Node* node);
  // Fights for `camp` for `duration` hundredths of a second (nothing when it
  // is its own camp); the side it counts for never changes.
  virtual void mindControlUnit(int camp, float duration, float ignored);
  // Back to its own camp; every live entity forgets it as a target.
  virtual void mindControlRecover(engine::Node* node);
  virtual void mindControlEnd(engine::Node* node);
  // Loses `damage` (a hit without attacker) once a second for `seconds`;
  // nothing while already burning or dead.
  virtual void burnUnit(float seconds, float damage);
  virtual bool isBurn();
  virtual void updateBurn(float dt);
  // Movement and firing factor for `seconds` (0 or less: until the next
  // speed-up or death); `effect` shows the speed-up picture.
  void burstUp(float factor, float seconds, bool effect);
  virtual void burstEnd(engine::Node* node);
  // Damage is ignored while on; `seconds` 0 or less: until switched off.
  virtual void setInvincible(bool on, float seconds);
  virtual void invincibleEnd(engine::Node* node);
  bool isInvincible() const { return m_bInvincible; }
  // Dies after a random delay below one second (the battle's generator).
  void delayDead();
  // Marks the entity as a chosen target: the animation table's frame
  // animation at the hit point (z 2100, tag 668), replacing an earlier mark.
  virtual void showTarget(int animationId);
  float getSpeedUp() const { return m_fSpeedUp; }
  float getBurnDamage() const { return m_fBurnDamage; }
  float getBurnTime() const { return m_fBurnTime; }

  // The tick: while alive, one goal step; once dead, the node is paused.
  void onEnter() override;
  void update(float dt) override;

  // One goal step: count the timer, and when the class says the goal is done
  // take the next one (or go idle). False when dead.
  virtual bool Think(float dt);
  virtual void CountDown(float dt);
  virtual bool GetNextGoal();
  // Each takes ownership of the goal.
  virtual void AppendGoal(GOAL* goal);
  virtual void InsertGoal(GOAL* goal);
  virtual void ChangeGoal(GOAL* goal);
  virtual void FreeAllGoal();
  virtual void FreeGoal(GOAL** goal);
  virtual void Idel();
  // Pauses for `seconds` (0 or less: until pauseEnd).
  virtual void pauseAction(float seconds);
  virtual void pauseEnd(engine::Node* node);

  // A new goal, for an entity to take (and own). Every goal is made here.
  static GOAL* newGoal(int type, CEntity* target = nullptr,
                       const engine::Vec2& point = engine::Vec2(), int flag = 0,
                       float timer = 0);
  GOAL* getCurrentGoal() const { return m_pCurGoal; }
  // Clears every goal's pointer to `entity` (target or guarded), queued goals
  // and sub-goals included; the unit manager calls it before an entity leaves.
  void forgetEntity(const CEntity* entity);
  // A copy of the waiting goals' types, front first.
  std::vector<int> getQueuedGoalTypes();

  // Implemented by the concrete classes.
  virtual void doActionList(float time, float dt) = 0;
  virtual void refreshTarget(CEntity* entity) = 0;
  virtual bool IsCurrentGoalFulfilled() = 0;
  virtual bool deadEnd(int kind, std::string name) = 0;

  // Cells and height of the blood bar; (0, 0) without one.
  engine::Size getBloodBarSize() const { return m_bloodBarSize; }
  engine::Node* getBloodBar() const { return m_pBloodBar; }
  // Chassis tiles relative to the entity's own tile.
  void setChassisOffsets(std::vector<engine::Vec2> offsets) { m_vecChassis = std::move(offsets); }
  const std::vector<engine::Vec2>& getChassisOffsets() const { return m_vecChassis; }

 protected:
  CEntity();
  // Counts a shot fired (the class Parts call it once per firing).
  void countFire() { ++m_nFireTimes; }
  // What units and buildings do when `gone` must be forgotten as a target:
  // unless this entity is dead, an attack or heal goal aimed at it gives way
  // to an idle goal that replaces every goal (the status stays).
  void dropGoalsAimedAt(CEntity* gone);
  // A tile of the current map remembered with the point it is under.
  struct TileMemo {
    engine::Vec2 point;
    engine::Vec2 tile;
    uint64_t generation = 0;  // the map's (CTileMap::getGeneration); 0: none yet
  };
  // The current map's tile under `point` (Vec2::ZERO without a map), through
  // `memo`: a point asked again gives the remembered tile.
  engine::Vec2 tileUnder(const engine::Vec2& point, TileMemo& memo) const;
  // The tile of the entity's own point: each placement works it out, and a
  // moving unit asks for it again before and after its next step.
  TileMemo m_positionTile;

  engine::Node* m_pBloodBar = nullptr;  // child, or null
  std::vector<engine::Vec2> m_vecChassis;
  engine::Size m_bloodBarSize;
  std::vector<engine::Vec2> m_vecFootprint;  // building footprint corners
  // Adds the armature `animationId` as a child tagged `tag` at the hit point;
  // where it cannot be made an empty node stands in for it, carrying the tag
  // and the timed end, so the state still ends.
  engine::Node* addEffect(int animationId, int tag, int z);
  std::vector<CUnitPart*> m_vecParts;  // owned
  // The unit sheet this entity took a use of (the cache counts users per
  // sheet), given back when it goes; empty when it took none.
  std::string m_sUnitSheet;
  // Plays the kind's sound of that kind (the unit configuration), not looping.
  void playKindSound(int kind);
  google::protobuf::RepeatedPtrField<msg::entity_action> m_actionList;
  std::unique_ptr<msg::boss_skill_info> m_pDeathSkill;
  float m_fBurnDamage = 0.0f;
  float m_fBurnTime = 0.0f;
  float m_fSpeedUp = 1.0f;
  bool m_bInvincible = false;
  int m_nSrcCamp = 0;
  int m_nExtAtk = 0;
  int m_nExtDef = 0;
  int m_nExtSpd = 0;
  int m_nFireTimes = 0;
  int m_nHitTimes = 0;

 private:
  static bool isMaskedKey(int key) {
    return key == PROP_TOTAL_HP || key == PROP_GROUND_ATK || key == PROP_AIR_ATK ||
           key == PROP_CUR_HP;
  }
  // An int property read in place (no copy of the value): target searches
  // read camps, types and hit points of every candidate on every tick.
  int getInt(int key) const;
  // The stored value of a key, or null while it is absent.
  const engine::Value* findProp(int key) const;
  engine::Value& propSlot(int key);

  std::mutex m_goalLock;  // guards m_goals
  std::deque<GOAL*> m_goals;
  GOAL* m_pCurGoal = nullptr;
  // The properties: the keys of PROP_TYPE (all below kDirectKeys) in place,
  // since every tick reads several of them for every entity; any other key
  // in the map.
  static constexpr int kDirectKeys = 32;
  engine::Value m_direct[kDirectKeys];
  uint32_t m_nDirectSet = 0;  // bit k: key k is present
  engine::ValueMapIntKey m_props;
  // PROP_HIT parsed (before the resolution scale), until PROP_HIT is written.
  mutable engine::Vec2 m_hitOffset;
  mutable bool m_bHitOffsetKnown = false;
  // Copies of the most read ints (current HP still masked), kept in step
  // with the map by setPropValue; 0 while the key is absent.
  int m_nMaskedCurHp = 0;
  bool m_bHasCurHp = false;
  int m_nCamp = 0;
  int m_nStatus = 0;
  int m_nUnitType = 0;
  int m_nMoveSide = -1;
  bool m_bDied = false;  // setDead has run in this life
  bool m_bRecordedSurvivor = false;  // replay steps handed, none of them a death
  IntEncrpt m_encrypt;
};
