/*
 * Loads configuration tables from XML files written into a temporary folder and checks their
 * getters, log lines and lifetime. A test writes a file under config/, calls the table class's
 * create and adds the result to the scene, after which the static getters answer from it. The
 * system parameter rows are the exception: they sit in a static map that outlives the node, so the
 * fixture clears it around each test. Broken files go through one shared template that compares
 * the complete log, while the well-formed dumps are built by dump().
 */
#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <string>
#include <vector>

#include "boss/BossDamageReward.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/CSysParam.h"
#include "data/ConfigTable.h"
#include "data/LegionAuthorityData.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

namespace {

// Writes rows in the layout of a database dump: a table_structure block first, then the rows
// inside table_data. A row is a list of pairs rather than a map, so a test can repeat a column or
// leave one out. Names and values are inserted without escaping, so they must not contain
// characters such as < or &.
std::string dump(const std::vector<std::vector<std::pair<std::string, std::string>>>& rows) {
  std::string t =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
      "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
      "<table_data name=\"t\">\n";
  for (const auto& row : rows) {
    t += "<row>";
    for (const auto& f : row) {
      // An empty value becomes a self-closing field. The column is then present but without text,
      // which differs from a row that lacks the column.
      t += f.second.empty() ? "<field name=\"" + f.first + "\"/>"
                            : "<field name=\"" + f.first + "\">" + f.second + "</field>";
    }
    t += "</row>\n";
  }
  return t + "</table_data></database></mysqldump>\n";
}

class ConfigTablesTest : public testsupport::EngineTest {
 protected:
  // The temporary folder is the only search path, so a file the test has not written counts as
  // missing and no sample data can slip in.
  void SetUp() override {
    scene_ = env.runScene();
    engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
    CSysParam::m_mapSysParam.clear();
  }
  void TearDown() override { CSysParam::m_mapSysParam.clear(); }

  // The tables' files are found under config/ in the search path, so callers pass the bare file
  // name.
  void write(const std::string& name, const std::string& text) {
    dir_.write("config/" + name, text);
  }
  // Creates the table as the main scene does: added only when it exists.
  template <class T>
  T* load() {
    // A failed create gives null, and load passes that on with nothing added to the scene. Tests
    // assert on the result before they use it.
    T* table = T::create();
    if (table) scene_->addChild(table);
    return table;
  }

