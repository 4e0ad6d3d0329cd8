/*
 * Stores reward rows under a "page_stage" key and counts the rows of each page while they stream
 * in. addRow keeps a running page and count, writes the count out when the page changes, and
 * finish writes the last one, which no later row would trigger. Lookups then read the two
 * dictionaries.
 */
#include "data/CPveStageRewardsXml.h"

#include <cstdio>

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/base/String.h"
#include "engine/core/Log.h"

CPveStageRewardsXml::CPveStageRewardsXml() {
  m_pSteps = engine::Dictionary::create();
  // The retain gives this object its own hold on each dictionary for its whole life; the
  // destructor's release pairs with it.
  m_pSteps->retain();
  m_pCounts = engine::Dictionary::create();
  m_pCounts->retain();
}

CPveStageRewardsXml::~CPveStageRewardsXml() {
  if (m_pSteps) m_pSteps->release();
  if (m_pCounts) m_pCounts->release();
  engine::log("~CPveStageRewardsXml");
}

CPveStageRewardsXml* CPveStageRewardsXml::create() {
  return ConfigTable::create<CPveStageRewardsXml>();
}

bool CPveStageRewardsXml::init() {
  engine::log("before CPveStageRewardsXml::init");
  if (!Node::init()) return false;
  if (!initWithXml("config/t_dict_pve_progress_rewards.xml")) return false;
  setTag(ConfigTable::TAG_PVE_STAGE_REWARDS_XML);
  engine::log("after CPveStageRewardsXml::init");
  return true;
}

void CPveStageRewardsXml::storeCount() {
  // The key is the page in plain decimal, exactly as getMaxStageByPage builds it.
  m_pCounts->setObject(engine::String::createWithFormat("%d", m_nCurCount),
                       std::to_string(m_nCurPage));
}

// Counts runs of equal pages, so the rows of a page must stand together in the file. Pages 1, 1,
// 1, 2, 2 store 3 under "1" at the fourth row, and finish stores 2 under "2".
void CPveStageRewardsXml::addRow(engine::Dictionary* row) {
  // The key uses the column texts as written, so a row is found only if they are plain decimals
  // such as "2_5", the form getPveStageRewardsDic asks for.
  std::string key = ConfigRow::text(row, "Fpage") + "_" + ConfigRow::text(row, "Fstage");
  m_pSteps->setObject(row, key);
  int page = ConfigRow::intValue(row, "Fpage");
  if (page == m_nCurPage) {
    ++m_nCurCount;
  } else {
    // Page 0 is the state before the first row, so there is no finished run to store yet.
    if (m_nCurPage > 0) storeCount();
    m_nCurPage = page;
    m_nCurCount = 1;
  }
}

bool CPveStageRewardsXml::finish(bool loaded) {
  // The last run is stored whatever its page (no rows: 0 under page 0).
  if (loaded) storeCount();
  return loaded;
}

bool CPveStageRewardsXml::initWithXml(const std::string& path) {
  // The run state starts afresh for each load, or the first page could continue a count left by an
  // earlier one.
  m_nCurPage = 0;
  m_nCurCount = 0;
  return finish(TableDumpLoader::loadWithTinyXml(
      path, TableDumpLoader::LogStyle::Named,
      [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); }));
}

bool CPveStageRewardsXml::loadText(const std::string& text, const std::string& fileName) {
  m_nCurPage = 0;
  m_nCurCount = 0;
  return finish(TableDumpLoader::parseWithTinyXml(
      text.data(), text.size(), fileName, TableDumpLoader::LogStyle::Named,
      [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); }));
}

CPveStageRewardsXml* CPveStageRewardsXml::getPveStageRewardsXml() {
  return ConfigTable::find<CPveStageRewardsXml>(ConfigTable::TAG_PVE_STAGE_REWARDS_XML);
}

engine::Dictionary* CPveStageRewardsXml::getPveStageRewardsDic(int page, int step) const {
  if (!m_pSteps) return nullptr;
  // Two ints take at most 11 characters each, so with the underscore and terminator 24 bytes
  // suffice.
  char key[32];
  std::snprintf(key, sizeof key, "%d_%d", page, step);
  return dynamic_cast<engine::Dictionary*>(m_pSteps->objectForKey(std::string(key)));
}

// The answer is the number of rows counted for the page, not its highest Fstage: stages 1, 2 and 4
// give 3.
int CPveStageRewardsXml::getMaxStageByPage(int page) const {
  if (!m_pCounts) return 0;
  engine::String* count = m_pCounts->valueForKey(std::to_string(page));
  return count ? count->intValue() : 0;
}
