#pragma once
// The general skill table, "config/t_dict_general_skill.xml" (a table dump
// read with TinyXML-2 into dictionary rows): per skill type (Ftype) and level
// (Flevel, 0 to 5) one row. Level 0 holds the skill's name and description;
// levels 1 to 5 the effect text, the two parameters and the upgrade cost.
//
// Rows are grouped by their type wherever they stand in the file, and a later
// row of one type and level replaces the earlier one. A row that is missing
// answers null, "" or 0; addPercent on a missing row returns the value
// unchanged. A child of the main scene under tag 26. Main thread only.

#include <cstdint>
#include <map>
#include <string>

#include "data/DictRowStore.h"
#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CGeneralSkillData : public engine::Node {
 public:
  CGeneralSkillData();
  ~CGeneralSkillData() override;

  static CGeneralSkillData* create();
  // Logs "before CGeneralSkillData::init", loads the file, takes tag 26 and
  // logs "after CGeneralSkillData::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CGeneralSkillData* getGeneralSkilData();

  engine::Dictionary* getSkillInfo(int type, int level) const;
  int getMaxLv(int type) const { return (void)type, 5; }
  // The skill types the table holds rows of.
  int getSkillTypeCount() const { return static_cast<int>(m_types.size()); }
  std::string getSkillName(int type) const;  // Fname of level 0
  std::string getDesc(int type) const;       // Fdes of level 0
  // Fdes of the level; level 0 reads level 1.
  std::string getSkillEffect(int type, int level) const;
  int getUpgradeCost(int type, int level) const;  // Fres_up
  // Fparam1 and Fparam2 of the level; both left as they were without a row.
  void getSkillParam(int type, int level, int& param1, int& param2) const;
  // value x (Fparam1 / 100 + 1) in single precision, truncated toward zero
  // (saturating at the int range); value unchanged without a row.
  int addPercent(int type, int level, int value) const;

 private:
  void addRow(const DumpRecord& record);

  std::map<intptr_t, DictRowStore> m_types;  // Ftype -> (Flevel -> row), kept compact
};
