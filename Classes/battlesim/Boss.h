#pragma once
// The part every boss class adds to its entity base (BossTank, BossAir,
// BossTurrent): a boss does not lose hit points to hits. Every hit adds to a
// damage total instead (held masked), and hits and damage fill an anger
// meter: one point for every multiple of 200 the total passes and one on
// every 50th hit. Each full meter (50 points) casts one boss skill of the
// current stage and raises the boss one level; the level picks the stage,
// and the stage's base and per-level attack (raised by a running attack
// raise) become the entity's ground and air attack.
//
// The world-boss battle reads the damage total as the player's score. A
// boss part without a bound entity (a boss kind made with plain
// createCombatUnit) still counts damage, hits and anger, but casts nothing
// and changes no value.
//
// Not reference-counted itself: the boss is its entity, and the entity's
// node is the one object the engine counts. Main thread only.

#include <memory>

#include "battlesim/IntEncrpt.h"
#include "messages/msg.pb.h"

class CEntity;

namespace engine {
class Node;
}

class Boss {
 public:
  using Stages = google::protobuf::RepeatedPtrField<msg::bb_skill_info>;
  // Tag of the action that ends an attack raise.
  static constexpr int kAtkPlusActionTag = 1000;

  virtual ~Boss();
  // The uid owning the boss.
  virtual int getUID() = 0;
  // One hit of `damage` (after the shooter's arithmetic): see the header.
  virtual void delHp(int damage);
  // Level up: from the current stage on, the first stage whose levels hold
  // the entity's level becomes current (unchanged when none does); the
  // level rises by one and the attack follows.
  virtual void upgradeData();

  // Copies the stages, binds the boss entity (not owned: the object itself)
  // and sets the attack of stage 0.
  void setBossSkill(const Stages& stages, CEntity* entity);
  // The attack of the current stage at the entity's level into both attack
  // properties; 0 past the last stage.
  void initData();
  void setHP(int hp);
  // Casts one skill of the current stage, chosen by one draw of the
  // battle's generator against the skills' percents.
  void dispatchSkill();
  // Raises the attack by `percent` for `seconds`, replacing a running raise.
  void setAtkPlus(int percent, float seconds);
  void atkPlusEnd(engine::Node* node);

  int getDamage() const;
  int getAngry() const { return m_nAngry; }
  int getHitCount() const { return m_nHitCount; }
  int getAtkPlus() const { return m_nAtkPlus; }
  int getStageIndex() const { return m_nStageIndex; }
  const Stages& getStages() const { return m_skillStages; }
  // The entity's name id; 0 without one.
  int getNameID() const;
  CEntity* getEntity() const { return m_pEntity; }

 protected:
  Boss();
  // Creates the battle skill `skill` for the boss's camp at its position,
  // with the tile map as parent. The one place a boss skill leaves this class.
  virtual void castStageSkill(const msg::bb_skill_info::bb_skill& skill);

 private:
  int m_nDamage;  // masked by m_pEncrpt
  int m_nHitCount = 0;
  int m_nAngry = 0;
  int m_nAtkPlus = 0;
  Stages m_skillStages;
  int m_nStageIndex = 0;
  CEntity* m_pEntity = nullptr;
  std::unique_ptr<IntEncrpt> m_pEncrpt;
};
