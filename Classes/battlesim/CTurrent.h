#pragma once
// A building that shoots. It picks one enemy within its fire radius
// (preferring the kinds of its table row; the kind 30003 only beyond half its
// radius), turns its weapon parts to it and fires its ground or air weapon
// once per fire-rate period. Without a target it turns to a random one of 16
// directions 10 s after going idle and then every 5 to 10 s; while the
// field holds its idle turns (a battle's deployment, a replay's lead-in) an
// idle turret neither searches nor turns, and its idle time stands still.
//
// Values come from the building table by kind and level (a kind without a
// row there, from the boss table), weapons from the unit configuration
// ("weapon", "air_weapon"). Two range circles (tags 10 and 11) show the reach
// while the turret is selected. Main thread only.

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/WeaponOwner.h"
#include "data/ConfigRow.h"

class CWeapon;

class CTurrent : public CBuildingUnit, public WeaponOwner {
 public:
  static CTurrent* createBuildingUnit(int camp, int nameId, int lv, const engine::Vec2& pos,
                                      int entityId, bool occupy);

  bool initBuildindUnit(int camp, int nameId, int lv, const engine::Vec2& pos, int entityId,
                        bool occupy) override;
  // With general skill 13 of its camp: raised by p1 percent.
  float getFireRadius() override;
  virtual int getShootType() const { return m_nShootType; }
  virtual TARGET_RANGE getTargetRange() const { return m_eTargetRange; }
  // Freeze turret: hundredths of a second of immunity after a freeze;
  // mind-control turret: percent chance that a target is shot at.
  float getAttackCD() override { return m_fAttackCD; }
  // The ring's inner radius: half the fire radius for kind 30003, else 0.
  float getMinRadius();

  float getWeaponDir() override;
  int getWeaponDir(bool& flip);
  float getDirection(const engine::Vec2& point);
  float getDir(const engine::Vec2& point, float& out);

  bool Think(float dt) override;
  bool IsCurrentGoalFulfilled() override;
  // One replay step on the head of the record (clock: battle seconds left):
  // a due shot fires at what stands on the target tile once the weapon faces
  // it, a due attack chases the entity of that id, a due death kills; moves
  // and placements are dropped. Nothing while the record is empty or the
  // turret is dead or firing.
  void doActionList(float time, float dt) override;
  virtual bool updateTarget(bool unused);
  virtual bool tryFire(CEntity* target);
  virtual void firing(CEntity* target);
  virtual void fireEnd(engine::Node* node);
  virtual bool tryTurn(engine::Vec2& point);

  // The building's upgrade, then the new level's firepower; favours of
  // earlier levels stay, the attack cool-down keeps its first value.
  void upgradeData() override;
  // The building's selection, then the range circles shown or hidden, scaled
  // to the fire radius (a turret of level 0: that of its level-1 row).
  void setSelect(bool selected, bool hideArrows) override;
  using CBuildingUnit::setSelect;
  // Tags of the range circles: the fire radius, and the inner ring of 30003.
  static constexpr int kFireCircleTag = 10;
  static constexpr int kSilentCircleTag = 11;

  CWeapon* getWeapon() const { return m_pWeapon; }
  CWeapon* getAirWeapon() const { return m_pAirWeapon; }

 protected:
  CTurrent() = default;
  CWeapon* makeWeapon(int weaponId);
  // The values of a kind without a building row (a boss turret, level above 0).
  void initFromBossTable(int nameId, int lv);
  // Attacks, fire radius and rate, target range, damage range and multiply
  // and the favours (added to the earlier ones) of a building-table row.
  void applyBuildingRow(const MapRow& row);
  // A hidden circle child (z -1) made by ShareFunction::getFullRange.
  void addRangeCircle(int tag, const std::string& picture);
  // Turns every part to the heading; true when all face it (stops at the
  // first still turning).
  bool turnAll(float heading);
  // The random turn of an idle turret without targets.
  void idleTurn();
  // Idle while the field holds its idle turns (CUnitMgr::holdField): no
  // search, no random turn, and the idle time stands still.
  bool idleHeld();
  // The wait of one fire-rate period, then fireEnd.
  void scheduleFireEnd();
  // A fire rate of 0 or less is a data error: such a turret would shoot on
  // every tick (or, waiting for no end, stay firing). It does not fire, and
  // says so once.
  bool hasFireRate();

  // What the volley turrets (freeze and mind control) share. The live enemies
  // within the fire radius that `accept` takes, in the manager's area order,
  // each reported to the battle screen as a target.
  std::vector<CEntity*> volleyTargets(const std::function<bool(CEntity*)>& accept);
  // One volley of the air weapon with `effect` (a BULLET_EFFECT): one shot at
  // each target for which `hit` answers true, asked in list order. Nothing
  // when already firing, without an air weapon or without a fire rate (never
  // stuck firing).
  void fireVolley(const std::vector<CEntity*>& targets, int effect,
                  const std::function<bool()>& hit);
  // A volley turret's tick: parts turned, no search while firing, standing
  // while built, and while idle `search` or else a random turn.
  bool thinkVolley(float dt, const std::function<bool()>& search);

  int m_nShootType = 0;
  TARGET_RANGE m_eTargetRange = RANGE_SINGLE;
  CWeapon* m_pWeapon = nullptr;  // children of the turret
  CWeapon* m_pAirWeapon = nullptr;
  std::set<int> m_setFavour;
  float m_fDamageRange = 0;
  float m_fAttackMultiply = 1.0f;
  float m_fAttackCD = 0;
  bool m_bNoRateLogged = false;
};
