#pragma once
// The two skill tables of the battle skill tests, loaded from text onto the
// running scene: the effect table (config/skill.xml layout) and the battle
// skill table (a table dump of rows).

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "data/CSkillConfig.h"
#include "data/CSkillDataXml.h"
#include "data/ConfigTable.h"
#include "engine/scene/Scene.h"
#include "support/EngineEnvironment.h"

namespace skillkit {

using Row = std::vector<std::pair<std::string, std::string>>;

inline std::string dump(const std::vector<Row>& rows) {
  std::string t =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
      "<table_data name=\"t_dict_skill\">\n";
  for (const Row& row : rows) {
    t += "<row>";
    for (const auto& [name, value] : row) {
      t += "<field name=\"" + name + "\">" + value + "</field>";
    }
    t += "</row>\n";
  }
  return t + "</table_data></database></mysqldump>\n";
}

inline void addTables(engine::Scene* scene, testsupport::EngineEnvironment& /*env*/,
                      const char* effects, const std::vector<Row>& battleSkills) {
  auto* config = new CSkillConfig();
  EXPECT_TRUE(config->loadText(effects, "skill.xml"));
  config->setTag(ConfigTable::TAG_SKILL_CONFIG);
  scene->addChild(config);
  config->release();
  auto* table = new CSkillDataXml();
  EXPECT_TRUE(table->loadText(dump(battleSkills), "t_dict_skill.xml"));
  table->setTag(ConfigTable::TAG_SKILL_DATA_XML);
  scene->addChild(table);
  table->release();
}

}  // namespace skillkit
