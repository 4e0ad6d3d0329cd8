// Level-up experience, stamina purchases, VIP privileges, military ranks and
// activity outlines: each table from one fixture dump, looked up through a
// table of cases.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CActivityOutlineXml.h"
#include "data/CLevelupExpXml.h"
#include "data/CMilitaryRankXml.h"
#include "data/CVipInfoData.h"
#include "data/ConfigRow.h"
#include "data/StaminaXMLData.h"
#include "support/LogCapture.h"

using tabletest::dump;
using tabletest::Row;

namespace {

// These tables keep maxima and rows in static members that outlive any one table, so the fixture
// resets them on both sides of each test.
class ProgressionTablesTest : public tabletest::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // Some tests read the statics before a load or after a failed one, where a value left by
    // another test would change the answer.
    CLevelupExpXml::m_nMaxLv = 0;
    CVipInfoData::m_nMaxLv = 0;
    StaminaXMLData::m_pStaminaArray.clear();
  }
  void TearDown() override {
    CLevelupExpXml::m_nMaxLv = 0;
    CVipInfoData::m_nMaxLv = 0;
    StaminaXMLData::m_pStaminaArray.clear();
  }
};

TEST_F(ProgressionTablesTest, LevelupExpIndexesByLevelAndKeepsTheHighest) {
  // getMaxLv is one more than the highest level stored: 0 gives 1 here, and 80 gives 81 below.
  EXPECT_EQ(CLevelupExpXml::getMaxLv(), 1);  // before any load
  // The static getter must cope with no table being loaded and then answers 0.
  EXPECT_EQ(CLevelupExpXml::getLeveupNendExp(2), 0);
  testsupport::LogCapture log;
  auto* t = load<CLevelupExpXml>("t_dict_role_level_exp.xml",
                                 dump({{{"Flevel", "1"}, {"Flevelup_exp", "100"}},
                                       {{"Flevel", "80"}, {"Flevelup_exp", "9000"}},
                                       {{"Flevel", "79"}, {"Flevelup_exp", "8800"}},
                                       {{"Flevel", "-3"}, {"Flevelup_exp", "5"}},
                                       {{"Flevel", "2"}, {"Flevelup_exp", "200"}},
                                       {{"Flevel", "2"}, {"Flevelup_exp", "250"}}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before CLevelupExpXml::init",
                                                   "after CLevelupExpXml::init"}));
  EXPECT_EQ(CLevelupExpXml::getLevelupExpXml(), t);
  EXPECT_EQ(t->getTag(), 19);
  // Level 79 comes after 80 in the file, so the maximum must be kept by comparison and not taken
  // from the last row.
  EXPECT_EQ(CLevelupExpXml::getMaxLv(), 81);  // out of order, the negative row ignored
  struct Case {
    int level;
    int exp;
  } cases[] = {{1, 100}, {2, 250} /* the later row */, {79, 8800}, {80, 9000}, {3, 0}, {-3, 5}};
  // The static getter and the member must agree for each level. Level -3 does not count towards
  // the maximum but its row is still stored and answers 5.
  for (const auto& c : cases) {
    EXPECT_EQ(CLevelupExpXml::getLeveupNendExp(c.level), c.exp) << c.level;
    EXPECT_EQ(t->getValueByKey(c.level), c.exp) << c.level;
  }
  // An experience of 0 does not say whether the row exists; the null dictionary does.
  EXPECT_EQ(t->getLevelupExpDic(3), nullptr);
  EXPECT_NE(t->getLevelupExpDic(80), nullptr);
}

TEST_F(ProgressionTablesTest, LevelupExpFailureLogsTheFileName) {
  testsupport::LogCapture log;
  // The root differs from "mysqldump" only by its capital letter, so the name is compared with
  // case.
  EXPECT_EQ(load<CLevelupExpXml>("t_dict_role_level_exp.xml", "<Mysqldump/>"), nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CLevelupExpXml::init",
                                      "read root node(mysqldump) error name", "~CLevelupExpXml"}));
  // A failed load leaves the same answers as no load at all: 0 experience and a maximum of 1.
  EXPECT_EQ(CLevelupExpXml::getLeveupNendExp(1), 0);
  EXPECT_EQ(CLevelupExpXml::getMaxLv(), 1);
}

