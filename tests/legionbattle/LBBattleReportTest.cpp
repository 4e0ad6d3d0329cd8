// The legion-battle report list: its order, tabs, rows and requests, on the
// home base's fixture with the requests read back at the loopback server.
#include <cstdlib>
#include <ctime>

#include "LBScreenKit.h"
#include "data/CMsgTxt.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBBattleReportLayer.h"
#include "widgets/UserInt.h"

namespace {

using lbkit::deliver;
using Reports = LBBattleReportLayer;
using Touch = engine::ui::Widget::TouchEventType;

// Both sides are filled in, so a test can tell from a name which side of the fight a row drew on
// the left. The zero stars and 35 percent are defaults; the badge test overrides the stars and
// expects "35%" in every row.
msg::rb_attack_report_info Report(int id, int type, int time) {
  msg::rb_attack_report_info r;
  r.set_id(id);
  r.set_type(type);
  r.set_time(time);
  auto* info = r.mutable_info();
  info->mutable_atk_user()->set_legion_name("A-legion");
  info->mutable_atk_user()->set_nickname("Attacker");
  info->mutable_def_user()->set_legion_name("D-legion");
  info->mutable_def_user()->set_nickname("Defender");
  info->set_star(0);
  info->set_percent(35);
  return r;
}

// Keeps the list in the order given, so a test that passes reports out of time order also checks
// the sorting on the screen's side.
msg::get_rb_attack_report_reply ReplyOf(const std::vector<msg::rb_attack_report_info>& list) {
  msg::get_rb_attack_report_reply reply;
  *reply.mutable_reply() = lbkit::ok();
  for (const auto& r : list) *reply.add_report_list() = r;
  return reply;
}

std::string text(engine::Node* row, const char* name) {
  auto* t = dynamic_cast<engine::ui::Text*>(row->getChildByName(name));
  return t != nullptr ? t->getString() : "<none>";
}

// Compares frame pointers, as the cache hands out the frame it holds for a name. The null check
// matters: without it a sprite with no frame would match a frame name the cache does not know.
bool shows(engine::Node* node, const char* frame) {
  auto* sprite = dynamic_cast<engine::Sprite*>(node);
  return sprite != nullptr && sprite->getSpriteFrame() != nullptr &&
         sprite->getSpriteFrame() ==
             engine::SpriteFrameCache::getInstance()->getSpriteFrameByName(frame);
}

class LBBattleReports : public lbkit::LBScreenTest {
 protected:
  // Creates the screen and runs 0.3 s, enough for the report area to unfold, but delivers no
  // reply, so the list is still null on return. EXPECT is used because gtest's ASSERT macros need
  // a function that returns void.
  Reports* open() {
    Reports* reports = nullptr;
    const auto sent = sentOf<msg::get_rb_attack_report_send>(143, [&] {
      reports = Reports::create();
      frames.advance(0.3);
    });
    EXPECT_NE(reports, nullptr);
    EXPECT_EQ(sent.size(), 1u);
    return reports;
  }
  // Reads the ids back from the play buttons in row order, with -1 for a row that has none. A list
  // that was not built and a list without rows both come back empty, so tests that care about the
  // difference check getList() as well.
  static std::vector<int> idsShown(Reports* reports) {
    std::vector<int> ids;
    if (reports->getList() == nullptr) return ids;
    for (engine::ui::Widget* row : reports->getList()->getItems()) {
      engine::Node* play = row->getChildByName("play_btn");
      ids.push_back(play != nullptr ? userInt(play) : -1);
    }
    return ids;
  }
  // Calls the handler directly with ENDED, the event that acts, so neither touch dispatch nor the
  // button's position plays a part.
  void press(Reports* reports, const char* tab) {
    reports->selectItemEvent(testsupport::findByName(reports, tab), Touch::ENDED);
  }
};

// Ties have no simple rule. Four equal times come out reversed as 4, 3, 2, 1, while two equal
// times ahead of an older report stay 1, 2. A stable sort would break the first case and a plain
// reversal of ties the second, so a replacement for sortReports must pass both.
TEST_F(LBBattleReports, TheSortKeepsNewestFirstWithItsOwnTieOrder) {
  struct Case {
    std::vector<std::pair<int, int>> idTime;
    std::vector<int> order;
  };
  const Case cases[] = {
      {{{1, 100}, {2, 300}, {3, 200}}, {2, 3, 1}},
      {{{1, 50}, {2, 50}, {3, 50}, {4, 50}}, {4, 3, 2, 1}},
      {{{1, 200}, {2, 200}, {3, 100}}, {1, 2, 3}},
      {{}, {}},
      {{{7, 9}}, {7}},
  };
  for (const Case& c : cases) {
    google::protobuf::RepeatedPtrField<msg::rb_attack_report_info> list;
    for (auto [id, time] : c.idTime) *list.Add() = Report(id, 1, time);
    Reports::sortReports(list);
    std::vector<int> got;
    for (const auto& r : list) got.push_back(r.id());
    EXPECT_EQ(got, c.order);
  }
}

TEST_F(LBBattleReports, OpeningAsksOnceForTheBattleAndListsTheSortedReply) {
  IPublicData::m_rb_info_data.set_battle_id(9);
  Reports* reports = nullptr;
  const auto sent = sentOf<msg::get_rb_attack_report_send>(143, [&] {
    reports = Reports::create();
    // A failed ASSERT leaves only the lambda, not the test. The visibility check has to come
    // before the frames advance, since the area is shown by the end of them.
    ASSERT_NE(reports, nullptr);
    EXPECT_FALSE(reports->getReportArea()->isVisible()) << "hidden until the unfold ends";
    frames.advance(0.3);
  });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].uid(), basekit::kUid);
  EXPECT_EQ(sent[0].legion_id(), 501);
  EXPECT_EQ(sent[0].battle_id(), 9);
  EXPECT_TRUE(reports->getReportArea()->isVisible());
  EXPECT_EQ(reports->getList(), nullptr) << "the list comes with the reply";

  // The times 100, 300 and 200 arrive unsorted, so the expected ids are 2, 3, 1. Types 0 and 1
  // both appear, which shows that the screen opens on the unfiltered tab.
  deliver(reports, 143, ReplyOf({Report(1, 1, 100), Report(2, 0, 300), Report(3, 1, 200)}));
  EXPECT_EQ(idsShown(reports), (std::vector<int>{2, 3, 1}));
  EXPECT_EQ(testsupport::findByName(reports, "empty_lab"), nullptr);
  reports->removeFromParent();
}

