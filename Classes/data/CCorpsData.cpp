/*
 * Loads troop rows into an index by kind and level and reads their columns through static getters.
 * Control runs as in the building table: init() loads the file and sets the tag, getCorpsData()
 * later finds the table by that tag, and a row fetched from it is handed to the getters. Most of
 * the integer getters share one helper, so a missing number reads 0 for them. Unlike the building
 * table, an unknown kind has maximum level 0, and the combined damage saturates instead of
 * wrapping.
 */
#include "data/CCorpsData.h"

#include <utility>

#include "data/CMsgTxt.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/Saturate.h"

CCorpsData::CCorpsData() {}

CCorpsData::~CCorpsData() { engine::log("~CCorpsData"); }

CCorpsData* CCorpsData::create() { return ConfigTable::create<CCorpsData>(); }

bool CCorpsData::init() {
  engine::log("before CCorpsData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_soldiers.xml")) return false;
  // Set after the load, so a table whose file failed never carries the tag that getCorpsData()
  // looks for.
  setTag(ConfigTable::TAG_CORPS_DATA);
  engine::log("after CCorpsData::init");
  return true;
}

bool CCorpsData::initWithXml(const std::string& path) {
  // Shared by the rows of this one load and captured by reference, so the callback is valid only
  // while the call below runs.
  MapRowColumns columns;
  return TableDumpLoader::loadWithTinyXml(
      path, TableDumpLoader::LogStyle::Plain,
      [this, &columns](DumpRecord& r) { m_index.add(TableDumpLoader::toMapRow(r, columns)); });
}

bool CCorpsData::loadText(const std::string& text, const std::string& fileName) {
  // Adds to the index without emptying it, so calling this on a table that is already loaded puts
  // the new rows beside the old ones.
  MapRowColumns columns;
  return TableDumpLoader::parseWithTinyXml(
      text.data(), text.size(), fileName, TableDumpLoader::LogStyle::Plain,
      [this, &columns](DumpRecord& r) { m_index.add(TableDumpLoader::toMapRow(r, columns)); });
}

CCorpsData* CCorpsData::getCorpsData() {
  return ConfigTable::find<CCorpsData>(ConfigTable::TAG_CORPS_DATA);
}

std::map<int, std::vector<MapRow>> CCorpsData::getArray() const {
  std::map<int, std::vector<MapRow>> kinds;
  for (const auto& kind : m_index.byId()) {
    // Ids come in ascending order, so the first one above the limit ends the walk. Kind 20010 is
    // still copied, 20011 is not. getArrayByType() has no such limit and can return kinds that are
    // left out here.
    if (kind.first > kLastListedKind) break;
    kinds.emplace(kind.first, kind.second);
  }
  return kinds;
}

std::vector<MapRow> CCorpsData::getArrayByType(int type) const {
  const KindLevelIndex::RowList* rows = m_index.byType(type);
  return rows ? *rows : std::vector<MapRow>();
}

MapRow CCorpsData::getInfo(int id, int level) const {
  const MapRow* row = m_index.find(id, level);
  return row ? *row : MapRow();
}

int CCorpsData::getMaxLevel(int id) const {
  const KindLevelIndex::RowList* rows = m_index.rows(id);
  // Counts rows, so it equals the highest level only if levels start at 1 and none is missing or
  // repeated. Here 0 does mean that the kind is unknown, since a kind that is present has rows.
  return rows ? static_cast<int>(rows->size()) : 0;
}

namespace {
// Gives the integer getters below one common default of 0, so they cannot tell a missing column
// from a stored 0.
int num(const MapRow& row, const char* column) { return ConfigRow::intValue(row, column, 0); }
}  // namespace

int CCorpsData::getID(const MapRow& row) { return num(row, "Fid"); }
int CCorpsData::getLv(const MapRow& row) { return num(row, "Flevel"); }
std::string CCorpsData::getName(const MapRow& row) { return ConfigRow::text(row, "Fname"); }
std::string CCorpsData::getDesc(const MapRow& row) { return ConfigRow::text(row, "Fdesc"); }