TEST_F(ProgressionTablesTest, StaminaAnswersByPurchaseNumberFirstRowWins) {
  testsupport::LogCapture log;
  // The rows are out of order and number 2 appears twice, so answers must come from Fid and not
  // from the position of a row.
  auto* t = load<StaminaXMLData>(
      "t_dict_stamina.xml",
      dump({{{"Fid", "3"}, {"Fconsume_diamond", "80"}, {"Fadd_stamina", "120"}},
            {{"Fid", "1"}, {"Fconsume_diamond", "20"}, {"Fadd_stamina", "120"}},
            {{"Fid", "2"}, {"Fconsume_diamond", "40"}, {"Fadd_stamina", "110"}},
            {{"Fid", "2"}, {"Fconsume_diamond", "999"}, {"Fadd_stamina", "1"}}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before StaminaXMLData::init",
                                                   "after StaminaXMLData::init"}));
  EXPECT_EQ(StaminaXMLData::getStaminaXMLData(), t);
  // The result is 4 although 3 is the highest purchase number with a row. A caller must not take
  // it for the last number that has a price.
  EXPECT_EQ(StaminaXMLData::getMaxBuyStamin(), 4);
  struct Case {
    // Number 2 costs 40 and not 999 because the first row wins, the reverse of the level table.
    // Numbers outside 1 to 3, negative ones included, give 0 for both values.
    int n, cost, add;
  } cases[] = {{1, 20, 120}, {2, 40, 110}, {3, 80, 120}, {0, 0, 0}, {4, 0, 0}, {-1, 0, 0}};
  for (const auto& c : cases) {
    EXPECT_EQ(StaminaXMLData::getStaminaBuyCost(c.n), c.cost) << c.n;
    EXPECT_EQ(StaminaXMLData::getStaminaBuyAdd(c.n), c.add) << c.n;
  }
  EXPECT_EQ(StaminaXMLData::getStaminaData(5), nullptr);
}

TEST_F(ProgressionTablesTest, StaminaParseErrorNamesTheFile) {
  testsupport::LogCapture log;
  EXPECT_EQ(load<StaminaXMLData>("t_dict_stamina.xml", "<mysqldump><database></mysqldump>"),
            nullptr);
  // The check below reads index 1, so a shorter log has to stop the test here.
  ASSERT_EQ(log.lines().size(), 2u);
  // rfind with position 0 can match only at the start, so this tests a prefix. The rest of the
  // line is the parser's own wording and is left open.
  EXPECT_EQ(log.lines()[1].rfind("Parse xml(t_dict_stamina.xml) error = ", 0), 0u);
  EXPECT_EQ(StaminaXMLData::getMaxBuyStamin(), 0);
}

TEST_F(ProgressionTablesTest, VipLevelsFlagsAndFallbacks) {
  auto* t = load<CVipInfoData>(
      "t_dict_vip.xml",
      dump({{{"Fviplevel", "0"}, {"Flevelup_exp", "0"}, {"Ftrumpet", "false"}},
            {{"Fviplevel", "1"}, {"Flevelup_exp", "100"}, {"Ftrumpet", "0"}, {"Fworker", "3"}},
            {{"Fviplevel", "2"}, {"Flevelup_exp", "500"}, {"Ftrumpet", ""}},
            {{"Fviplevel", "3"}, {"Ftrumpet", "1"}, {"Fconcentrated_fire_times", "4"}},
            {{"Fviplevel", "4"}, {"Ftrumpet", "yes"}, {"Fbattle_speed_mul", "3"}},
            {{"Fviplevel", "5"}, {"Ftrumpet", "2"}, {"Farena_buy_times", "1"}},
            {{"Fviplevel", "5"}, {"Ftrumpet", "2"}, {"Farena_buy_times", "7"}},
            {{"Fviplevel", "15"}, {"Fbonus", "1,20;2,30"}}}));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CVipInfoData::getVipInfoData(), t);
  // This maximum is the highest level itself, without the extra one that the experience table
  // adds, and the gap from 6 to 14 does not matter.
  EXPECT_EQ(CVipInfoData::getMaxLv(), 15);
  // Indexed by VIP level: the texts "false", "0" and "" read as off, while "1", "yes" and "2" read
  // as on.
  const bool trumpet[] = {false, false, false, true, true, true};
  for (int level = 0; level < 6; ++level) EXPECT_EQ(t->getCanTrumpet(level), trumpet[level]);
  EXPECT_EQ(t->getArenaBuyTimes(5), 7);  // the later row of a level
  EXPECT_EQ(t->getMaxWorker(1), 3);
  EXPECT_EQ(CVipInfoData::getLeveupNendExp(2), 500);
  EXPECT_EQ(t->getVipExp(1), 100);
  // A level without a row: 1 for the buy-hit and the speed, 0 elsewhere.
  EXPECT_EQ(t->getHitNum(99), 1);
  EXPECT_EQ(t->getAccMax(99), 1);
  EXPECT_EQ(t->getArenaBuyTimes(99), 0);
  EXPECT_FALSE(t->getCanBuildUpFinish(99));
  EXPECT_EQ(t->getVipInfo(99), nullptr);
  // A present row without the column reads 0, including these two.
  EXPECT_EQ(t->getHitNum(0), 0);
  EXPECT_EQ(t->getAccMax(0), 0);
  // The hit number comes from Fconcentrated_fire_times and the speed from Fbattle_speed_mul, which
  // only levels 3 and 4 set.
  EXPECT_EQ(t->getHitNum(3), 4);
  EXPECT_EQ(t->getAccMax(4), 3);
  EXPECT_EQ(t->getValueByKey(15, "Fnothing"), 0);
  // The text getter gives an empty string for an unknown column, where the integer getter gives 0.
  // A list such as Fbonus comes back whole, for the caller to split.
  EXPECT_EQ(t->getValueByKey2(15, "Fnothing"), "");
  EXPECT_EQ(t->getValueByKey2(15, "Fbonus"), "1,20;2,30");
}

