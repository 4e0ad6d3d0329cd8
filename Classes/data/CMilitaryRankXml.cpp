/*
 * Builds an in-memory index of rank rows by level and answers single-level lookups and scans by
 * group from it. Both load paths hand each parsed record to addRow, which stores the row and
 * raises the highest level and highest group seen so far. Instance lookups reach a row through
 * getMilitaryRankDic, while the group scans walk the stored rows directly in level order. The
 * static methods first find the table by its tag, so they answer from real data only once init has
 * finished and the node can be found there.
 */
#include "data/CMilitaryRankXml.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

namespace {

// The levels 1 to the highest that have a row, ascending. Walking the rows
// rather than every number up to the highest level keeps a damaged file with
// a huge Flevel from turning one lookup into billions of steps.
std::vector<intptr_t> levelsInOrder(const DictRowStore& rows, int maxLv) {
  // The keys are sorted here because both group scans depend on ascending order. Levels below 1
  // are dropped: keys 7, 0 and 3 with a highest level of 7 give 3, 7.
  std::vector<intptr_t> levels;
  for (intptr_t level : rows.keys()) {
    if (level >= 1 && level <= maxLv) levels.push_back(level);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

}  // namespace

CMilitaryRankXml::CMilitaryRankXml() = default;

CMilitaryRankXml::~CMilitaryRankXml() { engine::log("~CMilitaryRankXml"); }

CMilitaryRankXml* CMilitaryRankXml::create() { return ConfigTable::create<CMilitaryRankXml>(); }

bool CMilitaryRankXml::init() {
  engine::log("before CMilitaryRankXml::init");
  if (!Node::init()) return false;
  // The tag is set only after a successful load, so a table whose load failed is never tagged for
  // getMilitaryRankXml to find.
  if (!initWithXml("config/t_dict_military.xml")) return false;
  setTag(ConfigTable::TAG_MILITARY_RANK_XML);
  engine::log("after CMilitaryRankXml::init");
  return true;
}

void CMilitaryRankXml::addRow(const DumpRecord& record) {
  MapRow row = m_rows.rowOf(record);
  // Both numbers must be read before the row is moved into the store, since the local row can't be
  // relied on afterwards.
  int level = DictRowStore::intValue(&row, "Flevel");
  const int type = DictRowStore::intValue(&row, "Ftype");
  m_rows.set(level, std::move(row));
  if (level > m_nMaxLv) m_nMaxLv = level;
  // This keeps the highest Ftype, not the number of different ones: groups 1, 2 and 5 give 5. Both
  // maxima only grow, so a later row that replaces a level with a lower group leaves them as they
  // were.
  if (type > m_nTypeCount) m_nTypeCount = type;
}

bool CMilitaryRankXml::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRow(r); });
}

// Takes the same path through addRow as initWithXml, but from text in memory. Neither clears
// earlier rows, so a second load adds to the first and replaces only the levels they share.
bool CMilitaryRankXml::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRow(r); });
}

CMilitaryRankXml* CMilitaryRankXml::getMilitaryRankXml() {
  return ConfigTable::find<CMilitaryRankXml>(ConfigTable::TAG_MILITARY_RANK_XML);
}

engine::Dictionary* CMilitaryRankXml::getMilitaryRankDic(int level) const {
  return m_rows.get(level);
}

CMilitaryRankXml::MILITARY_RANK_INFO_TAG CMilitaryRankXml::getMilitaryRankInfo(int level) const {
  MILITARY_RANK_INFO_TAG info;
  engine::Dictionary* row = getMilitaryRankDic(level);
  // Without a row the record goes back with its member defaults.
  if (!row) return info;
  info.level = ConfigRow::intValue(row, "Flevel");
  info.upgradeExp = ConfigRow::intValue(row, "Flevelup_exp");
  info.addition = ConfigRow::intValue(row, "Faddition");
  info.expReward = ConfigRow::intValue(row, "Fexp");
  info.goldReward = ConfigRow::intValue(row, "Fgold");
  info.steelReward = ConfigRow::intValue(row, "Fsteel");
  info.name = ConfigRow::text(row, "Fname");
  return info;
}

int CMilitaryRankXml::getValueByKey(int level, const std::string& column) const {
  return ConfigRow::intValue(getMilitaryRankDic(level), column);
}

std::string CMilitaryRankXml::getValueByKeys(int level, const std::string& column) const {
  return ConfigRow::text(getMilitaryRankDic(level), column);
}

// Shared path of the integer statics below. It finds the table anew on each call, so no pointer is
// kept that could outlive the scene. A caller can't tell a missing table from a stored 0.
int CMilitaryRankXml::staticValue(int level, const char* column) {
  CMilitaryRankXml* table = getMilitaryRankXml();
  return table ? table->getValueByKey(level, column) : 0;
}

int CMilitaryRankXml::getUpgradeNeedExp(int level) { return staticValue(level, "Flevelup_exp"); }
int CMilitaryRankXml::getAddition(int level) { return staticValue(level, "Faddition"); }
int CMilitaryRankXml::getExpReward(int level) { return staticValue(level, "Fexp"); }
int CMilitaryRankXml::getGoldReward(int level) { return staticValue(level, "Fgold"); }
int CMilitaryRankXml::getSteelReward(int level) { return staticValue(level, "Fsteel"); }
int CMilitaryRankXml::getDiamondReward(int level) { return staticValue(level, "Fdiamond"); }
int CMilitaryRankXml::getMilitaryType(int level) { return staticValue(level, "Ftype"); }

std::string CMilitaryRankXml::getMilitaryRankName(int level) {
  CMilitaryRankXml* table = getMilitaryRankXml();
  return table ? table->getValueByKeys(level, "Fname") : std::string();
}

std::string CMilitaryRankXml::getMilitaryTypeNameByType(int type) {
  CMilitaryRankXml* table = getMilitaryRankXml();
  if (!table) return std::string();
  // Read from the stored rows: a look through the levels makes no
  // dictionary of each.
  for (intptr_t level : levelsInOrder(table->m_rows, table->m_nMaxLv)) {
    const MapRow* row = table->m_rows.find(level);
    // The first match in ascending order ends the walk, so the lowest level of a group supplies
    // its name. If levels 4, 5 and 6 have Ftype 2, the name comes from level 4 even when the
    // others spell it differently.
    if (row && DictRowStore::intValue(row, "Ftype") == type) {
      return DictRowStore::text(row, "Ftype_name");
    }
  }
  return std::string();
}

engine::Array* CMilitaryRankXml::getAllMilitaryByType(int type) {
  engine::Array* rows = engine::Array::create();
  CMilitaryRankXml* table = getMilitaryRankXml();
  if (!table) return rows;
  for (intptr_t level : levelsInOrder(table->m_rows, table->m_nMaxLv)) {
    const MapRow* row = table->m_rows.find(level);
    if (row && DictRowStore::intValue(row, "Ftype") == type) {
      // The group is tested on the stored row first, so a dictionary is asked for only when the
      // row belongs in the result. The cast loses nothing, because levelsInOrder keeps levels
      // between 1 and an int maximum.
      rows->addObject(table->getMilitaryRankDic(static_cast<int>(level)));
    }
  }
  return rows;
}