  testsupport::TempDir dir_;
  engine::Scene* scene_ = nullptr;
};

// --- broken files: every table, its family's texts, null create, no child ---

struct BrokenCase {
  const char* what;
  const char* text;  // null: no file at all
  // Only the lines between the opening "before" line and the destructor line. expectBroken adds
  // those two itself.
  std::vector<std::string> lines;
};

// Runs one broken file through T::create and expects null, no child under the table's tag and
// exactly the given log. An empty before or destructor text means that the class logs no such
// line. There is no parameter for an "after" line, since a failed load must not log one.
template <class T>
void expectBroken(ConfigTablesTest* t, const char* file, int tag, const BrokenCase& c,
                  const std::string& before, const std::string& destructor, engine::Scene* scene,
                  testsupport::TempDir* dir) {
  SCOPED_TRACE(std::string(file) + ": " + c.what);
  std::string path = dir->file(std::string("config/") + file);
  // Cases for one table share a path, so the file of the case before has to go first. Otherwise a
  // "missing" case would read the previous text. The result is ignored because there may be
  // nothing to delete.
  std::remove(path.c_str());
  if (c.text) dir->write(std::string("config/") + file, c.text);
  // Started after the file is in place, so that the log covers the create call alone.
  testsupport::LogCapture log;
  T* table = T::create();
  EXPECT_EQ(table, nullptr);
  // Mirrors what a real caller does. If create wrongly returned a table, it would land in the
  // scene and the tag check below would fail as well.
  if (table) scene->addChild(table);
  EXPECT_EQ(scene->getChildByTag(tag), nullptr);
  std::vector<std::string> expected;
  if (!before.empty()) expected.push_back(before);
  expected.insert(expected.end(), c.lines.begin(), c.lines.end());
  if (!destructor.empty()) expected.push_back(destructor);  // the failed object is destroyed
  // The whole list is compared, so an extra line, a missing one or a different order fails the
  // case.
  EXPECT_EQ(log.lines(), expected);
  (void)t;
}

TEST_F(ConfigTablesTest, BrokenTableDumpsFailWithTheirLoadersTexts) {
  // This loader logs the parser's error as a number. Taking it from the tinyxml2 constant keeps
  // the expected text in step with the library.
  const std::string mismatched = std::to_string(tinyxml2::XML_ERROR_MISMATCHED_ELEMENT);
  // Root names are compared with case, so MYSQLDUMP is refused. A file with only a comment is
  // well-formed enough to be read but has no root element, which gives a text of its own.
  const std::vector<BrokenCase> sysParam = {
      {"missing", nullptr, {"can not read xml file"}},
      {"empty", "", {"can not read xml file"}},
      {"wrong root", "<MYSQLDUMP/>", {"read root node error name"}},
      {"no element", "<!-- none -->", {"read root node error"}},
      {"not well-formed", "<mysqldump><database></mysqldump>", {"Parse xml error = " + mismatched}},
  };
  for (const auto& c : sysParam) {
    expectBroken<CSysParam>(this, "t_dict_system_param.xml", 11, c, "before CSysParam::init",
                            "~CSysParam", scene_, &dir_);
  }
  // The map is static, so rows left behind by a failed load would still answer later lookups.
  EXPECT_TRUE(CSysParam::m_mapSysParam.empty());

  // Here the parse error names the file and carries the parser's words instead of a number. The
  // doubled space in one text is deliberate to the comparison, which is exact. This class logs no
  // destructor line, hence the empty argument in the call.
  const std::vector<BrokenCase> legion = {
      {"missing", nullptr, {"can not read xml file"}},
      {"wrong root", "<MySqlDump/>", {"read root node(mysqldump) error name"}},
      {"no element", "<?xml version=\"1.0\"?>", {"read root node(mysqldump)  error"}},
      {"not well-formed",
       "<mysqldump><database",
       {"Parse xml(t_dict_legion_authority.xml) error = expected >"}},
  };
  for (const auto& c : legion) {
    expectBroken<LegionAuthorityData>(this, "t_dict_legion_authority.xml", 21, c,
                                      "before LegionAuthorityData::init", "", scene_, &dir_);
  }

  // A missing file and an empty one are not told apart: both give kEmptyText.
  const std::vector<BrokenCase> boss = {
      {"missing", nullptr, {BossDamageReward::kEmptyText}},
      {"empty", "", {BossDamageReward::kEmptyText}},
      {"wrong root", "<dump/>", {"read root node(mysqldump) error name"}},
      {"not well-formed",
       "<mysqldump x=1/>",
       {"Parse xml(t_dict_boss_hurt_reward.xml) error = expected ' or \""}},
  };
  for (const auto& c : boss) {
    expectBroken<BossDamageReward>(this, "t_dict_boss_hurt_reward.xml", 25, c,
                                   "before BossDamageReward::init", "", scene_, &dir_);
  }

  // The element layouts log no line of their own around the load.
  const std::vector<BrokenCase> texts = {
      {"missing", nullptr, {"can not read xml file"}},
      {"empty", "", {"can not read xml file"}},
      {"not well-formed",
       "<MsgTxt><txt id=\"1\">a</MsgTxt",
       {"Parse xml(msg_txt.xml) error = expected >"}},
  };
  // A wrong root is not among these cases because for the message texts it is no failure.
  // MessageTextsByNumber shows that it loads as an empty table.
  for (const auto& c : texts)
    expectBroken<CMsgTxt>(this, "msg_txt.xml", 3, c, "", "~CMsgTxt", scene_, &dir_);
  const std::vector<BrokenCase> resources = {
      {"missing", nullptr, {"can not read xml file"}},
      {"not well-formed",
       "<ResList><res path=\"a\"",
       {"Parse xml(res_list.xml) error = expected >"}},
  };
  for (const auto& c : resources) {
    expectBroken<CResList>(this, "res_list.xml", 4, c, "", "~CResList", scene_, &dir_);
  }

  // With no table loaded, the getters answer their fallbacks.
  EXPECT_EQ(CMsgTxt::getMsgTxt(1), "");
  EXPECT_TRUE(CResList::getResList().empty());
  EXPECT_EQ(CSysParam::getSysParam(), nullptr);
  // Without a GOLD_TO_DA row there is no rate, and the result is 0. With the rate of 100 used
  // further down, the same amount gives 3.
  EXPECT_EQ(CSysParam::goldToDiamond(250), 0);
  EXPECT_EQ(LegionAuthorityData::getLegionAuthorityData(), nullptr);
  EXPECT_EQ(BossDamageReward::getBossDamageReward(), nullptr);
}

TEST_F(ConfigTablesTest, StartUpNamesTheTableThatFailed) {
  write("res_list.xml", "<ResList><res path=\"ui/a\"/></ResList>");
  testsupport::LogCapture log;
  // createChild both creates the table and adds it to the scene. The name passed in serves the
  // failure line.
  CResList* res = ConfigTable::createChild<CResList>(scene_, "CResList");
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(scene_->getChildByTag(ConfigTable::TAG_RES_LIST), res);
  // No file was written for the system parameters, so this create fails. The resource list added
  // before it must stay in place as the only child.
  EXPECT_EQ(ConfigTable::createChild<CSysParam>(scene_, "CSysParam"), nullptr);
  EXPECT_TRUE(log.contains("configuration table CSysParam failed to load"));
  EXPECT_EQ(scene_->getChildrenCount(), 1u);
}

// --- message texts ----------------------------------------------------------

TEST_F(ConfigTablesTest, MessageTextsByNumber) {
  // Covers a repeated id, an empty text in both spellings, an escaped character, an element
  // without id, and spaces at both ends.
  write("msg_txt.xml",
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<MsgTxt>\n"
        "  <txt id=\"1\">first</txt>\n  <txt id=\"1\">second</txt>\n"
        "  <txt id=\"7\"></txt>\n  <txt id=\"8\"/>\n"
        "  <txt id=\"9\">a &lt; b, %d left</txt>\n  <txt>no id</txt>\n"
        "  <txt id=\"10\">  spaced  </txt>\n</MsgTxt>\n");
  testsupport::LogCapture log;
  CMsgTxt* txt = load<CMsgTxt>();
  ASSERT_NE(txt, nullptr);
  EXPECT_EQ(txt->getTag(), 3);
  // Warnings come in file order, and neither stops the load.
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"msg_txt.xml: txt 1 given twice, the first kept",
                                                    "msg_txt.xml: txt without id skipped"}));
  struct Lookup {
    int id;
    const char* text;
  };
  // The static getter and the member must agree on every id. An unknown number, negative ones
  // included, answers "" just like a text that is present but empty. The spaces around "spaced"
  // are kept.
  for (const Lookup& l :
       {Lookup{1, "first"}, Lookup{7, ""}, Lookup{8, ""}, Lookup{9, "a < b, %d left"},
        Lookup{10, "  spaced  "}, Lookup{11, ""}, Lookup{-1, ""}}) {
    SCOPED_TRACE(l.id);
    EXPECT_EQ(CMsgTxt::getMsgTxt(l.id), l.text);
    EXPECT_EQ(txt->getTxt(l.id), l.text);
  }
  EXPECT_EQ(log.lines().size(), 2u);  // lookups never log

  // Another root gives an empty table that still loads.
  scene_->removeChild(txt);
  write("msg_txt.xml", "<Texts><txt id=\"1\">x</txt></Texts>");
  CMsgTxt* empty = load<CMsgTxt>();
  ASSERT_NE(empty, nullptr);
  EXPECT_EQ(CMsgTxt::getMsgTxt(1), "");
}

