/*
 * Keeps one dictionary row per level and answers column reads from it. A load from a file or from
 * a text in memory passes its records to addRow, which files the row and raises the shared
 * maximum. The getters fetch a row through getVipInfo and leave the conversion to ConfigRow, which
 * accepts a null row.
 */
#include "data/CVipInfoData.h"

#include <utility>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

// Belongs to the class and not to a table, so it outlives a destroyed table and a later load
// continues from the value already reached.
int CVipInfoData::m_nMaxLv = 0;

CVipInfoData::CVipInfoData() = default;

CVipInfoData::~CVipInfoData() { engine::log("~CVipInfoData"); }

CVipInfoData* CVipInfoData::create() { return ConfigTable::create<CVipInfoData>(); }

bool CVipInfoData::init() {
  engine::log("before CVipInfoData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_vip.xml")) return false;
  // getVipInfoData finds the table by this tag, so it must be set before a lookup can succeed.
  setTag(ConfigTable::TAG_VIP_INFO_DATA);
  engine::log("after CVipInfoData::init");
  return true;
}

void CVipInfoData::addRow(const DumpRecord& record) {
  MapRow row = m_rows.rowOf(record);
  // The level has to be read before the row is moved into the store on the next line.
  int level = DictRowStore::intValue(&row, "Fviplevel");
  m_rows.set(level, std::move(row));
  if (level > m_nMaxLv) m_nMaxLv = level;
}

bool CVipInfoData::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRow(r); });
}

bool CVipInfoData::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRow(r); });
}

CVipInfoData* CVipInfoData::getVipInfoData() {
  return ConfigTable::find<CVipInfoData>(ConfigTable::TAG_VIP_INFO_DATA);
}

engine::Dictionary* CVipInfoData::getVipInfo(int level) const { return m_rows.get(level); }

int CVipInfoData::getValueByKey(int level, const std::string& column) const {
  return ConfigRow::intValue(getVipInfo(level), column);
}

std::string CVipInfoData::getValueByKey2(int level, const std::string& column) const {
  return ConfigRow::text(getVipInfo(level), column);
}

int CVipInfoData::getLeveupNendExp(int level) {
  CVipInfoData* table = getVipInfoData();
  return table ? table->getValueByKey(level, "Flevelup_exp") : 0;
}

bool CVipInfoData::flag(int level, const char* column) const {
  return ConfigRow::flag(getVipInfo(level), column);
}

int CVipInfoData::getHitNum(int level) const {
  // The null test separates a missing level, which gives 1, from a present row without the column,
  // which gives 0.
  engine::Dictionary* row = getVipInfo(level);
  return row ? ConfigRow::intValue(row, "Fconcentrated_fire_times") : 1;
}

int CVipInfoData::getAccMax(int level) const {
  engine::Dictionary* row = getVipInfo(level);
  return row ? ConfigRow::intValue(row, "Fbattle_speed_mul") : 1;
}
