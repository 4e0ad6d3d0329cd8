/*
 * Turns system parameter rows into whole numbers for callers, mainly prices in diamonds. A load
 * feeds the static map m_mapSysParam through addRow, and the static getters read it by name:
 * exchange divides an amount by a rate and rounds up, while whole cuts a plain value down to an
 * integer. Both go through value and answer 0 when it finds nothing. As the map belongs to the
 * class, its rows outlive the node that loaded them.
 */
#include "data/CSysParam.h"

#include <climits>
#include <cmath>

#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/Saturate.h"

std::map<std::string, MapRow> CSysParam::m_mapSysParam;

namespace {

void addRow(const DumpRecord& record, MapRowColumns& columns) {
  MapRow row = TableDumpLoader::toMapRow(record, columns);
  // Copied out first, because the row itself is moved into the map on the next line.
  std::string fid = ConfigRow::text(row, "Fid");
  // As the map is never emptied, this also means that loading again adds new names but leaves the
  // values of known ones as they were.
  CSysParam::m_mapSysParam.emplace(std::move(fid), std::move(row));  // the first Fid wins
}

using saturate::truncToInt;

}  // namespace

CSysParam::CSysParam() {}

CSysParam::~CSysParam() { engine::log("~CSysParam"); }

CSysParam* CSysParam::create() { return ConfigTable::create<CSysParam>(); }

bool CSysParam::init() {
  engine::log("before CSysParam::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_system_param.xml")) return false;
  setTag(ConfigTable::TAG_SYS_PARAM);
  engine::log("after CSysParam::init");
  return true;
}

bool CSysParam::initWithXml(const std::string& path) {
  // One column object serves all rows of this load; it is captured by reference and must live
  // until the call returns.
  MapRowColumns columns;
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Plain,
                                          [&columns](const DumpRecord& r) { addRow(r, columns); });
}

bool CSysParam::loadText(const std::string& text, const std::string& fileName) {
  MapRowColumns columns;
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Plain,
                                           [&columns](const DumpRecord& r) { addRow(r, columns); });
}

CSysParam* CSysParam::getSysParam() {
  return ConfigTable::find<CSysParam>(ConfigTable::TAG_SYS_PARAM);
}

// Writes to out only on success, so callers set their own starting value.
bool CSysParam::value(const char* fid, float* out) {
  auto it = m_mapSysParam.find(fid);
  if (it == m_mapSysParam.end()) return false;
  const char* text = ConfigRow::find(it->second, "Fvalue");
  if (!text) return false;
  *out = ConfigRow::toFloat(text);
  return true;
}

int CSysParam::exchange(const char* fid, long long amount) {
  float rate = 0;
  // A zero or non-finite rate is turned away before the division.
  if (!value(fid, &rate) || rate == 0.0f || !std::isfinite(rate)) return 0;
  // Single precision as the rates are kept, the quotient rounded up.
  float quotient = static_cast<float>(amount) / rate;
  // With a rate of 30, an amount of 100 gives 3.33 and costs 4, while 90 costs exactly 3. The
  // conversion saturates, so a tiny rate cannot overflow the int.
  return truncToInt(std::ceil(static_cast<double>(quotient)));
}

// Drops the fraction toward zero, so 2.9 gives 2, unlike exchange, which rounds up.
int CSysParam::whole(const char* fid) {
  float v = 0;
  if (!value(fid, &v)) return 0;
  return truncToInt(std::trunc(static_cast<double>(v)));
}

int CSysParam::timeToDiamond(int seconds) { return exchange("TIME_TO_DA", seconds); }

int CSysParam::goldToDiamond(int amount) {
  // Widened before taking the absolute value, because the magnitude of the lowest int does not fit
  // in an int.
  return exchange("GOLD_TO_DA", std::llabs(static_cast<long long>(amount)));
}

int CSysParam::steelToDiamond(int amount) {
  return exchange("STEEL_TO_DA", std::llabs(static_cast<long long>(amount)));
}

int CSysParam::timeUpAddStamina() { return whole("TIMERUP_ADD_STAMINA"); }
int CSysParam::cdAddStamina() { return whole("CD_ADD_STAMINA"); }
int CSysParam::arenaResetCost() { return whole("ARENA_RESET_CONSUME"); }
int CSysParam::worldBossBuyAddTimes() { return whole("BOSS_BATTLE_BUY_CHALLENGE_TIMES"); }