TEST_F(ConfigTablesTest, TablesAreNodesThatGoWithTheScene) {
  write("msg_txt.xml", "<MsgTxt><txt id=\"1\">x</txt></MsgTxt>");
  write("res_list.xml", "<ResList/>");
  testsupport::LogCapture log;
  CMsgTxt* txt = load<CMsgTxt>();
  CResList* res = load<CResList>();
  ASSERT_NE(txt, nullptr);
  ASSERT_NE(res, nullptr);
  // Ending the frame drops the reference that create left pending. Without this step the count
  // would not yet be 1, and removing the child would not destroy it at once, so the destructor
  // lines below would be missing.
  frames.step();
  EXPECT_EQ(txt->getReferenceCount(), 1u);  // owned by the scene only
  scene_->removeChild(txt);
  scene_->removeChild(res);
  EXPECT_TRUE(log.contains("~CMsgTxt"));
  EXPECT_TRUE(log.contains("~CResList"));
  EXPECT_EQ(CMsgTxt::getMsgTxt(1), "");
}

// --- resource list ----------------------------------------------------------

TEST_F(ConfigTablesTest, ResourceListKeepsFileOrderAndDuplicates) {
  // The list is loaded as written: a path given twice stays twice and the trailing @ is kept. Only
  // the element without a path is left out, with a log line.
  write("res_list.xml",
        "<ResList><res path=\"ui/a@\"/><res path=\"ui/b\"/><res/><res path=\"ui/a@\"/></ResList>");
  testsupport::LogCapture log;
  CResList* res = load<CResList>();
  ASSERT_NE(res, nullptr);
  EXPECT_EQ(res->getTag(), 4);
  const std::vector<std::string> expected = {"ui/a@", "ui/b", "ui/a@"};
  EXPECT_EQ(res->getList(), expected);
  EXPECT_EQ(CResList::getResList(), expected);
  EXPECT_EQ(log.lines(), std::vector<std::string>{"res_list.xml: res without path skipped"});
}

