#pragma once
// The world boss's damage reward table, "config/t_dict_boss_hurt_reward.xml"
// (a table dump read with RapidXML into dictionary rows), its rows grouped by
// the integer Freward_type in document order. A child of the main scene under
// tag 25. Main thread only.

#include <map>
#include <utility>
#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"
#include "messages/msg.pb.h"
#include "widgets/ResourceType.h"

class JJCRuleLayer;
namespace engine {
class Sprite;
namespace ui {
class Widget;
}  // namespace ui
}  // namespace engine

class BossDamageReward : public engine::Node {
 public:
  // Logged when the file is missing, unreadable or empty.
  static constexpr const char* kEmptyText = "BossDamageReward: xml file is empty";

  // Reward types of the table: type 1 rows are the damage steps of one
  // fight, each with its threshold in "Fstage"; type 2 rows are the places
  // of the damage ranking, the place in "Fstage".
  enum REWARD_TYPE { REWARD_DAMAGE = 1, REWARD_RANK = 2 };
  // Icon places of one rule row.
  static constexpr int kRuleIconPlaces = 3;

  BossDamageReward();
  ~BossDamageReward() override;

  static BossDamageReward* create();
  // Logs "before BossDamageReward::init", loads the file, takes tag 25 and
  // logs "after BossDamageReward::init"; false when the load fails.
  bool init() override;
  bool initWithXML(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static BossDamageReward* getBossDamageReward();

  // The rows of one reward type in file order (retained by the table), or an
  // empty list.
  const std::vector<engine::Dictionary*>& getRewardRows(int rewardType) const;
  const std::vector<engine::Dictionary*>& getDataByType(REWARD_TYPE type) const {
    return getRewardRows(static_cast<int>(type));
  }

  // The number of rows of a type (0 for a type without rows).
  int getMaxNum(REWARD_TYPE type) const {
    return static_cast<int>(getRewardRows(static_cast<int>(type)).size());
  }
  // The reward of one row; its eight fields always set.
  static msg::resource_info getReward(engine::Dictionary* row);
  // The reward of the first row of `type`, in file order, of boss `bossId`
  // at stage `stage`; no field set when none matches.
  msg::resource_info getReward(REWARD_TYPE type, int stage, int bossId) const;
  // Appends one row widget for each row of `type` of boss `bossId`, in file
  // order, to the rules pop-up.
  void createRuleView(JJCRuleLayer* layer, REWARD_TYPE type, int bossId) const;
  // One rule row: text 1158, the stage and up to three reward icons.
  static engine::ui::Widget* initDamageRewardCustomMode(engine::Dictionary* row, REWARD_TYPE type,
                                                        int bossId);
  // One reward icon with the multiplication sign and its amount ("num").
  static engine::Sprite* createAnRes(RESOURCE_TYPE type, int amount);
  // The non-zero parts of a reward in display order (diamonds, boss points
  // 1 to 5, gold, steel), as type and amount.
  static std::vector<std::pair<RESOURCE_TYPE, int>> rewardParts(const msg::resource_info& reward);

 private:
  void addRow(engine::Dictionary* row);

  std::map<int, std::vector<engine::Dictionary*>> m_mapRewards;
};