// Type 1 belongs to my_btn and type 0 to enemy_btn, while type 2 appears under all_btn alone. The
// filter must leave the stored reply whole, or going back to all_btn could not bring the four rows
// back.
TEST_F(LBBattleReports, TabsFilterTheKeptCopyAndARepressedTabDoesNothing) {
  Reports* reports = open();
  deliver(reports, 143,
          ReplyOf({Report(1, 1, 100), Report(2, 0, 300), Report(3, 2, 200), Report(4, 0, 50)}));
  EXPECT_EQ(idsShown(reports), (std::vector<int>{2, 3, 1, 4}));
  // The build counter is needed here because a rebuild with the same rows would look identical
  // through idsShown.
  const int builds = reports->getListBuilds();
  press(reports, "all_btn");
  EXPECT_EQ(reports->getListBuilds(), builds) << "the selected tab again rebuilds nothing";

  // Counted after the opening request, so whatever is added later comes from the tab presses.
  const size_t asked = requests().size();
  press(reports, "my_btn");
  EXPECT_EQ(reports->getState(), Reports::STATE_MY);
  EXPECT_EQ(idsShown(reports), (std::vector<int>{1})) << "type 2 only under all_btn";
  auto* my = dynamic_cast<engine::ui::Button*>(testsupport::findByName(reports, "my_btn"));
  auto* all = dynamic_cast<engine::ui::Button*>(testsupport::findByName(reports, "all_btn"));
  // The selected state is carried by the normal texture: the pressed tab takes the _s image and
  // the one left behind must go back to _n.
  EXPECT_EQ(my->getNormalTextureName(), "jtz_zklb_top_btn_s.png");
  EXPECT_EQ(all->getNormalTextureName(), "jtz_zklb_top_btn_n.png");
  press(reports, "enemy_btn");
  EXPECT_EQ(idsShown(reports), (std::vector<int>{2, 4}));
  press(reports, "all_btn");
  EXPECT_EQ(idsShown(reports), (std::vector<int>{2, 3, 1, 4}));
  // Gives a request that was sent late time to reach the server before the count is compared.
  frames.advance(0.2);
  EXPECT_EQ(requests().size(), asked) << "tabs ask the server nothing";
  reports->removeFromParent();
}