TEST_F(ConfigTablesTest, EmptyResourceListLoads) {
  write("res_list.xml", "<ResList></ResList>");
  // A root without children is a valid file, unlike a missing one, so create must return a table.
  ASSERT_NE(load<CResList>(), nullptr);
  EXPECT_TRUE(CResList::getResList().empty());
}

// --- system parameters ------------------------------------------------------

TEST_F(ConfigTablesTest, SystemParametersTable) {
  write("t_dict_system_param.xml",
        dump({{{"Fid", "TIME_TO_DA"}, {"Fvalue", "60"}},
              {{"Fid", "GOLD_TO_DA"}, {"Fvalue", "100"}},
              {{"Fid", "GOLD_TO_DA"}, {"Fvalue", "1"}},  // a repeated Fid keeps the first row
              {{"Fid", "STEEL_TO_DA"}, {"Fvalue", "0"}},
              {{"Fid", "CD_ADD_STAMINA"}, {"Fvalue", "2.9"}},
              {{"Fid", "TIMERUP_ADD_STAMINA"}, {"Fvalue", ""}},
              {{"Fid", "ARENA_RESET_CONSUME"}, {"Fvalue", "1e30"}},
              {{"Fid", "BOSS_BATTLE_BUY_CHALLENGE_TIMES"}}}));
  testsupport::LogCapture log;
  CSysParam* table = load<CSysParam>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CSysParam::init", "after CSysParam::init"}));
  EXPECT_EQ(table->getTag(), 11);
  EXPECT_EQ(CSysParam::getSysParam(), table);
  // Eight rows with GOLD_TO_DA given twice leave seven. The row without Fvalue is stored too, and
  // reads as 0.
  EXPECT_EQ(CSysParam::m_mapSysParam.size(), 7u);

  struct Case {
    const char* what;
    int got;
    int expected;
  };
  // An amount loses its sign, is divided by the rate and rounded up: 250 / 100 = 2.5 gives 3, 200
  // gives 2, and 61 seconds at 60 gives 2. A rate of 0 answers 0 instead of dividing. Plain
  // parameters drop the fraction, 2.9 to 2, and stop at the largest int, as 1e30 shows.
  const Case cases[] = {
      {"gold -250", CSysParam::goldToDiamond(-250), 3},
      {"gold 250", CSysParam::goldToDiamond(250), 3},
      {"gold 200", CSysParam::goldToDiamond(200), 2},
      {"gold 0", CSysParam::goldToDiamond(0), 0},
      // |INT_MIN| / 100 in single precision is 21474836.0: no overflow, float rounding
      {"gold INT_MIN", CSysParam::goldToDiamond(-2147483647 - 1), 21474836},
      {"time 61", CSysParam::timeToDiamond(61), 2},
      {"time 60", CSysParam::timeToDiamond(60), 1},
      {"steel at rate 0", CSysParam::steelToDiamond(500), 0},
      {"cd 2.9", CSysParam::cdAddStamina(), 2},
      {"empty value", CSysParam::timeUpAddStamina(), 0},
      {"beyond int", CSysParam::arenaResetCost(), 2147483647},
      {"row without Fvalue", CSysParam::worldBossBuyAddTimes(), 0},
  };
  for (const Case& c : cases) EXPECT_EQ(c.got, c.expected) << c.what;

  // The rows are class-wide: they outlive the node.
  scene_->removeChild(table);
  frames.step();  // the creating frame's pending release
  EXPECT_TRUE(log.contains("~CSysParam"));
  // The node can no longer be found, yet the conversion on the next line still works because it
  // reads the static map.
  EXPECT_EQ(CSysParam::getSysParam(), nullptr);
  EXPECT_EQ(CSysParam::timeToDiamond(61), 2);
  CSysParam::m_mapSysParam.clear();
  EXPECT_EQ(CSysParam::timeToDiamond(61), 0);  // a missing row gives 0
  EXPECT_EQ(CSysParam::cdAddStamina(), 0);
}

