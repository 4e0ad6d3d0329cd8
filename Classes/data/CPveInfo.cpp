/*
 * Keeps stage rows in file order and answers per-stage questions through an index from stage id to
 * row position. A load appends rows and then rebuilds the index, which must happen before any
 * lookup, since getInfo consults only the index. The other getters go through getInfo, directly or
 * by way of intOf, and turn a missing stage into their own empty answer.
 */
#include "data/CPveInfo.h"

#include <utility>

#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"
#include "widgets/ShareFunction.h"

CPveInfo::CPveInfo() {}

CPveInfo::~CPveInfo() { engine::log("~CPveInfo"); }

CPveInfo* CPveInfo::create() { return ConfigTable::create<CPveInfo>(); }

bool CPveInfo::init() {
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_pve.xml")) return false;
  setTag(ConfigTable::TAG_PVE_INFO);
  return true;
}

bool CPveInfo::initWithXml(const std::string& path) {
  // One column set is shared by all rows of this load. The callback holds it by reference, so it
  // must live until the loader returns.
  MapRowColumns columns;
  const bool loaded = TableDumpLoader::loadWithRapidXml(path, [this, &columns](DumpRecord& r) {
    m_vRows.push_back(TableDumpLoader::toMapRow(r, columns));
  });
  // Runs even when the load failed, so the index always matches the rows that were appended.
  indexRows();
  return loaded;
}

bool CPveInfo::loadText(const std::string& text, const std::string& fileName) {
  MapRowColumns columns;
  const bool loaded = TableDumpLoader::parseWithRapidXml(text, fileName, [this, &columns](DumpRecord& r) {
    m_vRows.push_back(TableDumpLoader::toMapRow(r, columns));
  });
  indexRows();
  return loaded;
}

// The stage map asks for every stage's row several times while it builds:
// an id index keeps that from scanning the whole table each time.
void CPveInfo::indexRows() {
  // The index is rebuilt from nothing and holds positions, not pointers, because a growing vector
  // may move its rows. A row without Fid gets no entry, yet it still counts in getMaxLevel.
  m_rowOfId.clear();
  for (size_t i = 0; i < m_vRows.size(); ++i) {
    const char* fid = ConfigRow::find(m_vRows[i], "Fid");
    if (fid) m_rowOfId.emplace(ConfigRow::toInt(fid), i);  // the first row of an id wins
  }
}

CPveInfo* CPveInfo::getPveInfo() { return ConfigTable::find<CPveInfo>(ConfigTable::TAG_PVE_INFO); }

// The pointer leads into m_vRows and may dangle once another load appends rows, so use it at once
// and don't keep it.
const MapRow* CPveInfo::getInfo(int id) const {
  const auto it = m_rowOfId.find(id);
  return it != m_rowOfId.end() ? &m_vRows[it->second] : nullptr;
}

// An unknown stage, a missing column and a stored 0 all give 0 here; call getInfo to tell whether
// the stage exists.
int CPveInfo::intOf(int id, const char* column) const {
  const MapRow* row = getInfo(id);
  return row ? ConfigRow::intValue(*row, column, 0) : 0;
}

std::string CPveInfo::getPveName(int id) const {
  const MapRow* row = getInfo(id);
  return row ? ConfigRow::text(*row, "Fname") : std::string();
}

std::string CPveInfo::getDesc(int id) const {
  const MapRow* row = getInfo(id);
  return row ? ConfigRow::text(*row, "Fdesc") : std::string();
}

int CPveInfo::getPvePreID(int id) const { return intOf(id, "Fpre_id"); }
int CPveInfo::getCostStamina(int id) const { return intOf(id, "Fstamina"); }
int CPveInfo::getUnlockLv(int id) const { return intOf(id, "Fuser_level"); }
int CPveInfo::getStaminaBack(int id) const { return intOf(id, "Fstamina_back"); }
int CPveInfo::getExp(int id) const { return intOf(id, "Fexp"); }

msg::resource_info CPveInfo::getPveRes(int id) const {
  msg::resource_info res;
  const MapRow* row = getInfo(id);
  if (!row) return res;
  // A known stage has both fields set, even to 0, while an unknown one returned above with neither
  // set.
  res.set_gold(ConfigRow::intValue(*row, "Fgold", 0));
  res.set_steel(ConfigRow::intValue(*row, "Fsteel", 0));
  return res;
}

engine::Vec2 CPveInfo::getpos(int id) const {
  const MapRow* row = getInfo(id);
  if (!row) return engine::Vec2(0, 0);
  return engine::Vec2(static_cast<float>(ConfigRow::intValue(*row, "Fposx", 0)),
                      static_cast<float>(ConfigRow::intValue(*row, "Fposy", 0)));
}

std::string CPveInfo::getDropResPicName(int id, int n) const {
  static const char* const kColumns[] = {"Fdrop1_type", "Fdrop2_type", "Fdrop3_type"};
  static const char* const kPictures[] = {"zjm_dzyj_tb.png", "zjm_hnyj_tb.png", "zjm_ynyj_tb.png",
                                          "zjm_anyj_tb.png", "zjm_jnd_tb.png"};
  // Both numbers are checked before they index an array, as they count from 1. For n = 2 and
  // Fdrop2_type = 3, the column is kColumns[1] and the picture kPictures[2], "zjm_ynyj_tb.png".
  int kind = (n >= 1 && n <= 3) ? intOf(id, kColumns[n - 1]) : 0;
  return (kind >= 1 && kind <= 5) ? kPictures[kind - 1] : std::string();
}

std::string CPveInfo::getUnitPicName(int id, int n) const {
  static const char* const kColumns[] = {"Funit1", "Funit2", "Funit3"};
  // An n outside 1 to 3 becomes unit 0, the same as an empty slot. With n = 1 and Funit1 = 12 the
  // result is "dwzs_tb_12.png".
  int unit = (n >= 1 && n <= 3) ? intOf(id, kColumns[n - 1]) : 0;
  return unit != 0 ? ShareFunction::formatInt("dwzs_tb_%d.png", unit) : std::string();
}
