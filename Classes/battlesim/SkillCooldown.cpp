#include "battlesim/SkillCooldown.h"

#include <algorithm>
#include <cstddef>

SkillCooldown::~SkillCooldown() {
  s_enrolled.erase(std::remove(s_enrolled.begin(), s_enrolled.end(), this), s_enrolled.end());
}

void SkillCooldown::enrol() { s_enrolled.push_back(this); }

bool SkillCooldown::isSkillInCD(int entityId, int skillId, int lv) {
  for (SkillCooldown* item : s_enrolled) {
    if (item->matches(entityId, skillId, lv)) return item->isInCD();
  }
  return true;
}

void SkillCooldown::startSkillCD(int entityId, int skillId, int lv) {
  // By index on the live list: a cool-down start reaches script code, which
  // may remove buttons (they leave the list as they go).
  for (std::size_t i = 0; i < s_enrolled.size(); ++i) {
    SkillCooldown* item = s_enrolled[i];
    if (item->matches(entityId, skillId, lv)) item->startCD(false);
  }
}

void SkillCooldown::disableItem(int entityId, int skillId, int lv) {
  for (SkillCooldown* item : s_enrolled) {
    if (item->matches(entityId, skillId, lv)) item->disable();
  }
}

void SkillCooldown::clearSkillItem() { s_enrolled.clear(); }
