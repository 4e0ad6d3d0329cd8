/*
 * Holds the legion rank table and answers what each rank may do. init() loads the rows and sets
 * the tag by which getLegionAuthorityData() finds the table. Every query goes through
 * getAuthorityInfo(), which scans for the rank's row, and then reads one column of it.
 */
#include "data/LegionAuthorityData.h"

#include <utility>

#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

LegionAuthorityData::LegionAuthorityData() {}

LegionAuthorityData::~LegionAuthorityData() {}

LegionAuthorityData* LegionAuthorityData::create() {
  return ConfigTable::create<LegionAuthorityData>();
}

bool LegionAuthorityData::init() {
  engine::log("before LegionAuthorityData::init");
  if (!Node::init()) return false;
  // A failed load returns before setTag(), so a table that did not load never gets the tag.
  if (!initWithXML("config/t_dict_legion_authority.xml")) return false;
  setTag(ConfigTable::TAG_LEGION_AUTHORITY_DATA);
  engine::log("after LegionAuthorityData::init");
  return true;
}

bool LegionAuthorityData::initWithXML(const std::string& path) {
  MapRowColumns columns;
  return TableDumpLoader::loadWithRapidXml(path, [this, &columns](DumpRecord& r) {
    m_vRows.push_back(TableDumpLoader::toMapRow(r, columns));
  });
}

// Appends to the rows already held without clearing them. For a rank present in both, the earlier
// row still wins.
bool LegionAuthorityData::loadText(const std::string& text, const std::string& fileName) {
  MapRowColumns columns;
  return TableDumpLoader::parseWithRapidXml(text, fileName, [this, &columns](DumpRecord& r) {
    m_vRows.push_back(TableDumpLoader::toMapRow(r, columns));
  });
}

LegionAuthorityData* LegionAuthorityData::getLegionAuthorityData() {
  return ConfigTable::find<LegionAuthorityData>(ConfigTable::TAG_LEGION_AUTHORITY_DATA);
}

// The first row with the rank wins. A row without Frank is skipped, so it cannot pass for rank 0.
// The pointer leads into m_vRows and may dangle once another load appends rows.
const MapRow* LegionAuthorityData::getAuthorityInfo(int rank) const {
  for (const MapRow& row : m_vRows) {
    const char* value = ConfigRow::find(row, "Frank");
    if (value && ConfigRow::toInt(value) == rank) return &row;
  }
  return nullptr;
}

std::string LegionAuthorityData::getFname(int rank) const {
  return getAuthorityByKey("Fname", rank);
}

// An unknown rank also gives 0, so the result alone does not tell whether the rank exists.
int LegionAuthorityData::getRankNum(int rank) const {
  const MapRow* row = getAuthorityInfo(rank);
  return row ? ConfigRow::intValue(*row, "Famounts", 0) : 0;
}

// An unknown rank yields false, so it is granted none of the rights below.
bool LegionAuthorityData::flag(const char* column, int rank) const {
  const MapRow* row = getAuthorityInfo(rank);
  return row && ConfigRow::flag(*row, column);
}

bool LegionAuthorityData::getInviteAuthority(int rank) const { return flag("Finvite_flag", rank); }
bool LegionAuthorityData::getKickOutAuthority(int rank) const {
  return flag("Fkick_out_flag", rank);
}
bool LegionAuthorityData::getManageAuthority(int rank) const { return flag("Fmanage_flag", rank); }
bool LegionAuthorityData::getNoticeSetAuthority(int rank) const {
  return flag("Fnotice_set_flag", rank);
}
bool LegionAuthorityData::getPosChangeAuthority(int rank) const {
  return flag("Fpost_alter_flag", rank);
}
bool LegionAuthorityData::getApplyVerifyAuthority(int rank) const {
  return flag("Fapply_verify_flag", rank);
}
bool LegionAuthorityData::getDismissAuthority(int rank) const {
  return flag("Fdismiss_flag", rank);
}
bool LegionAuthorityData::getOpenLegionBattleAuthority(int rank) const {
  return flag("Flegion_rb_flag", rank);
}

// An unknown rank gives an empty string, which getFname() passes on.
std::string LegionAuthorityData::getAuthorityByKey(const std::string& column, int rank) const {
  const MapRow* row = getAuthorityInfo(rank);
  return row ? ConfigRow::text(*row, column) : std::string();
}
