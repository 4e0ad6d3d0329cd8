// The stage table and the page star rewards.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CPveInfo.h"
#include "data/CPveStageRewardsXml.h"
#include "data/ConfigRow.h"
#include "support/LogCapture.h"

using tabletest::dump;
using tabletest::Row;

namespace {

class CampaignTablesTest : public tabletest::TableTest {};

// Builds one stage row in which only the id, the name and the previous id vary. Fpre_id is id - 1,
// so stage(2, ...) carries "1", the value getPvePreID(2) must return. Two rows with one id differ
// in name alone, which is how the test tells them apart.
Row stage(int id, const std::string& name) {
  return {{"Fid", std::to_string(id)},
          {"Fname", name},
          {"Fpre_id", std::to_string(id - 1)},
          {"Fgold", "500"},
          {"Fsteel", "0"},
          {"Fstamina", "6"},
          {"Fuser_level", "3"},
          {"Fstamina_back", "1"},
          {"Fexp", "60"},
          {"Fdesc", "desc"},
          {"Fposx", "120"},
          {"Fposy", "-35"},
          {"Fdrop1_type", "5"},
          {"Fdrop2_type", "6"},
          {"Fdrop3_type", "0"},
          {"Funit1", "0"},
          {"Funit2", "1003"},
          {"Funit3", "7"}};
}

TEST_F(CampaignTablesTest, StagesAnswerFromTheFirstRowOfAnId) {
  testsupport::LogCapture log;
  // Id 1 comes twice with another row between. The name "first" below proves that the later row
  // does not replace the earlier one.
  auto* t = load<CPveInfo>("t_dict_pve.xml",
                           dump({stage(1, "first"), stage(2, "second"), stage(1, "duplicate")}));
  ASSERT_NE(t, nullptr);
  EXPECT_TRUE(log.lines().empty());  // no before/after lines
  EXPECT_EQ(CPveInfo::getPveInfo(), t);
  EXPECT_EQ(t->getTag(), 5);
  // The rows hold only the ids 1 and 2, so 3 is neither the highest id nor the count of distinct
  // ids. It matches the number of rows, the duplicate included.
  EXPECT_EQ(t->getMaxLevel(), 3);
  EXPECT_EQ(t->getPveName(1), "first");
  EXPECT_EQ(t->getPvePreID(2), 1);
  EXPECT_EQ(t->getCostStamina(1), 6);
  EXPECT_EQ(t->getUnlockLv(1), 3);
  EXPECT_EQ(t->getStaminaBack(1), 1);
  EXPECT_EQ(t->getExp(1), 60);
  EXPECT_EQ(t->getDesc(1), "desc");
  EXPECT_EQ(t->getpos(1), engine::Vec2(120.0f, -35.0f));

  msg::resource_info res = t->getPveRes(1);
  EXPECT_EQ(res.gold(), 500);
  // A column holding "0" still sets its field, while oil and diamond have no column in the row and
  // stay unset.
  EXPECT_TRUE(res.has_steel());
  EXPECT_EQ(res.steel(), 0);
  EXPECT_FALSE(res.has_oil());
  EXPECT_FALSE(res.has_diamond());

  // Both getters take a slot number from 1 to 3. In the drop columns type 5 gives a picture, while
  // 6 and 0 give none. A unit id other than 0 becomes part of the file name, so Funit2 = 1003
  // gives dwzs_tb_1003.png. Slots 0 and 4 lie outside the range and answer "".
  struct Pic {
    int n;
    const char* drop;
    const char* unit;
  } pics[] = {{1, "zjm_jnd_tb.png", ""},
              {2, "", "dwzs_tb_1003.png"},
              {3, "", "dwzs_tb_7.png"},
              {4, "", ""},
              {0, "", ""}};
  for (const auto& p : pics) {
    EXPECT_EQ(t->getDropResPicName(1, p.n), p.drop) << p.n;
    EXPECT_EQ(t->getUnitPicName(1, p.n), p.unit) << p.n;
  }
  // A stage the table lacks answers empty values.
  EXPECT_EQ(t->getInfo(99), nullptr);
  EXPECT_EQ(t->getPveName(99), "");
  EXPECT_EQ(t->getExp(99), 0);
  EXPECT_EQ(t->getpos(99), engine::Vec2(0, 0));
  EXPECT_FALSE(t->getPveRes(99).has_gold());
  EXPECT_EQ(t->getUnitPicName(99, 2), "");
}

TEST_F(CampaignTablesTest, StagesWithoutTableDataLoadEmptyAndMissingFileFails) {
  auto* t = load<CPveInfo>("t_dict_pve.xml", "<mysqldump><database/></mysqldump>");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->getMaxLevel(), 0);
  scene_->removeChild(t);
  // Capture starts after the first table is taken out, so the expected lines are the failed load's
  // own: the read error, then the destructor of the rejected object.
  testsupport::LogCapture log;
  EXPECT_EQ(load<CPveInfo>("t_dict_pve.xml", ""), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"can not read xml file", "~CPveInfo"}));
}

