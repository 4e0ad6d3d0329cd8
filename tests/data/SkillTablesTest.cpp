// The skill level table and the general skill table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CGeneralSkillData.h"
#include "data/CSkillDataXml.h"
#include "data/ConfigRow.h"
#include "support/LogCapture.h"

using tabletest::dump;
using tabletest::Row;

namespace {

class SkillTablesTest : public tabletest::TableTest {};

// A value at a level is the base plus (level - 1) times its _up column. Effect at level 3 is 1.5 +
// 2 * 0.25 = 2.0. Level 0 is not clamped and comes out one step below the base, at 1.25.
TEST_F(SkillTablesTest, SkillLevelsFollowThePerLevelRule) {
  testsupport::LogCapture log;
  auto* t = load<CSkillDataXml>("t_dict_skill.xml", dump({{{"Fid", "7"},
                                                           {"Fname", "barrage"},
                                                           {"Fdes", "d"},
                                                           {"Ftype", "3"},
                                                           {"Feffect", "1.5"},
                                                           {"Feffect_up", "0.25"},
                                                           {"Fduration_time", "4"},
                                                           {"Fnormal_cd", "30"},
                                                           {"Fnormal_cd_up", "-1"},
                                                           {"Ffront_cd", "12"},
                                                           {"Fclear_cd_cost", "9"},
                                                           {"Fattack_range", "150"},
                                                           {"Fattack_range_up", "7.5"},
                                                           {"Fres_base", "200"},
                                                           {"Fres_up", "50"}},
                                                          {{"Fid", "8"}, {"Fname", "old"}},
                                                          {{"Fid", "8"}, {"Fname", "new"}}}));
  ASSERT_NE(t, nullptr);
  // Nothing but the two framing lines: the repeated id 8 and its lacking columns are accepted
  // silently.
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CSkillDataXml::init", "after CSkillDataXml::init"}));
  EXPECT_EQ(CSkillDataXml::getSkillDataXml(), t);
  EXPECT_FLOAT_EQ(t->getSkillEffect(7, 1), 1.5f);
  EXPECT_FLOAT_EQ(t->getSkillEffect(7, 3), 2.0f);
  EXPECT_FLOAT_EQ(t->getSkillEffect(7, 0), 1.25f);
  EXPECT_FLOAT_EQ(t->getDurationTime(7, 9), 4.0f);  // no increment column
  // The increment may be negative: 30 + 3 * -1 = 27.
  EXPECT_FLOAT_EQ(t->getNormalCD(7, 4), 27.0f);
  // 150 + 7.5 = 157.5 is cut to 157. The cut comes after the sum: level 3 gives 165, where cutting
  // the increment to 7 first would give 164.
  EXPECT_EQ(t->getRange(7, 2), 157);
  EXPECT_EQ(t->getRange(7, 3), 165);
  EXPECT_FLOAT_EQ(t->getFrontCD(7, 50), 12.0f);
  // Row 8 exists but has no such column, which reads as 0.
  EXPECT_FLOAT_EQ(t->getFrontCD(8, 1), 0.0f);
  EXPECT_EQ(t->getCDCost(7, 2), 9);
  EXPECT_EQ(t->getUpgradeCost(7, 1), 200);
  // The same rule with 200 + 3 * 50.
  EXPECT_EQ(t->getUpgradeCost(7, 4), 350);
  EXPECT_EQ(t->getSkillType(7), 3);
  // Of two rows with one id, the later replaces the earlier.
  EXPECT_EQ(t->getSkillName(8), "new");
  // The answer is the same for a known and an unknown id, so it does not prove that the skill
  // exists.
  for (int id : {7, 99}) EXPECT_EQ(t->getMaxLv(id), 100);
  // An id without a row.
  EXPECT_EQ(t->getSkillInfo(99), nullptr);
  EXPECT_EQ(t->getSkillName(99), "");
  EXPECT_FLOAT_EQ(t->getSkillEffect(99, 3), 0.0f);
  EXPECT_EQ(t->getRange(99, 3), 0);
  EXPECT_EQ(t->getUpgradeCost(99, 3), 0);
}

// The second parameter is ten times the level and the cost a hundred times, so a wrong result
// reveals which row was read. Without a description the text is "effect" plus the level.
Row gskill(int type, int level, int param1, const std::string& des = "") {
  return {{"Ftype", std::to_string(type)},
          {"Flevel", std::to_string(level)},
          {"Fname", "skill" + std::to_string(type)},
          {"Fdes", des.empty() ? "effect" + std::to_string(level) : des},
          {"Fparam1", std::to_string(param1)},
          {"Fparam2", std::to_string(level * 10)},
          {"Fres_up", std::to_string(level * 100)}};
}

TEST_F(SkillTablesTest, GeneralSkillsAreGroupedByTypeWhateverTheOrder) {
  std::vector<Row> rows;
  for (int level = 0; level <= 5; ++level) rows.push_back(gskill(1, level, 15));
  // Type 2 interleaved with type 3; type 3 stops at level 4; type 4 has only
  // level 5; type 5 has a level 6 beyond the usual cap.
  for (int level = 0; level <= 5; ++level) {
    // Only level 2 carries -20. The percent table below uses this to show that the parameter of
    // the exact level is taken.
    rows.push_back(gskill(2, level, level == 2 ? -20 : 0));
    if (level <= 4) rows.push_back(gskill(3, level, 50));
  }
  rows.push_back(gskill(4, 5, 1));
  for (int level = 0; level <= 6; ++level) rows.push_back(gskill(5, level, 1));
  // Comes last, far from the other rows of its type, and must still replace the earlier row for
  // type 1, level 3.
  rows.push_back(gskill(1, 3, 15, "replaced"));
  auto* t = load<CGeneralSkillData>("t_dict_general_skill.xml", dump(rows));
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(CGeneralSkillData::getGeneralSkilData(), t);

  struct Case {
    int type, level;
    bool found;
  } cases[] = {{1, 0, true},  {1, 5, true}, {2, 0, true}, {2, 5, true}, {3, 4, true},
               {3, 5, false}, {4, 5, true}, {5, 6, true}, {6, 1, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(t->getSkillInfo(c.type, c.level) != nullptr, c.found) << c.type << "/" << c.level;
  }
  EXPECT_EQ(t->getSkillName(2), "skill2");
  // The description comes from the level 0 row, whereas the effect text for level 0 is taken from
  // level 1.
  EXPECT_EQ(t->getDesc(2), "effect0");
  EXPECT_EQ(t->getSkillEffect(2, 0), "effect1");
  EXPECT_EQ(t->getSkillEffect(2, 4), "effect4");
  EXPECT_EQ(t->getSkillEffect(1, 3), "replaced");  // the later row of a type and level
  EXPECT_EQ(t->getUpgradeCost(2, 3), 300);
  // Type 9 has no rows and still gets 5. Type 5 has a row for level 6, so the row lookup is not
  // bound by this number.
  EXPECT_EQ(t->getMaxLv(9), 5);

  // Marker values: when no row fits, the outputs stay untouched, so a caller has to initialise
  // them.
  int p1 = -7, p2 = -8;
  t->getSkillParam(6, 1, p1, p2);
  EXPECT_EQ(p1, -7);
  EXPECT_EQ(p2, -8);
  t->getSkillParam(2, 4, p1, p2);
  EXPECT_EQ(p1, 0);
  EXPECT_EQ(p2, 40);

  // The first parameter is a percentage added to the value: 1000 with 15 gives 1150, and with -20
  // gives 800. Fractions are cut, so 7 with 50 is 10 and not 10.5. Without a row the value comes
  // back as it was, even a negative one.
  struct Percent {
    int type, level, value, result;
  } percents[] = {{1, 1, 1000, 1150},
                  {2, 1, 1000, 1000},
                  {2, 2, 1000, 800},
                  {3, 1, 7, 10},
                  {6, 1, 1234, 1234} /* no row: unchanged */,
                  {3, 9, -5, -5}};
  for (const auto& p : percents) {
    EXPECT_EQ(t->addPercent(p.type, p.level, p.value), p.result) << p.type << "/" << p.level;
  }
}

}  // namespace
