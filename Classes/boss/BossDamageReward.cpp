#include "boss/BossDamageReward.h"

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "engine/core/Log.h"

BossDamageReward::BossDamageReward() {}

BossDamageReward::~BossDamageReward() {
  for (auto& group : m_mapRewards) {
    for (engine::Dictionary* row : group.second) row->release();
  }
}

BossDamageReward* BossDamageReward::create() { return ConfigTable::create<BossDamageReward>(); }

bool BossDamageReward::init() {
  engine::log("before BossDamageReward::init");
  if (!Node::init()) return false;
  if (!initWithXML("config/t_dict_boss_hurt_reward.xml")) return false;
  setTag(ConfigTable::TAG_BOSS_DAMAGE_REWARD);
  engine::log("after BossDamageReward::init");
  return true;
}

void BossDamageReward::addRow(engine::Dictionary* row) {
  row->retain();
  m_mapRewards[ConfigRow::intValue(row, "Freward_type")].push_back(row);
}

bool BossDamageReward::initWithXML(const std::string& path) {
  return TableDumpLoader::loadWithRapidXml(
      path, [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); }, kEmptyText);
}

bool BossDamageReward::loadText(const std::string& text, const std::string& fileName) {
  return TableDumpLoader::parseWithRapidXml(
      text, fileName, [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); });
}

BossDamageReward* BossDamageReward::getBossDamageReward() {
  return ConfigTable::find<BossDamageReward>(ConfigTable::TAG_BOSS_DAMAGE_REWARD);
}

const std::vector<engine::Dictionary*>& BossDamageReward::getRewardRows(int rewardType) const {
  static const std::vector<engine::Dictionary*> none;
  auto it = m_mapRewards.find(rewardType);
  return it == m_mapRewards.end() ? none : it->second;
}
