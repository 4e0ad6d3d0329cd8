/*
 * Fills an index of building rows from a table dump and answers questions about them in two steps.
 * A caller first gets a row by kind id, level or type from the loaded table, then passes it to the
 * static getters, which turn its named text columns into numbers, strings or message fields. The
 * static getters use no table state of their own, so they work on a copied row even after the
 * table is gone. The look-ups by id need a finished load; before it they give their fallbacks.
 */
#include "data/CBuildingData.h"

#include <utility>

#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

namespace {

// Splits a comma-separated column into its entries, so "1,1,2" gives three strings. The pointer
// from c_str() stays valid during the split because a temporary string lives until the end of the
// full expression.
std::vector<std::string> list(const MapRow& row, const char* column) {
  std::vector<std::string> items;
  ShareFunction::splitString(ConfigRow::text(row, column).c_str(), ",", items);
  return items;
}

}  // namespace

CBuildingData::CBuildingData() {}

CBuildingData::~CBuildingData() { engine::log("~CBuildingData"); }

CBuildingData* CBuildingData::create() { return ConfigTable::create<CBuildingData>(); }

bool CBuildingData::init() {
  engine::log("before CBuildingData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_buildings.xml")) return false;
  // The tag is what getBuildingData() searches by, so it is set only once the rows are loaded. A
  // failed load returns earlier and leaves the tag unset.
  setTag(ConfigTable::TAG_BUILDING_DATA);
  engine::log("after CBuildingData::init");
  return true;
}

bool CBuildingData::initWithXml(const std::string& path) {
  // One columns object serves the whole load. The callback holds it by reference, so the callback
  // must not be kept beyond this call.
  MapRowColumns columns;
  return TableDumpLoader::loadWithTinyXml(
      path, TableDumpLoader::LogStyle::Plain,
      [this, &columns](DumpRecord& r) { m_index.add(TableDumpLoader::toMapRow(r, columns)); });
}

bool CBuildingData::loadText(const std::string& text, const std::string& fileName) {
  MapRowColumns columns;
  // Feeds the same index as initWithXml(), from memory instead of a file. Nothing is cleared
  // first, so rows from an earlier load stay in the index.
  return TableDumpLoader::parseWithTinyXml(
      text.data(), text.size(), fileName, TableDumpLoader::LogStyle::Plain,
      [this, &columns](DumpRecord& r) { m_index.add(TableDumpLoader::toMapRow(r, columns)); });
}

CBuildingData* CBuildingData::getBuildingData() {
  return ConfigTable::find<CBuildingData>(ConfigTable::TAG_BUILDING_DATA);
}

MapRow CBuildingData::getInfo(int id, int level) const {
  const MapRow* row = m_index.find(id, level);
  return row ? *row : MapRow();
}

std::vector<MapRow> CBuildingData::getArrayDataById(int id) const {
  const KindLevelIndex::RowList* rows = m_index.rows(id);
  return rows ? *rows : std::vector<MapRow>();
}

std::vector<MapRow> CBuildingData::getArrayByType(int type) const {
  const KindLevelIndex::RowList* rows = m_index.byType(type);
  return rows ? *rows : std::vector<MapRow>();
}

int CBuildingData::getMaxLevel(int id) const {
  const KindLevelIndex::RowList* rows = m_index.rows(id);
  // This is a row count, not the largest Flevel. The two agree only while a kind's levels run from
  // 1 without gaps or repeats: rows for levels 1, 2 and 3 give 3.
  return rows ? static_cast<int>(rows->size()) : 10;
}

int CBuildingData::getTypeByName(int id) const {
  const KindLevelIndex::RowList* rows = m_index.rows(id);
  // Two fallbacks differ here: -1 means the kind has no rows, while 0 can also mean that its first
  // row lacks Ftype.
  return rows ? ConfigRow::intValue(rows->front(), "Ftype", 0) : -1;
}

std::string CBuildingData::getNameById(int id) const {
  const KindLevelIndex::RowList* rows = m_index.rows(id);
  return rows ? ConfigRow::text(rows->front(), "Fname") : std::string("nothing");
}