TEST_F(ProgressionTablesTest, VipMaxLevelStaysZeroForNegativeLevels) {
  // The load itself succeeds. The maximum starts at 0 and is only ever raised, so a level of -1
  // leaves it there.
  ASSERT_NE(load<CVipInfoData>("t_dict_vip.xml", dump({{{"Fviplevel", "-1"}}})), nullptr);
  EXPECT_EQ(CVipInfoData::getMaxLv(), 0);
}

// Makes a full rank row. Addition and name are derived from the level, so level 7 gives 14 and
// "rank7" and a wrong row would show, while the rewards are the same in each row.
Row rank(int level, int type, const std::string& typeName, int exp) {
  return {{"Flevel", std::to_string(level)},
          {"Flevelup_exp", std::to_string(exp)},
          {"Faddition", std::to_string(level * 2)},
          {"Fexp", "10"},
          {"Fgold", "20"},
          {"Fsteel", "30"},
          {"Fdiamond", "5"},
          {"Fname", "rank" + std::to_string(level)},
          {"Ftype", std::to_string(type)},
          {"Ftype_name", typeName}};
}

TEST_F(ProgressionTablesTest, MilitaryRanksByLevelAndGroup) {
  EXPECT_EQ(CMilitaryRankXml::getUpgradeNeedExp(1), 0);  // no table yet
  // Without a table the answer is an empty array and not null, so callers may count it directly.
  EXPECT_EQ(CMilitaryRankXml::getAllMilitaryByType(1)->count(), 0u);
  std::vector<Row> rows;
  for (int level = 1; level <= 30; ++level) {
    // Integer division puts five levels in a group: 5 gives 4 / 5 + 1 = 1, 6 gives 5 / 5 + 1 = 2,
    // and 30 gives 6.
    int group = (level - 1) / 5 + 1;
    rows.push_back(rank(level, group, "group" + std::to_string(group), level * 100));
  }
  auto* t = load<CMilitaryRankXml>("t_dict_military.xml", dump(rows));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CMilitaryRankXml::getMilitaryRankXml(), t);
  EXPECT_EQ(t->getMaxLv(), 30);
  EXPECT_EQ(t->getTypeCount(), 6);
  EXPECT_EQ(CMilitaryRankXml::getUpgradeNeedExp(7), 700);
  EXPECT_EQ(CMilitaryRankXml::getAddition(7), 14);
  EXPECT_EQ(CMilitaryRankXml::getDiamondReward(7), 5);
  EXPECT_EQ(CMilitaryRankXml::getMilitaryRankName(7), "rank7");
  EXPECT_EQ(CMilitaryRankXml::getMilitaryType(7), 2);
  EXPECT_EQ(CMilitaryRankXml::getMilitaryTypeNameByType(2), "group2");
  EXPECT_EQ(CMilitaryRankXml::getMilitaryTypeNameByType(7), "");

  engine::Array* second = CMilitaryRankXml::getAllMilitaryByType(2);
  engine::Array* third = CMilitaryRankXml::getAllMilitaryByType(3);
  ASSERT_EQ(second->count(), 5u);
  // Each call answers its own array: the first result still holds group 2.
  EXPECT_NE(second, third);
  for (size_t i = 0; i < second->count(); ++i) {
    auto* row = dynamic_cast<engine::Dictionary*>(second->objectAtIndex(i));
    // Group 2 holds levels 6 to 10, listed in ascending order. It is read after group 3 was
    // fetched, so a shared array would show levels from 11 on.
    EXPECT_EQ(ConfigRow::intValue(row, "Flevel"), static_cast<int>(6 + i));
  }
  EXPECT_EQ(third->count(), 5u);

  CMilitaryRankXml::MILITARY_RANK_INFO_TAG info = t->getMilitaryRankInfo(7);
  EXPECT_EQ(info.level, 7);
  EXPECT_EQ(info.upgradeExp, 700);
  EXPECT_EQ(info.goldReward, 20);
  EXPECT_EQ(info.name, "rank7");
  // An unknown level gives a zeroed struct with an empty name, so level 0 marks that nothing was
  // found.
  CMilitaryRankXml::MILITARY_RANK_INFO_TAG none = t->getMilitaryRankInfo(99);
  EXPECT_EQ(none.level, 0);
  EXPECT_EQ(none.upgradeExp + none.expReward + none.goldReward + none.steelReward, 0);
  EXPECT_EQ(none.name, "");
}

