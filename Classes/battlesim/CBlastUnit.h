#pragma once
// Suicide unit: it walks around obstacles to its target, plays its attack
// once in fire range and blows up when it stands next to the target, hurting
// every hostile entity around the target, and dies with the blast. It never
// shoots a weapon.
//
// Once it attacks it keeps its target until the target is lost (then it goes
// idle at once, which also frees it from STATUS_FIRE: its fireEnd does
// nothing, so the attack status lasts until the blast).
//
// Main thread only.

#include <string>

#include "battlesim/CCombatUnit.h"

class CBlastUnit : public CCombatUnit {
 public:
  // entityId 0 takes the next local id. Null when initialisation fails.
  static CBlastUnit* createCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                                      int entityId);
  ~CBlastUnit() override;

  bool initCombatUnit(int camp, int nameId, int lv, const engine::Vec2& point,
                      int entityId) override;
  // The unit tick: idle and walking units search, attacking ones close in,
  // turn, enter STATUS_FIRE once and blast next to the target.
  bool Think(float dt) override;
  // Search within the defend range whatever the argument.
  bool updateTarget(bool useDefRange) override;
  // Always a path around obstacles.
  void updatePath(CEntity* target) override;
  // Every part turns to the target's position (not its hit point).
  bool tryFire(CEntity* target) override;
  // The attack animation and sound; no weapon fires, no shot is counted.
  void firing(CEntity* target) override;
  void fireEnd(engine::Node* node) override;
  // Replay: a due ACTION_FIRE deals the blast around its recorded target
  // tile (the unit does not die of it), then the combat unit's step.
  void doActionList(float clock, float dt) override;
  void setActionList(const google::protobuf::RepeatedPtrField<msg::entity_action>& list) override;
  // The death effect removes itself.
  bool deadEnd(int kind, std::string name) override;

  // Damage to every live hostile entity whose hit point lies within the
  // damage range of `center`: the attack against it (times the favour
  // multiplier for preferred kinds), cut to an int per entity.
  void blastAround(const engine::Vec2& center);

 protected:
  CBlastUnit() = default;

 private:
  // Blast, then die.
  void blast(CEntity* target);

  // Replay: the length the action list had when the head ACTION_FIRE dealt
  // its damage, so that a fire step the unit still turns for deals it once.
  int m_nFireDealtAt = -1;
};
