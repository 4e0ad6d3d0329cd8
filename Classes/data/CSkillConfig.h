#pragma once
// The skill effect table, "config/skill.xml" (an element layout read with
// RapidXML): how each skill looks and acts on the battle map, by skill id.
//
//   <SkillConfig>
//     <Skill id="1001" name="Barrage" hittime="0.5">
//       <Element delay="0" animation="3" type="0" sound="5"/>
//       <Config Fattack_multiply="1.5" Fdamage_type="1" Fdamage_range="80"/>
//     </Skill>
//   </SkillConfig>
//
// A skill record holds its attributes, its element records in file order
// under "Element" (an array, possibly empty) and its first Config record under
// "Config" when it has one. A later skill of an id replaces the earlier one.
// A child of the main scene under tag 14. Main thread only.

#include <string>
#include <string_view>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CSkillConfig : public engine::Node {
 public:
  CSkillConfig();
  ~CSkillConfig() override;

  static CSkillConfig* create();
  // Logs "before CSkillConfig::init", loads the file, takes tag 14 and logs
  // "after CSkillConfig::init"; false when the load fails.
  bool init() override;
  // False for an empty or unreadable file ("can not read xml file") or text
  // that is not well-formed; a file without the root loads with no skills.
  bool initWithXml(const std::string& path);
  bool loadText(std::string_view text, const std::string& fileName);

  static CSkillConfig* getSkillConfig();

  engine::Dictionary* getSkillInfo(int id) const;
  // Preloads the skeletal animation of every element of the skill, so that
  // its first use reads no data file. Unknown ids preload nothing.
  void preLoadSkill(int id) const;

 private:
  engine::Dictionary* m_pSkills = nullptr;  // id -> skill record, retained
};
