/*
 * Keeps one level and one general per camp and skill id, and answers lookups from that two-level
 * map. addSkill merges duplicates and is the only place that creates a camp, so asking about an
 * unknown camp adds nothing. checkOneTimeSkill reads the same map and passes skills on to the
 * battle screen's display, so it has to run after the skills are added.
 */
#include "battlesim/GeneralSkillImpl.h"

#include "battlesim/GeneralSkillShowImpl.h"
#include "data/CGeneralSkillData.h"
#include "data/IPublicData.h"

GeneralSkillImpl* GeneralSkillImpl::m_pThis = nullptr;

namespace {
constexpr int kWorldBossBattle = 7;
}  // namespace

GeneralSkillImpl* GeneralSkillImpl::getGSkillImpl() {
  if (m_pThis == nullptr) m_pThis = new GeneralSkillImpl();
  return m_pThis;
}

void GeneralSkillImpl::Release() {
  delete m_pThis;
  m_pThis = nullptr;
}

void GeneralSkillImpl::clearSkill() { m_mapSkills.clear(); }

void GeneralSkillImpl::addSkill(const msg::general_skill_info& skill, int camp, int extra) {
  if (skill.id() <= 0 || skill.level() <= 0) return;
  std::map<int, GSKILL_INFO>& skills = m_mapSkills[camp];
  auto it = skills.find(skill.id());
  if (it == skills.end()) {
    skills[skill.id()] = GSKILL_INFO{skill.level(), extra};
  } else if (it->second.level < skill.level()) {
    // Level and general change together. With level 3 of general 7 stored, level 3 of general 8 is
    // ignored and level 5 of general 9 replaces both values.
    it->second = GSKILL_INFO{skill.level(), extra};
  }
}

bool GeneralSkillImpl::getSkillParam(int camp, int skillId, int& p1, int& p2, int& p3) {
  auto campIt = m_mapSkills.find(camp);
  if (campIt == m_mapSkills.end()) return false;
  auto it = campIt->second.find(skillId);
  if (it == campIt->second.end()) return false;
  // Without the table the answer is still true and p3 is set, so callers must give p1 and p2
  // usable values beforehand.
  if (CGeneralSkillData* table = CGeneralSkillData::getGeneralSkilData()) {
    table->getSkillParam(skillId, it->second.level, p1, p2);
  }
  p3 = it->second.extra;
  return true;
}

int GeneralSkillImpl::getSkillLv(int camp, int skillId) {
  auto campIt = m_mapSkills.find(camp);
  if (campIt == m_mapSkills.end()) return 0;
  auto it = campIt->second.find(skillId);
  return it == campIt->second.end() ? 0 : it->second.level;
}

void GeneralSkillImpl::checkOneTimeSkill(int camp) {
  auto campIt = m_mapSkills.find(camp);
  if (campIt == m_mapSkills.end()) return;
  // Shows are queued in the order of this list, so 12 comes before 11.
  for (int id : {2, 3, 7, 10, 12, 11, 13, 14, 15, 18}) {
    auto it = campIt->second.find(id);
    if (it == campIt->second.end()) continue;
    if (id == 3 && IPublicData::m_nBattleType != kWorldBossBattle) continue;
    if (GeneralSkillShowImpl* show = GeneralSkillShowImpl::getGSkillShowImpl()) {
      show->addSkillShow(camp, id, it->second.extra);
    }
  }
}
