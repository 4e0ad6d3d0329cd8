#pragma once
// Registry of the generals' skills in the running battle: per camp (owner uid,
// 0 the system side), the skills its generals bring, each with its level and
// the carrying general's id. The battle screen fills it at set-up (addSkill
// for every skill of every general of both sides, then checkOneTimeSkill per
// side) and empties it when it goes (clearSkill); the simulation asks it at
// the moment a skill could act (getSkillParam).
//
// The parameters per (skill id, level) come from the general skill table
// ("Fparam1", "Fparam2"); without the table or the row they stay untouched.
// One instance for the process. Main thread only.

#include <map>

#include "messages/msg.pb.h"

class GeneralSkillImpl {
 public:
  struct GSKILL_INFO {
    int level = 0;
    int extra = 0;  // gid of the general that carries the skill
  };

  static GeneralSkillImpl* getGSkillImpl();
  static void Release();

  void clearSkill();
  // Of two generals with the same skill the higher level counts (the first
  // registered at equal level). Ids and levels of 0 or less are ignored.
  void addSkill(const msg::general_skill_info& skill, int camp, int extra);
  // p1, p2 from the table row, p3 the general's id; false with the outputs
  // untouched when the camp lacks the skill.
  bool getSkillParam(int camp, int skillId, int& p1, int& p2, int& p3);
  // 0 when the camp lacks the skill.
  int getSkillLv(int camp, int skillId);
  // Shows the camp's whole-battle skills at the start.
  void checkOneTimeSkill(int camp);

 private:
  static GeneralSkillImpl* m_pThis;
  std::map<int, std::map<int, GSKILL_INFO>> m_mapSkills;
};
