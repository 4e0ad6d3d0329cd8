#pragma once
// The world boss's damage reward table, "config/t_dict_boss_hurt_reward.xml"
// (a table dump read with RapidXML into dictionary rows), its rows grouped by
// the integer Freward_type in document order. A child of the main scene under
// tag 25. Main thread only.

#include <map>
#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class BossDamageReward : public engine::Node {
 public:
  // Logged when the file is missing, unreadable or empty.
  static constexpr const char* kEmptyText = "BossDamageReward: xml file is empty";

  // Reward types of the table; type 1 rows are the damage chest's steps,
  // each with its threshold in "Fstage".
  enum REWARD_TYPE { REWARD_DAMAGE = 1 };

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

 private:
  void addRow(engine::Dictionary* row);

  std::map<int, std::vector<engine::Dictionary*>> m_mapRewards;
};
