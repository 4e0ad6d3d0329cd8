#pragma once
// The skill level table, "config/t_dict_skill.xml" (a table dump read with
// TinyXML-2 into dictionary rows): one row per battle skill id with level-1
// values and per-level increments ("<column>_up").
//
// Rows are indexed by the integer Fid (a later row of an id replaces the
// earlier one). An id without a row answers 0, 0.0 or "". A child of the main
// scene under tag 16. Main thread only.

#include <string>

#include "data/DictRowStore.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CSkillDataXml : public engine::Node {
 public:
  CSkillDataXml();
  ~CSkillDataXml() override;

  static CSkillDataXml* create();
  // Logs "before CSkillDataXml::init", loads the file, takes tag 16 and logs
  // "after CSkillDataXml::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CSkillDataXml* getSkillDataXml();

  engine::Dictionary* getSkillInfo(int id) const;
  int getMaxLv(int id) const { return (void)id, 100; }
  std::string getSkillName(int id) const;          // Fname
  std::string getDesc(int id) const;               // Fdes
  int getSkillType(int id) const;                  // Ftype
  float getSkillEffect(int id, int level) const;   // Feffect per level
  float getDurationTime(int id, int level) const;  // Fduration_time per level
  float getNormalCD(int id, int level) const;      // Fnormal_cd per level
  float getFrontCD(int id, int level) const;       // Ffront_cd, any level
  int getCDCost(int id, int level) const;          // Fclear_cd_cost, any level
  // Fattack_range per level, truncated toward zero (file units).
  int getRange(int id, int level) const;
  // Fres_base + (level - 1) * Fres_up, 32-bit.
  int getUpgradeCost(int id, int level) const;

  static float getLvValueF(engine::Dictionary* row, const std::string& column, int level);
  static int getLvValue(engine::Dictionary* row, const std::string& column, int level);

 private:
  DictRowStore m_rows;  // Fid -> row, kept compact

  void addRow(const DumpRecord& record);
};
