#pragma once
// The campaign page star rewards, "config/t_dict_pve_progress_rewards.xml" (a
// table dump read with TinyXML-2 into dictionary rows).
//
// Each row is stored under the key "<Fpage>_<Fstage>" made of the two texts
// as written (a later row of a key replaces the earlier one). A page's step
// count is the length of its last run of consecutive rows in the file, which
// lists each page's steps together. A child of the main scene under tag 23.
// Main thread only.

#include <string>

#include "engine/base/Dictionary.h"
#include "engine/scene/Node.h"

class CPveStageRewardsXml : public engine::Node {
 public:
  CPveStageRewardsXml();
  ~CPveStageRewardsXml() override;

  static CPveStageRewardsXml* create();
  // Logs "before CPveStageRewardsXml::init", loads the file, takes tag 23 and
  // logs "after CPveStageRewardsXml::init"; false when the load fails.
  bool init() override;
  bool initWithXml(const std::string& path);
  bool loadText(const std::string& text, const std::string& fileName);

  static CPveStageRewardsXml* getPveStageRewardsXml();

  // The row of step `step` of page `page` (owned by the table), or null.
  engine::Dictionary* getPveStageRewardsDic(int page, int step) const;
  // The page's step count; 0 for a page without rows.
  int getMaxStageByPage(int page) const;

 private:
  void addRow(engine::Dictionary* row);
  void storeCount();
  bool finish(bool loaded);

  engine::Dictionary* m_pSteps = nullptr;   // "page_step" -> row, retained
  engine::Dictionary* m_pCounts = nullptr;  // "page" -> count text, retained
  int m_nCurPage = 0;
  int m_nCurCount = 0;
};
