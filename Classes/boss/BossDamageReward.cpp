/*
 * Loads the boss damage rewards from XML, keeps the rows grouped by reward type, and turns them
 * into reward messages and lines for the rule screen. init fills the table and then sets the tag
 * by which getBossDamageReward finds it. The table holds a reference to each row until its
 * destructor, so callers of getRewardRows only borrow the pointers. For the rule screen a row
 * passes through getReward, then rewardParts, and ends as icons with amounts.
 */
#include "boss/BossDamageReward.h"

#include "data/ConfigRow.h"
#include "data/ConfigTable.h"
#include "data/TableDumpLoader.h"
#include "arena/JJCRuleLayer.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "widgets/SheetSprites.h"
#include "widgets/ShareFunction.h"

namespace {
const char* const kFont = "Microsoft YaHei";
}  // namespace

BossDamageReward::BossDamageReward() {}

BossDamageReward::~BossDamageReward() {
  // Gives back the one reference per row that addRow took.
  for (auto& group : m_mapRewards) {
    for (engine::Dictionary* row : group.second) row->release();
  }
}

BossDamageReward* BossDamageReward::create() { return ConfigTable::create<BossDamageReward>(); }

bool BossDamageReward::init() {
  engine::log("before BossDamageReward::init");
  if (!Node::init()) return false;
  if (!initWithXML("config/t_dict_boss_hurt_reward.xml")) return false;
  // Set last, so a table whose loading failed does not carry the tag.
  setTag(ConfigTable::TAG_BOSS_DAMAGE_REWARD);
  engine::log("after BossDamageReward::init");
  return true;
}

void BossDamageReward::addRow(engine::Dictionary* row) {
  // The map stores plain pointers, so this reference is what lets the table rely on the row after
  // loading.
  row->retain();
  // The first row of a type creates its group; within a group the rows keep the order in which
  // they were added.
  m_mapRewards[ConfigRow::intValue(row, "Freward_type")].push_back(row);
}

bool BossDamageReward::initWithXML(const std::string& path) {
  return TableDumpLoader::loadWithRapidXml(
      path, [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); }, kEmptyText);
}

bool BossDamageReward::loadText(const std::string& text, const std::string& fileName) {
  // Appends through the same addRow, so rows loaded earlier stay in place beside the new ones.
  return TableDumpLoader::parseWithRapidXml(
      text, fileName, [this](const DumpRecord& r) { addRow(TableDumpLoader::toDictRow(r)); });
}

BossDamageReward* BossDamageReward::getBossDamageReward() {
  return ConfigTable::find<BossDamageReward>(ConfigTable::TAG_BOSS_DAMAGE_REWARD);
}

const std::vector<engine::Dictionary*>& BossDamageReward::getRewardRows(int rewardType) const {
  // The result is a reference, so an unknown type needs an empty list that outlives the call.
  static const std::vector<engine::Dictionary*> none;
  auto it = m_mapRewards.find(rewardType);
  return it == m_mapRewards.end() ? none : it->second;
}

msg::resource_info BossDamageReward::getReward(engine::Dictionary* row) {
  msg::resource_info reward;
  // The column names do not follow the field numbers: hnyj, ynyj and anyj fill boss points 1 to 3,
  // boss4 and boss5 the last two.
  reward.set_gold(ConfigRow::intValue(row, "Freward_gold"));
  reward.set_steel(ConfigRow::intValue(row, "Freward_steel"));
  reward.set_boss_point(ConfigRow::intValue(row, "Freward_hnyj"));
  reward.set_boss_point_2(ConfigRow::intValue(row, "Freward_ynyj"));
  reward.set_boss_point_3(ConfigRow::intValue(row, "Freward_anyj"));
  reward.set_diamond(ConfigRow::intValue(row, "Freward_diamond"));
  reward.set_boss_point_4(ConfigRow::intValue(row, "Freward_boss4"));
  reward.set_boss_point_5(ConfigRow::intValue(row, "Freward_boss5"));
  return reward;
}

msg::resource_info BossDamageReward::getReward(REWARD_TYPE type, int stage, int bossId) const {
  // The first row that matches both boss and stage wins. Without a match the caller gets a message
  // with no field set, not an error.
  for (engine::Dictionary* row : getRewardRows(static_cast<int>(type))) {
    if (ConfigRow::intValue(row, "Fboss_id") == bossId &&
        ConfigRow::intValue(row, "Fstage") == stage) {
      return getReward(row);
    }
  }
  return msg::resource_info();
}

