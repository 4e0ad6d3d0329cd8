#pragma once
// A boss skill's cool-down as the battle simulation sees it: whether the skill
// may fire, the start of its cool-down when it fires, and its end for good
// when its owner dies. The battle screen's skill buttons are these cool-downs;
// the simulation reaches them through this registry without knowing the
// screen.
//
// A cool-down is identified by (entity id, skill id, skill level). The
// registry holds every cool-down enrolled since the last clearSkillItem
// without owning it; one that is destroyed leaves it by itself. Main thread
// only.

#include <vector>

class SkillCooldown {
 public:
  // The in-cool-down flag of the first enrolled cool-down with the triple;
  // true when none matches (a skill without a cool-down never fires).
  static bool isSkillInCD(int entityId, int skillId, int lv);
  // A use of the skill on every enrolled cool-down with the triple.
  static void startSkillCD(int entityId, int skillId, int lv);
  static void disableItem(int entityId, int skillId, int lv);
  // Forgets every cool-down (the battle screens, when they go).
  static void clearSkillItem();

  virtual bool matches(int entityId, int skillId, int lv) const = 0;
  virtual bool isInCD() const = 0;
  // front: the first cool-down of the battle; otherwise a use.
  virtual void startCD(bool front) = 0;
  // The owner died: the skill stays in cool-down for good.
  virtual void disable() = 0;

 protected:
  SkillCooldown() = default;
  virtual ~SkillCooldown();
  SkillCooldown(const SkillCooldown&) = delete;
  SkillCooldown& operator=(const SkillCooldown&) = delete;

  // Joins the registry, after the ones enrolled before.
  void enrol();
  static const std::vector<SkillCooldown*>& enrolled() { return s_enrolled; }

 private:
  static inline std::vector<SkillCooldown*> s_enrolled;
};
