/*
 * Loads a table dump into an array of dictionary rows shared by the whole class and answers
 * lookups from it. Both load paths, file and text, first call begin() for a fresh array, then give
 * the parser a callback that appends one filtered row per record. The array is static, so its rows
 * can be reached without the node, but the node's destructor ends their life.
 */
#include "data/CActivityOutlineXml.h"

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"

engine::Array* CActivityOutlineXml::m_pArrActivityOutlineData = nullptr;

CActivityOutlineXml::CActivityOutlineXml() {}

CActivityOutlineXml::~CActivityOutlineXml() {
  if (m_pArrActivityOutlineData) {
    m_pArrActivityOutlineData->release();
    m_pArrActivityOutlineData = nullptr;
  }
}

CActivityOutlineXml* CActivityOutlineXml::create() {
  return ConfigTable::create<CActivityOutlineXml>();
}

bool CActivityOutlineXml::init() {
  engine::log("before CActivityOutlineXml::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_activity_outline.xml")) return false;
  setTag(ConfigTable::TAG_ACTIVITY_OUTLINE_XML);
  engine::log("after CActivityOutlineXml::init");
  return true;
}

bool CActivityOutlineXml::begin() {
  // One table per process; a second load replaces the rows of the first.
  if (m_pArrActivityOutlineData) m_pArrActivityOutlineData->release();
  m_pArrActivityOutlineData = engine::Array::createWithCapacity(4);
  // The new array is autoreleased, so this retain keeps it alive; the release in begin() or in the
  // destructor balances it.
  m_pArrActivityOutlineData->retain();
  return true;
}

void CActivityOutlineXml::addRecord(const DumpRecord& record) {
  static const char* const kKept[] = {"Fid", "Fshow_type", "Fname", "Fimage", "Fdesc"};
  engine::Dictionary* row = engine::Dictionary::create();
  for (const auto& field : record) {
    for (const char* kept : kKept) {
      // A listed column missing from the record leaves no key in the row. Values stay text, and
      // getActivityDicById converts Fid on each lookup.
      if (field.first == kept) row->setObject(engine::String::create(field.second), field.first);
    }
  }
  m_pArrActivityOutlineData->addObject(row);
}

bool CActivityOutlineXml::initWithXml(const std::string& path) {
  // Must come before the parse, because addRecord needs the array to exist. The previous rows are
  // gone even when the parse then fails.
  begin();
  return TableDumpLoader::loadWithTinyXml(path, TableDumpLoader::LogStyle::Named,
                                          [this](const DumpRecord& r) { addRecord(r); });
}

bool CActivityOutlineXml::loadText(const std::string& text, const std::string& fileName) {
  begin();
  return TableDumpLoader::parseWithTinyXml(text.data(), text.size(), fileName,
                                           TableDumpLoader::LogStyle::Named,
                                           [this](const DumpRecord& r) { addRecord(r); });
}

CActivityOutlineXml* CActivityOutlineXml::getActivityOutlineXml() {
  return ConfigTable::find<CActivityOutlineXml>(ConfigTable::TAG_ACTIVITY_OUTLINE_XML);
}

engine::Dictionary* CActivityOutlineXml::getActivityDicById(int id) const {
  if (!m_pArrActivityOutlineData) return nullptr;
  for (engine::Ref* object : *m_pArrActivityOutlineData) {
    auto* row = dynamic_cast<engine::Dictionary*>(object);
    if (row && ConfigRow::intValue(row, "Fid") == id) return row;
  }
  return nullptr;
}
