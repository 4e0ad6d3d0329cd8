#pragma once
// One cast of a battle skill: a node that waits the skill's hit time, applies
// its effect once to the units it concerns and plays its steps ("elements"),
// each after its own delay.
//
// The skill's type, strength, duration and range come from the battle skill
// table (CSkillDataXml), its hit time, elements and extra values ("Config")
// from the skill effect table (CSkillConfig). A skill is cast three ways:
// - from the skill bar or by a boss (createSkill): the node is a child of the
//   given parent (the tile map) at z order 10000;
// - on death (trySkill, from CEntity::setDead): only when the battle screen
//   has a skill button for that entity, skill and level that is not cooling
//   down; the cast starts that button's cool-down and the node is a child of
//   the dying entity.
//
// Sides of the whole-side types: SKILL_INVINCIBLE_ALL (7) and SKILL_HP_PERCENT
// (9) serve the skill's own camp (every live entity whose camp is m_nCamp),
// like the buffs of types 2 and 11: a skill from the bar or a boss favours the
// side that cast it. SKILL_KILL_SHARE (8) works on the hostile units.
//
// The caster: a skill cast by an entity that is not its parent keeps the
// caster retained until the effect has been applied, and treats a caster that
// has left the map as no caster; a death skill is the caster's child, so the
// caster outlives it. The effect never touches a caster after that.
//
// Main thread only; time comes from the frame's dt.

#include <memory>
#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"

namespace engine {
class FiniteTimeAction;
}
class CEntity;

// Values of the battle skill table's type.
enum SKILL_TYPE {
  SKILL_DAMAGE = 1,          // hostile units in range lose strength - defence (at least 1)
  SKILL_BURST = 2,           // own combat units in range fire and move faster
  SKILL_STUN = 3,            // hostile units in range stand still
  SKILL_WEAPON = 4,          // the caster's shots may become skill shots
  SKILL_ATK_PLUS = 5,        // the boss caster's attack rises
  SKILL_INVINCIBLE = 6,      // the caster takes no damage
  SKILL_INVINCIBLE_ALL = 7,  // the own side takes no damage
  SKILL_KILL_SHARE = 8,      // part of the hostile units die when enough are of one kind
  SKILL_HP_PERCENT = 9,      // the own side heals a share of its maximum HP
  SKILL_RELIVE = 10,         // the dead combat unit caster comes back
  SKILL_SHIELD = 11,         // own combat units in range take no damage
};

class CSkill : public engine::Node {
 public:
  struct element_info {
    int type = 0;         // 0 on the map, 1 on the map and moving, 2 on each affected unit
    int animation = 0;    // skeletal animation id; below 1: the frame animation `animate`
    int animate = 0;      // frame animation id
    int sound = 0;        // played when the element starts; 0 none
    engine::Vec2 offset;  // from the skill's point, map points
    float delay = 0;      // seconds after the cast, counted down every frame
    // Type 1: move by "move" over "duration", then remove the animation.
    // Retained by the skill until the element starts (or the skill goes).
    engine::FiniteTimeAction* action = nullptr;
    bool end = false;  // this element's animation ends the skill
  };

  struct skill_info {
    int id = 0;
    std::string name;
    float range = 0;                     // effect radius, map points
    float hittime = 0;                   // seconds until the effect, counted down every frame
    std::vector<element_info> elements;  // in file order, started ones removed
  };

  // The skill bar and boss cast. caster may be null (a point on the map).
  // Null when a table lacks the skill, when parent is null, and for
  // SKILL_RELIVE, which only hands {id, lv} to the caster's setSkill (the
  // skill it tries when it dies).
  static CSkill* createSkill(CEntity* caster, int camp, int id, int lv, const engine::Vec2& point,
                             engine::Node* parent);
  // The death cast: null unless the tables hold the skill, its type is
  // `type` and the entity's skill button is there and not cooling down (then
  // the button's cool-down starts).
  static CSkill* trySkill(CEntity* entity, int id, int lv, int type);

  ~CSkill() override;

  bool initSkill(CEntity* caster, int camp, int id, int lv, const engine::Vec2& point);
  bool initSkill(CEntity* entity, int id, int lv, int type);
  // Reads both tables; false when the effect table lacks the id or the battle
  // skill table is not loaded (one log line).
  bool initData(int id, int lv);

  void update(float dt) override;
  // Removes `node` from its parent.
  void actionEnd(engine::Node* node);
  // End of an "end" element's animation: the skill goes; when no element is
  // left the scripts hear callSkillOver. True: the animation goes too.
  bool callbackAniEnd(int animationId, const std::string& movement);

  const skill_info& getInfo() const { return m_info; }
  int getSkillType() const { return m_nType; }
  float getEffect() const { return m_fEffect; }
  float getDuration() const { return m_fDuration; }
  int getCamp() const { return m_nCamp; }
  bool isHit() const { return m_bHit; }
  const engine::Vec2& getSkillPos() const { return m_pos; }
  engine::Dictionary* getConfig() const { return m_pConfig; }

 protected:
  CSkill();

 private:
  void setCaster(CEntity* caster, engine::Node* parent);
  // The caster while it is still on the map, else null (and forgotten).
  CEntity* liveCaster();
  void dropCaster();
  void showRange();
  // Applies the type's effect; units that count as affected go to `affected`
  // (retained).
  void applyEffect(std::vector<CEntity*>& affected);
  void startElement(const element_info& element, const std::vector<CEntity*>& affected);
  engine::Node* makeAnimation(const element_info& element);
  // Every live entity of the skill's own camp.
  std::vector<CEntity*> ownSide() const;

  skill_info m_info;
  engine::Dictionary* m_pConfig = nullptr;  // retained, or null
  bool m_bHit = false;
  engine::Vec2 m_pos;
  int m_nCamp = 0;
  float m_fEffect = 0;
  float m_fDuration = 0;
  int m_nType = 0;
  CEntity* m_pCaster = nullptr;
  bool m_bCasterRetained = false;
  // Animation end callbacks hold a weak copy: an animation that ends after
  // the skill went finds it expired instead of a freed skill.
  std::shared_ptr<CSkill*> m_self;
};