// Sets these three fields even when the cost is 0, which clears old values in a reused message;
// fields not named here are left alone.
void CCorpsData::getLevelUpCost(const MapRow& row, msg::resource_info& info) {
  info.set_gold(num(row, "Flevelup_consume_gold"));
  info.set_steel(num(row, "Flevelup_consume_steel"));
  info.set_oil(num(row, "Flevelup_consume_oil"));
}

int CCorpsData::getResourceType(const MapRow& row) {
  // The order decides when a row has several costs: gold 0, steel 300 and oil 50 gives 2, and the
  // oil is not reported. Callers that need the full price use getLevelUpCost().
  if (num(row, "Flevelup_consume_gold") != 0) return 1;
  if (num(row, "Flevelup_consume_steel") != 0) return 2;
  if (num(row, "Flevelup_consume_oil") != 0) return 3;
  return 0;
}

long long CCorpsData::getProduceTime(const MapRow& row) {
  return ConfigRow::longValue(row, "Fproduce_time", 0);
}
long long CCorpsData::getUpgradeTime(const MapRow& row) {
  return ConfigRow::longValue(row, "Flevelup_time", 0);
}
int CCorpsData::getCost(const MapRow& row) { return num(row, "Fproduce_consume_steel"); }
int CCorpsData::getProduceCost(const MapRow& row) { return num(row, "Fproduce_consume_steel"); }
int CCorpsData::getHp(const MapRow& row) { return num(row, "Fblood"); }
int CCorpsData::getHeadLv(const MapRow& row) { return num(row, "Fhead_level"); }
int CCorpsData::getUnlockLv(const MapRow& row) { return num(row, "Fcamp_level"); }
int CCorpsData::getUpgradeLv(const MapRow& row) { return num(row, "Flevelup_needed"); }
int CCorpsData::getPopulation(const MapRow& row) { return num(row, "Fpopulation"); }
int CCorpsData::getDamage(const MapRow& row) {
  // Two large attack values stop at the int limit instead of overflowing, so a sum never turns
  // negative from two positive parts.
  return saturate::add(getGroundDamage(row), getAirDamage(row));
}
int CCorpsData::getGroundDamage(const MapRow& row) { return num(row, "Fground_attack"); }
int CCorpsData::getAirDamage(const MapRow& row) { return num(row, "Fair_attack"); }
int CCorpsData::getGroundDamageStr(const MapRow& row) { return num(row, "Fground_str"); }
int CCorpsData::getAirDamageStr(const MapRow& row) { return num(row, "Fair_str"); }
std::string CCorpsData::getAttackFavour(const MapRow& row) {
  return ConfigRow::text(row, "Fattack_favour");
}
std::string CCorpsData::getAttackFavourStr(const MapRow& row) {
  // The text comes ready-made from its own column. The building table instead builds it by looking
  // up the listed ids.
  return ConfigRow::text(row, "Ffavour_desc");
}
float CCorpsData::getAttackMultiply(const MapRow& row) {
  return ConfigRow::floatValue(row, "Fattack_multiply", 0.0f);
}

std::string CCorpsData::getAttackTarget(const MapRow& row) {
  // Testing air first means that a troop with no attack at all also gets message 144; only a
  // non-zero air value leads to 145 or 146.
  if (getAirDamage(row) == 0) return CMsgTxt::getMsgTxt(144);
  return CMsgTxt::getMsgTxt(getGroundDamage(row) != 0 ? 146 : 145);
}

std::string CCorpsData::getDamageType(const MapRow& row) {
  // A missing column reads 0, which selects message 111; a value other than 0 or 1 gives an empty
  // string.
  int type = num(row, "Fdamage_type");
  if (type == 0) return CMsgTxt::getMsgTxt(111);
  if (type == 1) return CMsgTxt::getMsgTxt(112);
  return std::string();
}

std::string CCorpsData::getRangeOfFire(const MapRow& row) {
  return ConfigRow::text(row, "Frange_of_fire");
}
int CCorpsData::getMoveSpeed(const MapRow& row) { return num(row, "Fmove_speed"); }

float CCorpsData::getProp(const MapRow& row, const std::string& column) {
  return ConfigRow::floatValue(row, column, 1.0f);
}
