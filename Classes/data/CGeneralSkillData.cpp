/*
 * Keeps skill rows in a two-step map, first by type and then by level, and derives texts, costs
 * and boosted values from them. Both loaders pass each record to addRow(), and the readers go
 * through getSkillInfo(), so the handling of a missing type or level sits in one place. Rows stay
 * owned by the table; callers get a pointer, not a copy.
 */
#include "data/CGeneralSkillData.h"

#include <climits>
#include <cmath>
#include <utility>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/Saturate.h"

CGeneralSkillData::CGeneralSkillData() = default;

CGeneralSkillData::~CGeneralSkillData() { engine::log("~CGeneralSkillData"); }

CGeneralSkillData* CGeneralSkillData::create() { return ConfigTable::create<CGeneralSkillData>(); }

bool CGeneralSkillData::init() {
  engine::log("before CGeneralSkillData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_general_skill.xml")) return false;
  setTag(ConfigTable::TAG_GENERAL_SKILL_DATA);
  engine::log("after CGeneralSkillData::init");
  return true;
}

void CGeneralSkillData::addRow(const DumpRecord& record) {
  // Grouped by type wherever the row stands, so that a file whose types are
  // interleaved, or whose type has no level-5 row, still answers every row.
  DictRowStore& levels = m_types[DictRowStore::intValue(record, "Ftype")];
  MapRow row = levels.rowOf(record);
  // Read before the call below, because that call moves the row away.
  const int level = DictRowStore::intValue(&row, "Flevel");
  levels.set(level, std::move(row));
}

bool CGeneralSkillData::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRow(r); });
}

bool CGeneralSkillData::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRow(r); });
}

CGeneralSkillData* CGeneralSkillData::getGeneralSkilData() {
  return ConfigTable::find<CGeneralSkillData>(ConfigTable::TAG_GENERAL_SKILL_DATA);
}

engine::Dictionary* CGeneralSkillData::getSkillInfo(int type, int level) const {
  // Uses find() and not [], which would insert an empty type on a miss and so raise
  // getSkillTypeCount().
  auto it = m_types.find(type);
  return it == m_types.end() ? nullptr : it->second.get(level);
}

std::string CGeneralSkillData::getSkillName(int type) const {
  return ConfigRow::text(getSkillInfo(type, 0), "Fname");
}

std::string CGeneralSkillData::getDesc(int type) const {
  return ConfigRow::text(getSkillInfo(type, 0), "Fdes");
}

std::string CGeneralSkillData::getSkillEffect(int type, int level) const {
  // Level 0 holds the general description in the same column, so a skill not yet learned shows the
  // effect of level 1.
  return ConfigRow::text(getSkillInfo(type, level == 0 ? 1 : level), "Fdes");
}

int CGeneralSkillData::getUpgradeCost(int type, int level) const {
  return ConfigRow::intValue(getSkillInfo(type, level), "Fres_up");
}

void CGeneralSkillData::getSkillParam(int type, int level, int& param1, int& param2) const {
  engine::Dictionary* row = getSkillInfo(type, level);
  // Both outputs stay untouched without a row, so callers must set them beforehand, as
  // addPercent() does with 0.
  if (!row) return;
  param1 = ConfigRow::intValue(row, "Fparam1");
  param2 = ConfigRow::intValue(row, "Fparam2");
}

int CGeneralSkillData::addPercent(int type, int level, int value) const {
  // Returning here keeps the value exact. Going on with factor 1 would pass it through a float,
  // which cannot hold each int above 16777216.
  if (!getSkillInfo(type, level)) return value;
  int param1 = 0;
  int param2 = 0;
  getSkillParam(type, level, param1, param2);
  // Param1 is a percentage to add: 25 gives 1.25, so a value of 200 becomes 250. With 50 a value
  // of 5 gives 7.5, which is cut to 7.
  float factor = static_cast<float>(param1) / 100.0f + 1.0f;
  return saturate::truncToInt(static_cast<float>(value) * factor);
}
