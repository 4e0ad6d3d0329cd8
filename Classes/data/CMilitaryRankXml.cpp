#include "data/CMilitaryRankXml.h"

#include <algorithm>
#include <vector>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

namespace {

// The levels 1 to the highest that have a row, ascending. Walking the rows
// rather than every number up to the highest level keeps a damaged file with
// a huge Flevel from turning one lookup into billions of steps.
std::vector<intptr_t> levelsInOrder(const engine::Dictionary* index, int maxLv) {
  std::vector<intptr_t> levels;
  if (!index) return levels;
  for (intptr_t level : index->allIntKeys()) {
    if (level >= 1 && level <= maxLv) levels.push_back(level);
  }
  std::sort(levels.begin(), levels.end());
  return levels;
}

}  // namespace

CMilitaryRankXml::CMilitaryRankXml() {
  m_pIndex = engine::Dictionary::create();
  m_pIndex->retain();
}

CMilitaryRankXml::~CMilitaryRankXml() {
  if (m_pIndex) m_pIndex->release();
  engine::log("~CMilitaryRankXml");
}

CMilitaryRankXml* CMilitaryRankXml::create() { return ConfigTable::create<CMilitaryRankXml>(); }

bool CMilitaryRankXml::init() {
  engine::log("before CMilitaryRankXml::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_military.xml")) return false;
  setTag(ConfigTable::TAG_MILITARY_RANK_XML);
  engine::log("after CMilitaryRankXml::init");
  return true;
}

void CMilitaryRankXml::addRow(engine::Dictionary* row) {
  int level = ConfigRow::intValue(row, "Flevel");
  m_pIndex->setObject(row, level);
  if (level > m_nMaxLv) m_nMaxLv = level;
  int type = ConfigRow::intValue(row, "Ftype");
  if (type > m_nTypeCount) m_nTypeCount = type;
}

bool CMilitaryRankXml::initWithXml(const std::string& path) {
  return TableDumpLoader::loadWithTinyXml(
      path, TableDumpLoader::LogStyle::Named,
      [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); });
}

bool CMilitaryRankXml::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(
      text.data(), text.size(), fileName, TableDumpLoader::LogStyle::Named,
      [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); });
}

CMilitaryRankXml* CMilitaryRankXml::getMilitaryRankXml() {
  return ConfigTable::find<CMilitaryRankXml>(ConfigTable::TAG_MILITARY_RANK_XML);
}

engine::Dictionary* CMilitaryRankXml::getMilitaryRankDic(int level) const {
  if (!m_pIndex) return nullptr;
  return dynamic_cast<engine::Dictionary*>(m_pIndex->objectForKey(static_cast<intptr_t>(level)));
}

CMilitaryRankXml::MILITARY_RANK_INFO_TAG CMilitaryRankXml::getMilitaryRankInfo(int level) const {
  MILITARY_RANK_INFO_TAG info;
  engine::Dictionary* row = getMilitaryRankDic(level);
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
  for (intptr_t level : levelsInOrder(table->m_pIndex, table->m_nMaxLv)) {
    engine::Dictionary* row = table->getMilitaryRankDic(static_cast<int>(level));
    if (row && ConfigRow::intValue(row, "Ftype") == type) {
      return ConfigRow::text(row, "Ftype_name");
    }
  }
  return std::string();
}

engine::Array* CMilitaryRankXml::getAllMilitaryByType(int type) {
  engine::Array* rows = engine::Array::create();
  CMilitaryRankXml* table = getMilitaryRankXml();
  if (!table) return rows;
  for (intptr_t level : levelsInOrder(table->m_pIndex, table->m_nMaxLv)) {
    engine::Dictionary* row = table->getMilitaryRankDic(static_cast<int>(level));
    if (row && ConfigRow::intValue(row, "Ftype") == type) rows->addObject(row);
  }
  return rows;
}