// --- legion authority -------------------------------------------------------

TEST_F(ConfigTablesTest, LegionAuthorityLookupsAndFallbacks) {
  // Builds a row with the rank, name, amount and invite flag given and the other flags fixed. The
  // fixed ones cover "1", "0", "2", an empty text and a word, so one rank is enough to try the
  // flag rules.
  auto rank = [](const char* r, const char* name, const char* amounts, const char* invite) {
    return std::vector<std::pair<std::string, std::string>>{{"Frank", r},
                                                            {"Fname", name},
                                                            {"Famounts", amounts},
                                                            {"Finvite_flag", invite},
                                                            {"Fkick_out_flag", "1"},
                                                            {"Fmanage_flag", "0"},
                                                            {"Fnotice_set_flag", ""},
                                                            {"Fpost_alter_flag", "yes"},
                                                            {"Flookup_events_flag", "1"},
                                                            {"Fapply_verify_flag", "2"},
                                                            {"Fdismiss_flag", "0"},
                                                            {"Fapply_troop_flag", "1"},
                                                            {"Flegion_rb_flag", "1"}};
  };
  // The two rows of rank 2 differ in each value given, so the checks show which one was kept. The
  // last row has no Frank at all.
  write("t_dict_legion_authority.xml", dump({rank("3", "Commander", "05", "1"),
                                             rank("2", "Deputy", "2", "2"),
                                             rank("2", "Second deputy", "9", "0"),
                                             rank("1", "Officer", "5", "0"),
                                             {{"Fname", "no rank"}}}));
  testsupport::LogCapture log;
  LegionAuthorityData* table = load<LegionAuthorityData>();
  ASSERT_NE(table, nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before LegionAuthorityData::init",
                                                   "after LegionAuthorityData::init"}));
  EXPECT_EQ(table->getTag(), 21);
  ASSERT_EQ(LegionAuthorityData::getLegionAuthorityData(), table);

  EXPECT_EQ(table->getFname(3), "Commander");
  // The amount is stored as "05". This getter reads it as a number, while getAuthorityByKey
  // returns the text unchanged.
  EXPECT_EQ(table->getRankNum(3), 5);
  EXPECT_EQ(table->getAuthorityByKey("Famounts", 3), "05");  // as written
  EXPECT_TRUE(table->getInviteAuthority(3));
  EXPECT_TRUE(table->getInviteAuthority(2));  // a flag of 2 grants
  EXPECT_EQ(table->getFname(2), "Deputy");    // the first of two rows with one rank
  EXPECT_EQ(table->getRankNum(2), 2);
  EXPECT_FALSE(table->getInviteAuthority(1));
  EXPECT_TRUE(table->getKickOutAuthority(1));
  EXPECT_FALSE(table->getManageAuthority(1));
  EXPECT_FALSE(table->getNoticeSetAuthority(1));  // empty element
  EXPECT_FALSE(table->getPosChangeAuthority(1));  // not a number
  EXPECT_TRUE(table->getApplyVerifyAuthority(1));
  EXPECT_FALSE(table->getDismissAuthority(1));
  EXPECT_TRUE(table->getOpenLegionBattleAuthority(1));
  EXPECT_EQ(table->getAuthorityByKey("Flookup_events_flag", 1), "1");
  // A row without Frank never matches rank 0.
  EXPECT_EQ(table->getAuthorityInfo(0), nullptr);

  // A rank the table lacks.
  EXPECT_EQ(table->getAuthorityInfo(9), nullptr);
  // An unknown rank is refused every right asked for here, and its name and amount are empty and
  // 0, so callers need no null check before these getters.
  EXPECT_FALSE(table->getInviteAuthority(9));
  EXPECT_FALSE(table->getOpenLegionBattleAuthority(9));
  EXPECT_EQ(table->getFname(9), "");
  EXPECT_EQ(table->getRankNum(9), 0);
  EXPECT_EQ(table->getAuthorityByKey("Famounts", 9), "");
  // A column a present row lacks.
  EXPECT_EQ(table->getAuthorityByKey("Fmissing", 3), "");
  // Still only the two lines of the load: failed lookups do not log.
  EXPECT_EQ(log.lines().size(), 2u);
}