TEST_F(ProgressionTablesTest, MilitaryRankGapsAreSkipped) {
  auto* t = load<CMilitaryRankXml>(
      "t_dict_military.xml", dump({rank(1, 1, "a", 10), rank(2, 1, "a", 20), rank(5, 2, "b", 50)}));
  ASSERT_NE(t, nullptr);
  // Three rows give 5: the maximum is the highest level and not the number of rows.
  EXPECT_EQ(t->getMaxLv(), 5);
  EXPECT_EQ(CMilitaryRankXml::getMilitaryRankName(3), "");
  // Levels 3 and 4 have no row: group 0 lists nothing rather than a hole.
  EXPECT_EQ(CMilitaryRankXml::getAllMilitaryByType(0)->count(), 0u);
  EXPECT_EQ(CMilitaryRankXml::getMilitaryTypeNameByType(0), "");
  // Level 5 lies behind the gap, so finding it shows that the search goes on past levels without a
  // row.
  EXPECT_EQ(CMilitaryRankXml::getAllMilitaryByType(2)->count(), 1u);
}

TEST_F(ProgressionTablesTest, ActivityOutlinesKeepFiveColumnsInFileOrder) {
  // Before a load this getter gives null, unlike getAllMilitaryByType, so its callers do need a
  // null check.
  EXPECT_EQ(CActivityOutlineXml::getActivityOutlineData(), nullptr);
  std::vector<Row> rows;
  for (int i = 0; i < 9; ++i) {
    // The ninth row (i = 8) reuses Fid 7, which "act6" already has. The other rows get Fid 1 to 8
    // in order.
    rows.push_back({{"Fid", std::to_string(i == 8 ? 7 : i + 1)},
                    {"Fshow_type", "1"},
                    {"Fname", "act" + std::to_string(i)},
                    {"Fimage", "hd_" + std::to_string(i)},
                    {"Fdesc", "d"},
                    {"Fstart_time", "2014"},
                    {"fid", "lower case is another column"}});
  }
  // This row has none of the kept columns. It still takes its place in the list as an empty
  // dictionary, which makes the count 10.
  rows.push_back({{"Fother", "x"}});
  auto* t = load<CActivityOutlineXml>("t_dict_activity_outline.xml", dump(rows));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CActivityOutlineXml::getActivityOutlineXml(), t);
  engine::Array* all = CActivityOutlineXml::getActivityOutlineData();
  ASSERT_NE(all, nullptr);
  ASSERT_EQ(all->count(), 10u);
  auto* first = dynamic_cast<engine::Dictionary*>(all->objectAtIndex(0));
  // Seven columns went in. Fid, Fshow_type, Fname, Fimage and Fdesc stay; Fstart_time and the
  // lower case "fid" are dropped, so reading the former gives an empty text.
  EXPECT_EQ(first->count(), 5u);
  EXPECT_EQ(ConfigRow::text(first, "Fname"), "act0");
  EXPECT_EQ(ConfigRow::text(first, "Fstart_time"), "");
  EXPECT_EQ(dynamic_cast<engine::Dictionary*>(all->objectAtIndex(9))->count(), 0u);
  // Two rows with Fid 7: the first answers.
  EXPECT_EQ(ConfigRow::text(t->getActivityDicById(7), "Fname"), "act6");
  EXPECT_EQ(t->getActivityDicById(42), nullptr);
  scene_->removeChild(t);
  frames.step();  // the pending autorelease goes with the frame
  EXPECT_EQ(CActivityOutlineXml::getActivityOutlineData(), nullptr);
}

}  // namespace
