/*
 * Loads the stamina table into one static row list and answers lookups by Fid. Each record of the
 * dump passes through addRow, which appends it as a map row; the getters then scan the list from
 * the front, so the first matching row wins. The list belongs to the class, so all instances read
 * the same rows.
 */
#include "data/StaminaXMLData.h"

#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

std::vector<MapRow> StaminaXMLData::m_pStaminaArray;

namespace {

void addRow(const DumpRecord& record, MapRowColumns& columns) {
  StaminaXMLData::m_pStaminaArray.push_back(TableDumpLoader::toMapRow(record, columns));
}

}  // namespace

StaminaXMLData::StaminaXMLData() {}

StaminaXMLData::~StaminaXMLData() {}

StaminaXMLData* StaminaXMLData::create() { return ConfigTable::create<StaminaXMLData>(); }

bool StaminaXMLData::init() {
  engine::log("before StaminaXMLData::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_stamina.xml")) return false;
  // The tag is set only after a successful load; getStaminaXMLData looks the table up by it.
  setTag(ConfigTable::TAG_STAMINA_XML_DATA);
  engine::log("after StaminaXMLData::init");
  return true;
}

bool StaminaXMLData::initWithXml(const std::string& path) {
  // Needed only during the load, since the rows share ownership of their column lists.
  MapRowColumns columns;
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [&columns](const DumpRecord& r) { addRow(r, columns); });
}

bool StaminaXMLData::loadText(const std::string& text, const std::string& fileName) {
  MapRowColumns columns;
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [&columns](const DumpRecord& r) { addRow(r, columns); });
}

StaminaXMLData* StaminaXMLData::getStaminaXMLData() {
  return ConfigTable::find<StaminaXMLData>(ConfigTable::TAG_STAMINA_XML_DATA);
}

const MapRow* StaminaXMLData::getStaminaData(int n) {
  for (const MapRow& row : m_pStaminaArray) {
    // The find test keeps a row without Fid from matching n = 0 through the fallback value.
    if (ConfigRow::intValue(row, "Fid", 0) == n && ConfigRow::find(row, "Fid")) return &row;
  }
  return nullptr;
}

int StaminaXMLData::getStaminaBuyCost(int n) {
  const MapRow* row = getStaminaData(n);
  return row ? ConfigRow::intValue(*row, "Fconsume_diamond", 0) : 0;
}

int StaminaXMLData::getStaminaBuyAdd(int n) {
  const MapRow* row = getStaminaData(n);
  return row ? ConfigRow::intValue(*row, "Fadd_stamina", 0) : 0;
}