std::vector<MapRow> CBuildingData::findUnlockBuild(int fromLevel, int toLevel) const {
  std::vector<MapRow> unlocked;
  for (const auto& kind : m_index.byId()) {
    // Stopping instead of skipping relies on the index running in ascending id order; a kind with
    // id 49999 is still checked, 50000 ends the loop.
    if (kind.first >= 50000) break;
    const MapRow& first = kind.second.front();
    // 64-bit so that two extreme counts cannot overflow the difference.
    long long more =
        static_cast<long long>(getMaxCount(first, toLevel)) - getMaxCount(first, fromLevel);
    // With Fbuild_max "1,1,2", going from level 2 to 3 gives 2 - 1 = 1 and the kind is listed;
    // from 1 to 2 gives 0 and it is not. Level 0 counts as a cap of 0, so starting there lists
    // kinds whose cap at toLevel is at least 1.
    if (more >= 1) unlocked.push_back(first);
  }
  return unlocked;
}

int CBuildingData::getID(const MapRow& row) { return ConfigRow::intValue(row, "Fid", 0); }
int CBuildingData::getLv(const MapRow& row) { return ConfigRow::intValue(row, "Flevel", 0); }
std::string CBuildingData::getName(const MapRow& row) { return ConfigRow::text(row, "Fname"); }
std::string CBuildingData::getDesc(const MapRow& row) { return ConfigRow::text(row, "Fdesc"); }

int CBuildingData::getMaxCount(const MapRow& row, int level) {
  std::vector<std::string> items = list(row, "Fbuild_max");
  // Levels count from 1 but entries from 0, so level 3 of "1,1,2" reads items[2], which is 2.
  // Level 0 has to be refused here, or the index below would wrap around.
  if (level < 1 || static_cast<size_t>(level) > items.size()) return 0;
  return ConfigRow::toInt(items[static_cast<size_t>(level) - 1].c_str());
}

int CBuildingData::getMaxCountLevels(const MapRow& row) {
  return static_cast<int>(list(row, "Fbuild_max").size());
}

int CBuildingData::getVipMaxCountLevels(const MapRow& row) {
  return static_cast<int>(list(row, "Fvip_max").size());
}

int CBuildingData::getVipMaxCount(const MapRow& row, int vip) {
  std::vector<std::string> items = list(row, "Fvip_max");
  if (items.empty() || vip < 0) return 0;
  // A VIP level past the end keeps the last cap: with "2,3,5", level 1 reads 3 and level 7 reads
  // 5. The empty list is turned away first because size() - 1 would wrap around to a huge index.
  size_t at = static_cast<size_t>(vip) < items.size() ? static_cast<size_t>(vip) : items.size() - 1;
  return ConfigRow::toInt(items[at].c_str());
}

int CBuildingData::getHeadLv(const MapRow& row) {
  return ConfigRow::intValue(row, "Fhead_level", 0);
}
int CBuildingData::getHeadVipLv(const MapRow& row) {
  return ConfigRow::intValue(row, "Fhead_viplevel", 0);
}
bool CBuildingData::getLock(const MapRow& row) { return ConfigRow::flag(row, "Flock"); }
long long CBuildingData::getTime(const MapRow& row) {
  return ConfigRow::longValue(row, "Fconsume_time", 0);
}

void CBuildingData::getCost(const MapRow& row, msg::resource_info& info) {
  info.set_gold(ConfigRow::intValue(row, "Fconsume_gold", 0));
  info.set_steel(ConfigRow::intValue(row, "Fconsume_steel", 0));
  info.set_oil(ConfigRow::intValue(row, "Fconsume_oil", 0));
  info.set_diamond(ConfigRow::intValue(row, "Fconsume_diamond", 0));
  int pointType = ConfigRow::intValue(row, "Fconsume_point_type", 0);
  int point = ConfigRow::intValue(row, "Fconsume_point", 0);
  // The one point amount goes to the field chosen by pointType. For another type neither point
  // field is written, so a message that is reused keeps the points it already held.
  if (pointType == 1) info.set_freeze_point(point);
  if (pointType == 2) info.set_mind_point(point);
}

