// Registry of the generals' skills in a battle: levels per camp, parameters
// from the skill table, the start-of-battle shows.

#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "BattleKit.h"
#include "battlesim/GeneralSkillImpl.h"
#include "battlesim/GeneralSkillShowImpl.h"
#include "data/IPublicData.h"

namespace {

// Constructing one is enough to make it the current screen, and its destruction withdraws it, so a
// test never registers it by hand.
struct ShowLog : GeneralSkillShowImpl {
  void addSkillShow(int camp, int skillId, int gid) override {
    shows.emplace_back(camp, skillId, gid);
  }
  std::vector<std::tuple<int, int, int>> shows;
};

msg::general_skill_info skill(int id, int level) {
  msg::general_skill_info info;
  info.set_id(id);
  info.set_level(level);
  return info;
}

// Rows of every skill used here at levels 1 to 5: Fparam1 = id x 10 + level,
// Fparam2 = level. Skill 99 has no row.
class GeneralSkillTest : public battlekit::BattleTest {
 protected:
  GeneralSkillTest() {
    std::vector<battlekit::SkillRow> rows;
    for (int id : {2, 3, 5, 7, 9, 10, 11, 12, 13, 14, 15, 18}) {
      for (int level = 1; level <= 5; ++level) rows.push_back({id, level, id * 10 + level, level});
    }
    loadGeneralSkills(rows);
  }
  // The battle type is static, so the 7 set by the boss test would otherwise reach later tests.
  ~GeneralSkillTest() override { IPublicData::m_nBattleType = 0; }
  GeneralSkillImpl* registry = GeneralSkillImpl::getGSkillImpl();
};

TEST_F(GeneralSkillTest, TheHigherLevelCountsWhateverTheOrder) {
  for (bool lowFirst : {true, false}) {
    registry->clearSkill();
    if (lowFirst) registry->addSkill(skill(9, 2), 7, 501);
    registry->addSkill(skill(9, 4), 7, 502);
    if (!lowFirst) registry->addSkill(skill(9, 2), 7, 501);
    registry->addSkill(skill(9, 4), 7, 503);  // equal level: the first stays
    int p1 = 0, p2 = 0, p3 = 0;
    EXPECT_EQ(registry->getSkillLv(7, 9), 4);
    ASSERT_TRUE(registry->getSkillParam(7, 9, p1, p2, p3));
    // The third value is not from the table: it is the id of the general whose skill counts. Level
    // 4 of skill 9 gives 94 and 4, and 502 shows that neither the weaker general nor the later
    // equal one took over.
    EXPECT_EQ(std::make_tuple(p1, p2, p3), std::make_tuple(94, 4, 502));
  }
}

TEST_F(GeneralSkillTest, MissingCampsSkillsAndRows) {
  registry->addSkill(skill(5, 1), 0, 11);
  // A skill id of 0 and a level of 0 both count as no skill, so the lookups for them fail below
  // and leave the three outputs at 0.
  registry->addSkill(skill(0, 3), 7, 12);
  registry->addSkill(skill(6, 0), 7, 13);
  registry->addSkill(skill(99, 1), 7, 14);
  int p1 = 0, p2 = 0, p3 = 0;
  EXPECT_FALSE(registry->getSkillParam(7, 2, p1, p2, p3));
  EXPECT_FALSE(registry->getSkillParam(7, 5, p1, p2, p3)) << "camp 0's skill is its own";
  EXPECT_FALSE(registry->getSkillParam(7, 0, p1, p2, p3));
  EXPECT_FALSE(registry->getSkillParam(7, 6, p1, p2, p3));
  EXPECT_EQ(std::make_tuple(p1, p2, p3), std::make_tuple(0, 0, 0));
  EXPECT_TRUE(registry->getSkillParam(0, 5, p1, p2, p3));
  EXPECT_EQ(p3, 11);
  // The -1 makes an untouched output visible: without a row the call still succeeds and fills in
  // the general, but leaves both parameters alone.
  p1 = p2 = -1;
  EXPECT_TRUE(registry->getSkillParam(7, 99, p1, p2, p3))
      << "registered, but the table lacks the row";
  EXPECT_EQ(std::make_tuple(p1, p2, p3), std::make_tuple(-1, -1, 14));
  registry->clearSkill();
  EXPECT_EQ(registry->getSkillLv(0, 5), 0);
  EXPECT_FALSE(registry->getSkillParam(0, 5, p1, p2, p3));
}

TEST_F(GeneralSkillTest, OneTimeSkillsShowInTheirOrderAndBossSkillOnlyAgainstTheBoss) {
  ShowLog log;
  // Added out of order on purpose; the shows come as 2, 12, 14, 18. Skill 9 is registered but has
  // no show at the start, and skill 3 is held back until the battle type is 7, where it takes the
  // second place.
  for (int id : {18, 12, 3, 2, 9, 14}) registry->addSkill(skill(id, 1), 7, 100 + id);
  registry->checkOneTimeSkill(8);
  EXPECT_TRUE(log.shows.empty());
  registry->checkOneTimeSkill(7);
  using Show = std::tuple<int, int, int>;
  EXPECT_EQ(log.shows, (std::vector<Show>{{7, 2, 102}, {7, 12, 112}, {7, 14, 114}, {7, 18, 118}}));
  // Asking again repeats the shows, so the log must be empty before the next count.
  log.shows.clear();
  IPublicData::m_nBattleType = 7;
  registry->checkOneTimeSkill(7);
  ASSERT_EQ(log.shows.size(), 5u);
  EXPECT_EQ(log.shows[1], Show(7, 3, 103));
}

TEST(GeneralSkillShow, NoScreenNoShow) {
  EXPECT_EQ(GeneralSkillShowImpl::getGSkillShowImpl(), nullptr);
  {
    ShowLog screen;
    EXPECT_EQ(GeneralSkillShowImpl::getGSkillShowImpl(), &screen);
  }
  EXPECT_EQ(GeneralSkillShowImpl::getGSkillShowImpl(), nullptr);
  msg::general_skill_info info;
  info.set_id(2);
  info.set_level(1);
  // Skill 2 does have a show at the start, so only the absent screen keeps the next call from
  // showing it.
  GeneralSkillImpl::getGSkillImpl()->addSkill(info, 3, 1);
  GeneralSkillImpl::getGSkillImpl()->checkOneTimeSkill(3);  // nobody to show it: nothing
  // The registry outlives the test, and this one has no fixture to tidy up after it.
  GeneralSkillImpl::getGSkillImpl()->clearSkill();
}

}  // namespace