// The label depends on the whole reply being empty, not on the filtered rows. Here two reports of
// type 0 are kept, so my_btn has a list with no rows and still no empty_lab.
TEST_F(LBBattleReports, OnlyAttacksOnTheLegionLeaveTheOwnTabEmptyWithoutALabel) {
  Reports* reports = open();
  deliver(reports, 143, ReplyOf({Report(1, 0, 100), Report(2, 0, 300)}));
  press(reports, "my_btn");
  ASSERT_NE(reports->getList(), nullptr);
  EXPECT_TRUE(reports->getList()->getItems().empty());
  EXPECT_EQ(testsupport::findByName(reports, "empty_lab"), nullptr);
  press(reports, "enemy_btn");
  EXPECT_EQ(reports->getList()->getItems().size(), 2u);
  reports->removeFromParent();
}

TEST_F(LBBattleReports, AnEmptyReplyShowsText728UnderEveryTab) {
  Reports* reports = open();
  deliver(reports, 143, ReplyOf({}));
  // all_btn is selected at the start, so it comes last; in this order each press is a real change
  // of tab and rebuilds the list.
  for (const char* tab : {"my_btn", "enemy_btn", "all_btn"}) {
    press(reports, tab);
    auto* empty = dynamic_cast<engine::ui::Text*>(testsupport::findByName(reports, "empty_lab"));
    ASSERT_NE(empty, nullptr) << tab;
    EXPECT_EQ(empty->getString(), CMsgTxt::getMsgTxt(728));
    EXPECT_EQ(empty->getParent(), reports->getReportArea());
    EXPECT_TRUE(reports->getList()->getItems().empty());
  }
  // findByName returns a single node and would hide duplicates. Counting the children shows that
  // the builds for the reply and the three presses leave one label, not one for each build.
  size_t labels = 0;
  for (engine::Node* child : reports->getReportArea()->getChildren())
    labels += child->getName() == "empty_lab";
  EXPECT_EQ(labels, 1u);
  reports->removeFromParent();
}

TEST_F(LBBattleReports, AnErrorKeepsTheCopyEmptyAndShowsNoList) {
  Reports* reports = open();
  // The failed reply carries a report on purpose: the error number alone must keep it out of the
  // stored copy.
  msg::get_rb_attack_report_reply failed = ReplyOf({Report(1, 1, 1)});
  failed.mutable_reply()->set_err_no(3);
  deliver(reports, 143, failed);
  EXPECT_EQ(reports->getList(), nullptr);
  EXPECT_EQ(reports->getReports().report_list_size(), 0);
  // Changing the tab builds from the stored copy even after an error. That copy is empty, so the
  // label appears as it does for an empty reply.
  press(reports, "my_btn");
  EXPECT_NE(testsupport::findByName(reports, "empty_lab"), nullptr);
  reports->removeFromParent();
}

// Type 0 puts the defender on the left, types 1 and 2 the attacker. The logos swap along with the
// names, and their pair depends on whether the attacker has at least one star: type 1 with 0 stars
// and type 0 with 0 stars use the same two images mirrored.
TEST_F(LBBattleReports, BadgesAndSidesFollowTheTypeAndStars) {
  struct Case {
    int type, star;
    const char *leftName, *leftLegion, *rightName, *leftLogo, *rightLogo, *background;
    size_t stars;
  };
  const Case cases[] = {
      {1, 0, "Attacker", "A-legion", "Defender", "jjc_jgsb_tb.png", "jjc_fssk_tb.png",
       "jtz_zklb_bjxx_bg.png", 0},
      {1, 2, "Attacker", "A-legion", "Defender", "jjc_jgsl_tb.png", "jjc_fssb_tb.png",
       "jtz_zklb_bjxx_bg.png", 2},
      {0, 0, "Defender", "D-legion", "Attacker", "jjc_fssk_tb.png", "jjc_jgsb_tb.png",
       "jtz_zklb_gjxx_bg.png", 0},
      {0, 3, "Defender", "D-legion", "Attacker", "jjc_fssb_tb.png", "jjc_jgsl_tb.png",
       "jtz_zklb_gjxx_bg.png", 3},
      {2, 1, "Attacker", "A-legion", "Defender", "jjc_jgsl_tb.png", "jjc_fssb_tb.png",
       "jtz_zklb_bjxx_bg.png", 1},
      // A count past three from the server draws three.
      {1, 20000, "Attacker", "A-legion", "Defender", "jjc_jgsl_tb.png", "jjc_fssb_tb.png",
       "jtz_zklb_bjxx_bg.png", 3},
  };
  Reports* reports = open();
  for (const Case& c : cases) {
    msg::rb_attack_report_info report = Report(5, c.type, 0);
    report.mutable_info()->set_star(c.star);
    // Builds one row straight from a report, without a reply or a list, so each case is
    // independent of sorting and tabs.
    engine::ui::Layout* row = reports->initMode(report);
    ASSERT_NE(row, nullptr);
    // Type and stars in one number: type 2 with 1 star is traced as 21, and the case with 20000
    // stars as 20010.
    SCOPED_TRACE(c.type * 10 + c.star);
    EXPECT_EQ(row->getContentSize().width, 1204 * uiScale());
    EXPECT_EQ(text(row, "left_name"), c.leftName);
    EXPECT_EQ(text(row, "left_legion"), c.leftLegion);
    EXPECT_EQ(text(row, "right_name"), c.rightName);
    EXPECT_TRUE(shows(row->getChildByName("left_logo"), c.leftLogo));
    EXPECT_TRUE(shows(row->getChildByName("right_logo"), c.rightLogo));
    EXPECT_EQ(text(row, "percent_lab"), "35%");
    size_t stars = 0;
    for (engine::Node* child : row->getChildren()) stars += child->getName() == "star";
    EXPECT_EQ(stars, c.stars);
    EXPECT_EQ(row->getBackGroundImageName(), c.background);
    EXPECT_EQ(text(row, "vs_lab"), "VS");
    auto* play = dynamic_cast<engine::ui::Button*>(row->getChildByName("play_btn"));
    ASSERT_NE(play, nullptr);
    EXPECT_EQ(userInt(play), 5);
    EXPECT_EQ(play->getTitleText(), CMsgTxt::getMsgTxt(302));
  }
  reports->removeFromParent();
}