// Writes only gold, steel and oil, even when they are 0; other fields of info stay as the caller
// left them.
void CBuildingData::getStorage(const MapRow& row, msg::resource_info& info) {
  info.set_gold(ConfigRow::intValue(row, "Fgold_max", 0));
  info.set_steel(ConfigRow::intValue(row, "Fsteel_max", 0));
  info.set_oil(ConfigRow::intValue(row, "Foil_max", 0));
}

int CBuildingData::getProduceType(const MapRow& row) {
  return ConfigRow::intValue(row, "Fbring_type", 0);
}
float CBuildingData::getProduceSpeed(const MapRow& row) {
  return ConfigRow::floatValue(row, "Fbring_resource", 0.0f);
}
int CBuildingData::getHp(const MapRow& row) { return ConfigRow::intValue(row, "Fblood", 0); }
int CBuildingData::getMaxTroops(const MapRow& row) {
  return ConfigRow::intValue(row, "Fsoldier_max", 0);
}
int CBuildingData::getDamage(const MapRow& row) {
  // Wrapping as the 32-bit sum does, without the undefined overflow.
  return static_cast<int>(static_cast<unsigned>(getGroundDemage(row)) +
                          static_cast<unsigned>(getAirDemage(row)));
}
int CBuildingData::getGroundDemage(const MapRow& row) {
  return ConfigRow::intValue(row, "Fground_attack", 0);
}
int CBuildingData::getAirDemage(const MapRow& row) {
  return ConfigRow::intValue(row, "Fair_attack", 0);
}
int CBuildingData::getGroundDemageStr(const MapRow& row) {
  return ConfigRow::intValue(row, "Fground_str", 0);
}
int CBuildingData::getAirDemageStr(const MapRow& row) {
  return ConfigRow::intValue(row, "Fair_str", 0);
}
std::string CBuildingData::getAttackFavour(const MapRow& row) {
  return ConfigRow::text(row, "Fattack_favour");
}

std::string CBuildingData::getAttackFavourStr(const MapRow& row) {
  std::string favour = ConfigRow::text(row, "Fattack_favour");
  // The test runs on the unsplit column, so a missing column, an empty one and a plain "0" lead to
  // the same message for no preferred target.
  if (favour.empty() || ConfigRow::toInt(favour.c_str()) == 0) return CMsgTxt::getMsgTxt(147);
  std::vector<std::string> ids;
  ShareFunction::splitString(favour.c_str(), ",", ids);
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  std::string text;
  for (const std::string& id : ids) {
    // An id without a unit entry is skipped. If the unit table itself is not there, no id resolves
    // and the result is an empty string, not message 147.
    engine::Dictionary* unit = units ? units->getUnitInfo(ConfigRow::toInt(id.c_str())) : nullptr;
    if (unit) text += " " + ConfigRow::text(unit, "desc");
  }
  // The screens lay it out for at most 99 bytes.
  if (text.size() > 99) text.resize(99);
  return text;
}

float CBuildingData::getAttackMultiply(const MapRow& row) {
  return ConfigRow::floatValue(row, "Fattack_multiply", 0.0f);
}

std::string CBuildingData::getAttackTarget(const MapRow& row) {
  int ground = getGroundDemage(row);
  int air = getAirDemage(row);
  // Air is tested first, so a row with neither attack also gets message 144. Ground 0 with air 5
  // gives 145, ground 8 with air 5 gives 146.
  if (air == 0) return CMsgTxt::getMsgTxt(144);
  return CMsgTxt::getMsgTxt(ground != 0 ? 146 : 145);
}

std::string CBuildingData::getDemageType(const MapRow& row) {
  // A row without the column reads as type 0 and so gets message 111, not the empty string.
  int type = ConfigRow::intValue(row, "Fdamage_type", 0);
  if (type == 0) return CMsgTxt::getMsgTxt(111);
  if (type == 1) return CMsgTxt::getMsgTxt(112);
  return std::string();
}

std::string CBuildingData::getRangeOfFire(const MapRow& row) {
  return ConfigRow::text(row, "Frange_of_fire");
}

float CBuildingData::getProp(const MapRow& row, const std::string& column) {
  return ConfigRow::floatValue(row, column, 1.0f);
}
