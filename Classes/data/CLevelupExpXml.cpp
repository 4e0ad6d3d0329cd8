/*
 * Maps each player level to its experience row and tracks the highest level seen. Records from
 * either loader go through addRow(), which updates both the rows and the maximum. The rows belong
 * to one table object, but the maximum is static and can be read without one.
 */
#include "data/CLevelupExpXml.h"

#include <utility>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

// Shared by all instances and not reset when a table is destroyed, so a later load can raise it
// but not lower it.
int CLevelupExpXml::m_nMaxLv = 0;

CLevelupExpXml::CLevelupExpXml() = default;

CLevelupExpXml::~CLevelupExpXml() { engine::log("~CLevelupExpXml"); }

CLevelupExpXml* CLevelupExpXml::create() { return ConfigTable::create<CLevelupExpXml>(); }

bool CLevelupExpXml::init() {
  engine::log("before CLevelupExpXml::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_role_level_exp.xml")) return false;
  setTag(ConfigTable::TAG_LEVELUP_EXP_XML);
  engine::log("after CLevelupExpXml::init");
  return true;
}

void CLevelupExpXml::addRow(const DumpRecord& record) {
  MapRow row = m_rows.rowOf(record);
  int level = DictRowStore::intValue(&row, "Flevel");
  m_rows.set(level, std::move(row));
  // Works for rows in any order: levels 3, 1, 2 leave 3, and getMaxLv() then answers 4.
  if (level > m_nMaxLv) m_nMaxLv = level;
}

bool CLevelupExpXml::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRow(r); });
}

bool CLevelupExpXml::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRow(r); });
}

CLevelupExpXml* CLevelupExpXml::getLevelupExpXml() {
  return ConfigTable::find<CLevelupExpXml>(ConfigTable::TAG_LEVELUP_EXP_XML);
}

int CLevelupExpXml::getLeveupNendExp(int level) {
  CLevelupExpXml* table = getLevelupExpXml();
  // Safe to call before the table exists, but the 0 it then gives looks the same as a level
  // without a row or with 0 experience.
  return table ? table->getValueByKey(level) : 0;
}

int CLevelupExpXml::getValueByKey(int level) const {
  return ConfigRow::intValue(getLevelupExpDic(level), "Flevelup_exp");
}

engine::Dictionary* CLevelupExpXml::getLevelupExpDic(int level) const { return m_rows.get(level); }