// --- boss damage rewards ----------------------------------------------------

TEST_F(ConfigTablesTest, BossDamageRewardsGroupedByType) {
  // Row 3 repeats Freward to show which value survives, and row 4 has no Freward_type, to show
  // which group it falls into.
  write("t_dict_boss_hurt_reward.xml",
        dump({{{"Fid", "1"}, {"Freward_type", "1"}, {"Freward", "5,1000"}},
              {{"Fid", "2"}, {"Freward_type", "2"}, {"Freward", "7,50"}},
              {{"Fid", "3"}, {"Freward_type", "1"}, {"Freward", "a"}, {"Freward", "b"}},
              {{"Fid", "4"}}}));
  // Taken before the load, so that the final comparison counts the table together with all its
  // rows.
  long before = engine::Ref::liveCount();
  {
    testsupport::LogCapture log;
    BossDamageReward* table = load<BossDamageReward>();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(log.lines(), (std::vector<std::string>{"before BossDamageReward::init",
                                                     "after BossDamageReward::init"}));
    EXPECT_EQ(table->getTag(), 25);
    EXPECT_EQ(BossDamageReward::getBossDamageReward(), table);
    // Refers to the list inside the table, so it must not be used once the table is removed at the
    // end of this block.
    const auto& first = table->getRewardRows(1);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_EQ(ConfigRow::text(first[0], "Freward"), "5,1000");
    EXPECT_EQ(ConfigRow::text(first[1], "Freward"), "b");  // dictionary rows keep the last
    EXPECT_EQ(table->getRewardRows(2).size(), 1u);
    EXPECT_EQ(table->getRewardRows(0).size(), 1u);  // no Freward_type reads as 0
    // A type without rows gives an empty list, so a caller can loop over it without a check.
    EXPECT_TRUE(table->getRewardRows(3).empty());
    scene_->removeChild(table);
  }
  // Objects still waiting for the end of the frame count as live, so the frame has to end before
  // the count is compared.
  frames.step();
  EXPECT_EQ(engine::Ref::liveCount(), before);  // rows released with the table
}

}  // namespace