std::vector<std::pair<RESOURCE_TYPE, int>> BossDamageReward::rewardParts(
    const msg::resource_info& reward) {
  // The order here is the order of the icons. Gold and steel come last, so they are the first to
  // drop out when a row has more rewards than places.
  const std::pair<RESOURCE_TYPE, int> all[] = {
      {RES_DIAMOND, reward.diamond()},           {RES_BOSS_POINT, reward.boss_point()},
      {RES_BOSS_POINT_2, reward.boss_point_2()}, {RES_BOSS_POINT_3, reward.boss_point_3()},
      {RES_BOSS_POINT_4, reward.boss_point_4()}, {RES_BOSS_POINT_5, reward.boss_point_5()},
      {RES_GOLD, reward.gold()},                 {RES_STEEL, reward.steel()}};
  std::vector<std::pair<RESOURCE_TYPE, int>> parts;
  for (const auto& part : all) {
    // A row with 5 diamonds, 100 gold and nothing else yields two parts, diamonds first.
    if (part.second != 0) parts.push_back(part);
  }
  return parts;
}

void BossDamageReward::createRuleView(JJCRuleLayer* layer, REWARD_TYPE type, int bossId) const {
  if (layer == nullptr) return;
  for (engine::Dictionary* row : getRewardRows(static_cast<int>(type))) {
    // The stage is not filtered, so the layer gets one line for each of this boss's rows of the
    // type, in table order.
    if (ConfigRow::intValue(row, "Fboss_id") != bossId) continue;
    layer->pushBackCustomMsgItem(initDamageRewardCustomMode(row, type, bossId));
  }
}

engine::ui::Widget* BossDamageReward::initDamageRewardCustomMode(engine::Dictionary* row,
                                                                 REWARD_TYPE, int) {
  const float s = uiScale();
  const msg::resource_info reward = getReward(row);
  const int stage = ConfigRow::intValue(row, "Fstage");
  auto* item = engine::ui::Layout::create();
  item->setContentSize(engine::Size(1334 * s, 66 * s));
  // Anchored at the left edge and half height, so x is where the text starts and 33 centres it in
  // the line's height of 66.
  auto text = [&](const std::string& t, float x) {
    engine::Label* l = engine::Label::createWithSystemFont(t, kFont, 36 * s);
    l->setAnchorPoint(engine::Vec2(0, 0.5f));
    l->setPosition(engine::Vec2(x * s, 33 * s));
    item->addChild(l);
  };
  text(CMsgTxt::getMsgTxt(1158), 0);
  text(std::to_string(stage), 160);
  static const float kPlaces[kRuleIconPlaces] = {406, 667, 1018};
  const auto parts = rewardParts(reward);
  // Logs the surplus, since the loop below stops at the last place and would drop it silently.
  if (parts.size() > static_cast<size_t>(kRuleIconPlaces)) {
    engine::log("BossDamageReward: stage %d has %d rewards, the first %d shown", stage,
                static_cast<int>(parts.size()), kRuleIconPlaces);
  }
  for (size_t k = 0; k < parts.size() && k < static_cast<size_t>(kRuleIconPlaces); ++k) {
    engine::Sprite* icon = createAnRes(parts[k].first, parts[k].second);
    // createAnRes anchors the icon at its lower left corner, so the place is the icon's left edge
    // and 0 the bottom of the line.
    icon->setPosition(engine::Vec2(kPlaces[k] * s, 0));
    item->addChild(icon);
  }
  return item;
}

// The multiplication sign and the amount are children of the icon, so their positions count from
// its lower left corner and the caller places all three by moving the icon.
engine::Sprite* BossDamageReward::createAnRes(RESOURCE_TYPE type, int amount) {
  const float s = uiScale();
  engine::Sprite* icon = frameSprite(ShareFunction::getResourcePicName(type));
  icon->setAnchorPoint(engine::Vec2::ZERO);
  engine::Sprite* times = frameSprite("tytb_x_tb.png");
  times->setAnchorPoint(engine::Vec2::ZERO);
  times->setPosition(engine::Vec2(85 * s, 21 * s));
  icon->addChild(times);
  engine::Label* num = engine::Label::createWithSystemFont(std::to_string(amount), kFont, 30 * s);
  // The name lets a holder of the icon find the amount label among its children.
  num->setName("num");
  num->setAnchorPoint(engine::Vec2(0, 0.5f));
  num->setPosition(engine::Vec2(129 * s, 32.5f * s));
  icon->addChild(num);
  return icon;
}
