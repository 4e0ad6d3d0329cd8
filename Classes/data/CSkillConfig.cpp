/*
 * Keeps the look and effect of skills as nested dictionaries, found by skill id. init reads the
 * file through initWithXml into loadText, which builds one record per Skill element and files it
 * in m_pSkills; the tag is taken last, so a failed load never becomes reachable through
 * getSkillConfig. getSkillInfo returns a record that the table still owns, and preLoadSkill walks
 * its element list to warm up the animation table, which must be loaded by then to have an effect.
 */
#include "data/CSkillConfig.h"

#include "data/CAnimationConfig.h"
#include "data/ConfigFile.h"
#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/RapidXmlDocument.h"
#include "engine/base/Array.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

CSkillConfig::CSkillConfig() {}

CSkillConfig::~CSkillConfig() {
  // Balances the retain in loadText; the pointer is still null when no text was ever parsed.
  if (m_pSkills) m_pSkills->release();
  engine::log("~CSkillConfig");
}

CSkillConfig* CSkillConfig::create() { return ConfigTable::create<CSkillConfig>(); }

bool CSkillConfig::init() {
  engine::log("before CSkillConfig::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/skill.xml")) return false;
  setTag(ConfigTable::TAG_SKILL_CONFIG);
  engine::log("after CSkillConfig::init");
  return true;
}

bool CSkillConfig::initWithXml(const std::string& path) {
  return ConfigFile::readXml(path, [this](std::string_view text, const std::string& fileName) {
    return loadText(text, fileName);
  });
}

bool CSkillConfig::loadText(std::string_view text, const std::string& fileName) {
  using rapidxml::xml_node;
  RapidXmlDocument doc;
  if (!ConfigFile::parseXml(text, fileName, doc)) return false;
  // Created once and before the root check, so a file without the root still leaves an empty
  // dictionary, and a further load adds to the existing records.
  if (!m_pSkills) {
    m_pSkills = engine::Dictionary::create();
    m_pSkills->retain();
  }
  xml_node<>* root = doc.root("SkillConfig");
  if (!root) return true;
  for (xml_node<>* skill = root->first_node("Skill"); skill; skill = skill->next_sibling("Skill")) {
    engine::Dictionary* record = ShareFunction::GetXmlLine(skill);
    // The child lists go into the same dictionary as the skill's own attributes, so "Element" and
    // "Config" are reserved keys there.
    record->setObject(ShareFunction::GetXmlLines(skill, "Element"), "Element");
    if (xml_node<>* config = skill->first_node("Config")) {
      record->setObject(ShareFunction::GetXmlLine(config), "Config");
    }
    // The cast makes the id an integer key of the same type that getSkillInfo looks up with.
    m_pSkills->setObject(record, static_cast<intptr_t>(ConfigRow::intValue(record, "id")));
  }
  return true;
}

CSkillConfig* CSkillConfig::getSkillConfig() {
  return ConfigTable::find<CSkillConfig>(ConfigTable::TAG_SKILL_CONFIG);
}

engine::Dictionary* CSkillConfig::getSkillInfo(int id) const {
  if (!m_pSkills) return nullptr;
  return dynamic_cast<engine::Dictionary*>(m_pSkills->objectForKey(static_cast<intptr_t>(id)));
}

void CSkillConfig::preLoadSkill(int id) const {
  engine::Dictionary* skill = getSkillInfo(id);
  // An unknown id leaves elements null, and the check below then ends the call without preloading.
  auto* elements = skill ? dynamic_cast<engine::Array*>(skill->objectForKey("Element")) : nullptr;
  CAnimationConfig* animations = CAnimationConfig::getAnimationConfig();
  if (!elements || !animations) return;
  for (engine::Ref* object : *elements) {
    animations->preLoad(
        ConfigRow::intValue(dynamic_cast<engine::Dictionary*>(object), "animation"));
  }
}
