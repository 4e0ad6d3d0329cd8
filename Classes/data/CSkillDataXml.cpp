/*
 * Answers level-dependent questions about battle skills from rows held in a DictRowStore by
 * integer id. The load passes dump records one at a time to addRow, and init takes the tag only
 * once the whole file is read, which is what makes getSkillDataXml find the table. The getters
 * fetch the row with getSkillInfo and leave the level arithmetic to ConfigRow, which combines a
 * base column with its increment column. An id without a row gives a zero or empty answer, so
 * callers need no check of their own.
 */
#include "data/CSkillDataXml.h"

#include <climits>
#include <cmath>
#include <utility>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/Saturate.h"

CSkillDataXml::CSkillDataXml() = default;

CSkillDataXml::~CSkillDataXml() { engine::log("~CSkillDataXml"); }

CSkillDataXml* CSkillDataXml::create() { return ConfigTable::create<CSkillDataXml>(); }

bool CSkillDataXml::init() {
  engine::log("before CSkillDataXml::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_skill.xml")) return false;
  setTag(ConfigTable::TAG_SKILL_DATA_XML);
  engine::log("after CSkillDataXml::init");
  return true;
}

void CSkillDataXml::addRow(const DumpRecord& record) {
  MapRow row = m_rows.rowOf(record);
  // The id must be read before the next line moves the row away.
  const int id = DictRowStore::intValue(&row, "Fid");
  m_rows.set(id, std::move(row));
}

bool CSkillDataXml::initWithXml(const std::string& path) {
  // The callback runs during this call, so capturing this is enough to fill m_rows.
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRow(r); });
}

// Takes text already in memory through the same addRow, so both ways of loading follow the same
// replacement rule for repeated ids.
bool CSkillDataXml::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRow(r); });
}

CSkillDataXml* CSkillDataXml::getSkillDataXml() {
  return ConfigTable::find<CSkillDataXml>(ConfigTable::TAG_SKILL_DATA_XML);
}

engine::Dictionary* CSkillDataXml::getSkillInfo(int id) const { return m_rows.get(id); }

std::string CSkillDataXml::getSkillName(int id) const {
  return ConfigRow::text(getSkillInfo(id), "Fname");
}

std::string CSkillDataXml::getDesc(int id) const {
  return ConfigRow::text(getSkillInfo(id), "Fdes");
}

int CSkillDataXml::getSkillType(int id) const {
  return ConfigRow::intValue(getSkillInfo(id), "Ftype");
}

float CSkillDataXml::getLvValueF(engine::Dictionary* row, const std::string& column, int level) {
  return ConfigRow::lvValueF(row, column, level);
}

int CSkillDataXml::getLvValue(engine::Dictionary* row, const std::string& column, int level) {
  return ConfigRow::lvValue(row, column, level);
}

// The row is fetched once and tested here, so the level calculation is reached only with a real
// row.
float CSkillDataXml::getSkillEffect(int id, int level) const {
  engine::Dictionary* row = getSkillInfo(id);
  return row ? getLvValueF(row, "Feffect", level) : 0.0f;
}

float CSkillDataXml::getDurationTime(int id, int level) const {
  engine::Dictionary* row = getSkillInfo(id);
  return row ? getLvValueF(row, "Fduration_time", level) : 0.0f;
}

float CSkillDataXml::getNormalCD(int id, int level) const {
  engine::Dictionary* row = getSkillInfo(id);
  return row ? getLvValueF(row, "Fnormal_cd", level) : 0.0f;
}

float CSkillDataXml::getFrontCD(int id, int level) const {
  (void)level;
  // The column is read as an integer and then widened to float; it has no increment, so level 1
  // and level 50 give the same time.
  return static_cast<float>(ConfigRow::intValue(getSkillInfo(id), "Ffront_cd"));
}

int CSkillDataXml::getCDCost(int id, int level) const {
  (void)level;
  return ConfigRow::intValue(getSkillInfo(id), "Fclear_cd_cost");
}

int CSkillDataXml::getRange(int id, int level) const {
  engine::Dictionary* row = getSkillInfo(id);
  if (!row) return 0;
  // The level value is worked out as a float and cut only at the end, so fractions in the base and
  // the increment still add up: a range of 82.7 gives 82.
  return saturate::truncToInt(getLvValueF(row, "Fattack_range", level));
}

int CSkillDataXml::getUpgradeCost(int id, int level) const {
  engine::Dictionary* row = getSkillInfo(id);
  if (!row) return 0;
  // Integer arithmetic throughout, unlike the float getters: a base of 100 and a step of 50 cost
  // 100 + 2 * 50 = 200 at level 3.
  return ConfigRow::lvValue(ConfigRow::intValue(row, "Fres_base"),
                            ConfigRow::intValue(row, "Fres_up"), level);
}