// Page and step are texts, so that a test can write "02" as well as "2".
Row reward(const std::string& page, const std::string& step, int stars) {
  return {{"Fpage", page},
          {"Fstage", step},
          {"Fneed_stars", std::to_string(stars)},
          {"Fres_type", "1"},
          {"Fres_num", "100"}};
}

TEST_F(CampaignTablesTest, StepCountsAreTheLastRunOfEachPage) {
  struct Case {
    const char* what;
    std::vector<Row> rows;
    std::vector<std::pair<int, int>> counts;  // page -> count
  };
  // A change of page starts a new count. In the second case page 1 counts two rows, page 2
  // interrupts it, and the single row after that leaves page 1 at 1 rather than 3. A page without
  // rows answers 0.
  const std::vector<Case> cases = {
      {"runs",
       {reward("1", "1", 5), reward("1", "2", 10), reward("1", "3", 15), reward("2", "1", 5),
        reward("2", "2", 10)},
       {{1, 3}, {2, 2}, {3, 0}}},
      {"page 1 again after page 2",
       {reward("1", "1", 5), reward("1", "2", 10), reward("2", "1", 5), reward("1", "3", 15)},
       {{1, 1}, {2, 1}}},
      {"page 0 first is not counted",
       {reward("0", "1", 1), reward("1", "1", 5), reward("1", "2", 9)},
       {{0, 0}, {1, 2}}},
      {"no rows", {}, {{0, 0}, {1, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    auto* t = load<CPveStageRewardsXml>("t_dict_pve_progress_rewards.xml", dump(c.rows));
    ASSERT_NE(t, nullptr);
    for (const auto& pc : c.counts) EXPECT_EQ(t->getMaxStageByPage(pc.first), pc.second);
    scene_->removeChild(t);
  }
}

TEST_F(CampaignTablesTest, StepsAreKeyedByTheTextsAsWritten) {
  // The key joins the two texts, so "02" and "1" are out of reach of the numbers 2 and 1. The
  // repeated "2", "3" row replaces the earlier one, 33 for 30, the opposite of the stage table's
  // rule.
  auto* t = load<CPveStageRewardsXml>(
      "t_dict_pve_progress_rewards.xml",
      dump({reward("2", "3", 30), reward("02", "1", 7), reward("2", "3", 33)}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CPveStageRewardsXml::getPveStageRewardsXml(), t);
  EXPECT_EQ(ConfigRow::intValue(t->getPveStageRewardsDic(2, 3), "Fneed_stars"), 33);
  EXPECT_EQ(t->getPveStageRewardsDic(2, 1), nullptr);  // stored under "02_1"
  EXPECT_EQ(t->getPveStageRewardsDic(1, 1), nullptr);
}

}  // namespace