// Leaves the play id of ReportRow at its default, which must mean no button. Type 0 still swaps
// the sides, so the defender's "4 Gale" is on the left and the attacker Ann on the right.
TEST_F(LBBattleReports, ARowWithoutAPlayIdHasNoPlayButton) {
  Reports::ReportRow row;
  row.type = 0;
  row.attacker = {"3 Iron", "Ann"};
  row.defender = {"4 Gale", "Bo"};
  engine::ui::Layout* made = Reports::buildRow(row, nullptr);
  EXPECT_EQ(made->getChildByName("play_btn"), nullptr);
  EXPECT_EQ(text(made, "left_legion"), "4 Gale");
  EXPECT_EQ(text(made, "right_name"), "Ann");
}

TEST_F(LBBattleReports, EachPlayPressSendsItsOwn158) {
  IPublicData::m_legion_info.set_id(501);
  Reports* reports = open();
  deliver(reports, 143, ReplyOf({Report(11, 1, 100), Report(12, 0, 300)}));
  const auto sent = sentOf<msg::get_playback_info_send>(158, [&] {
    // Each row gets one BEGAN and two ENDED. BEGAN sends nothing and a repeated ENDED is not
    // suppressed, so two rows make four requests. Report 12 comes first because its time of 300 is
    // the newer one.
    for (engine::ui::Widget* row : reports->getList()->getItems()) {
      engine::Node* play = row->getChildByName("play_btn");
      reports->selectItemEvent(play, Touch::BEGAN);
      reports->selectItemEvent(play, Touch::ENDED);
      reports->selectItemEvent(play, Touch::ENDED);
    }
  });
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].id(), 12);
  EXPECT_EQ(sent[1].id(), 12);
  EXPECT_EQ(sent[2].id(), 11);
  EXPECT_EQ(sent[3].id(), 11);
  EXPECT_EQ(sent[0].target_uid(), 501);
  EXPECT_EQ(sent[0].uid(), basekit::kUid);
  reports->removeFromParent();
}

TEST_F(LBBattleReports, TheTimeIsTheLocalHoursAndMinutes) {
  const char* old = std::getenv("TZ");
  // The value is copied before setenv, which may invalidate the pointer that getenv returned.
  // Afterwards old serves only to tell an unset TZ from an empty one.
  const std::string saved = old != nullptr ? old : "";
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(Reports::formatTime(0), "00:00");
  // 1700000400 is 80400 seconds past midnight UTC, which is 22 hours and 20 minutes. A day more
  // gives the same text because the date is not shown.
  EXPECT_EQ(Reports::formatTime(1700000400), "22:20");
  EXPECT_EQ(Reports::formatTime(1700000400 + 86400), "22:20") << "days look alike";
  // The same instant in another zone proves that local time is used: Tokyo is nine hours ahead of
  // UTC. tzset makes the C library read the changed variable.
  setenv("TZ", "Asia/Tokyo", 1);
  tzset();
  EXPECT_EQ(Reports::formatTime(0), "09:00");
  // The zone belongs to the whole process, so it is put back for the tests that follow. The checks
  // above are EXPECTs, so a failed one still reaches this line.
  if (old != nullptr) setenv("TZ", saved.c_str(), 1); else unsetenv("TZ");
  tzset();
}

}  // namespace
