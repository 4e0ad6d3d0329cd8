// The legion-battle member selection: the team-size rule, the display
// order, the ranks that cannot fight, and the team sent (152) to the
// loopback server, with its success and its error.
#include <algorithm>
#include <string>
#include <vector>

#include "LBScreenKit.h"
#include "data/CMsgTxt.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legionbattle/LBSelectMemberLayer.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {

using lbkit::deliver;
using LB = LegionBattleBaseLayer;
using Select = LBSelectMemberLayer;
using CheckEvent = engine::ui::CheckBox::EventType;
using Touch = engine::ui::Widget::TouchEventType;

// The nickname follows from the uid and select defaults to 0, so a plain Member is one the server
// has not marked as chosen. Whether its row starts ticked depends on the rank passed here, not on
// select.
msg::rb_member_info Member(int uid, int baseLv, int buildLv, int rank, int select = 0) {
  msg::rb_member_info m;
  m.set_uid(uid);
  m.set_nickname("m" + std::to_string(uid));
  m.set_base_lv(baseLv);
  m.set_build_lv(buildLv);
  m.set_select(select);
  m.set_rank(rank);
  return m;
}

class LBSelectMember : public lbkit::LBScreenTest {
 protected:
  // The three sizes are the allowed teams that a commit chooses from. They are set after the base
  // SetUp, and the prompt test clears them again to reach the case with no sizes.
  void SetUp() override {
    LBScreenTest::SetUp();
    for (int size : {10, 15, 20}) IPublicData::m_rb_info_data.add_rb_people(size);
  }
  // The members go in before the 0.3 s pass, because the list and its rows are built during that
  // time and getList() is null until then. The caller removes the returned screen itself.
  Select* open(const Select::Members& members) {
    Select* select = Select::createWithType(LB::TYPE_SELECT);
    EXPECT_NE(select, nullptr);
    select->setMemberInfo(members);
    frames.advance(0.3);
    return select;
  }
  // Fourteen members of rank 2, listed weakest first: uid 1 the weakest.
  static Select::Members Fourteen() {
    Select::Members list;
    // Base level equals uid and the build level is constant, so the expected display order is
    // simply 14 down to 1.
    for (int i = 1; i <= 14; ++i) *list.Add() = Member(i, i, 1, 2);
    return list;
  }
  // Reads the uids in display order. The uid sits on each row's check box as its user int, not on
  // the row itself.
  static std::vector<int> rowUids(Select* select) {
    std::vector<int> uids;
    for (engine::ui::Widget* row : select->getList()->getItems())
      uids.push_back(userInt(row->getChildByName("select_box")));
    return uids;
  }
  // Finds the box by uid because row positions follow the sorted order: uid 14 is in the first row
  // of Fourteen(). Gives null when no row carries the uid.
  static engine::ui::CheckBox* boxOf(Select* select, int uid) {
    for (engine::ui::Widget* row : select->getList()->getItems()) {
      auto* box = dynamic_cast<engine::ui::CheckBox*>(row->getChildByName("select_box"));
      if (box != nullptr && userInt(box) == uid) return box;
    }
    return nullptr;
  }
  // Stands in for a tap: the box takes its new state first, then the handler is called by hand
  // with the matching event, so the handler sees a box that is already off. A failed ASSERT here
  // leaves this helper, not the calling test.
  void untick(Select* select, int uid) {
    engine::ui::CheckBox* box = boxOf(select, uid);
    ASSERT_NE(box, nullptr);
    box->setSelected(false);
    select->CheckBoxChangeEvent(box, static_cast<int>(CheckEvent::UNSELECTED));
  }
  // One frame runs after the press, and the tests look for the dialog or the prompt after it.
  void commit(Select* select) {
    select->selectItemEvent(select->getCommitButton(), Touch::ENDED);
    frames.step();
  }
  // Builds the expected text from the same message 684 that the count label is compared with, so
  // the tests hold whatever its wording. The order is selected, then total.
  std::string countText(int selected, int total) {
    std::string out;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(684), {selected, total}, out);
    return out;
  }
};

// Checks the rule without a screen. With sizes 10, 15 and 20, 12 chosen gives a team of 10 and
// message 690 with 15 (the next size up), 10 and 10. An exact size gives 689. Above the largest
// size there is no next one, so 25 gives 691 with 20 three times.
TEST_F(LBSelectMember, TheTeamSizeIsTheLargestAllowedNotAboveTheChosen) {
  google::protobuf::RepeatedField<int> sizes;
  for (int size : {10, 15, 20}) sizes.Add(size);
  // A non-zero prompt means the choice is refused, and team and text then stay 0. Otherwise text
  // is the message number and args are the numbers put into it, in order.
  struct Case {
    int chosen, prompt, team, text;
    std::vector<int> args;
  };
  const Case cases[] = {
      {9, 331, 0, 0, {}},
      {10, 0, 10, 689, {10, 10}},
      {12, 0, 10, 690, {15, 10, 10}},
      {17, 0, 15, 690, {20, 15, 15}},
      {20, 0, 20, 689, {20, 20}},
      {25, 0, 20, 691, {20, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.chosen);
    const Select::TeamChoice got = Select::chooseTeam(c.chosen, sizes);
    EXPECT_EQ(got.prompt, c.prompt);
    EXPECT_EQ(got.team, c.team);
    EXPECT_EQ(got.text, c.text);
    EXPECT_EQ(got.args, c.args);
  }
  // With no sizes there is neither a prompt nor a team, which a caller must tell apart from the
  // refusal with 331.
  const Select::TeamChoice none = Select::chooseTeam(12, {});
  EXPECT_EQ(none.prompt, 0);
  EXPECT_EQ(none.team, 0);
}

// Unticking 14 and 8 leaves 13, 12, 11, 10, 9, 7, 6, 5, 4, 3, 2, 1 in display order. The team
// takes the first ten, so the two weakest, 2 and 1, stay behind although they are ticked.
TEST_F(LBSelectMember, TwelveChosenForATeamOfTenSendTheFirstTenInDisplayOrder) {
  Select* select = open(Fourteen());
  ASSERT_NE(select->getList(), nullptr);
  EXPECT_EQ(rowUids(select).front(), 14) << "strongest first";
  EXPECT_EQ(select->getSelectNum(), 14);
  untick(select, 14);
  untick(select, 8);
  EXPECT_EQ(select->getSelectNum(), 12);
  EXPECT_EQ(select->getCountLabel()->getString(), countText(12, 14));

  commit(select);
  ASSERT_EQ(dialogs().size(), 1u);
  std::string want;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(690), {15, 10, 10}, want);
  EXPECT_EQ(dialogText(), want);
  // The commit has only raised the dialog so far; the request is caught around the press on its
  // button.
  const auto sent = sentOf<msg::confirm_rb_member_list_send>(152, [&] { pressDialog("ok_btn"); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].num(), 10);
  EXPECT_EQ(sent[0].legion_id(), 501);
  EXPECT_EQ(sent[0].uid(), basekit::kUid);
  std::vector<int> uids;
  for (const auto& m : sent[0].rb_member_list()) uids.push_back(m.uid());
  EXPECT_EQ(uids, (std::vector<int>{13, 12, 11, 10, 9, 7, 6, 5, 4, 3}));
  select->removeFromParent();
}

// Rows sort by base level, then by build level, both descending: 2 and 5 (7, 1) come first, then 4
// (5, 3), then 1, 3 and 6 (5, 2). Ties must keep the order of the list, so the sort has to be
// stable.
TEST_F(LBSelectMember, EqualLevelsKeepTheServersOrder) {
  Select::Members list;
  for (auto [uid, base, build] : std::vector<std::tuple<int, int, int>>{
           {1, 5, 2}, {2, 7, 1}, {3, 5, 2}, {4, 5, 3}, {5, 7, 1}, {6, 5, 2}})
    *list.Add() = Member(uid, base, build, 3);
  Select* select = open(list);
  EXPECT_EQ(rowUids(select), (std::vector<int>{2, 5, 4, 1, 3, 6}));
  select->removeFromParent();
}

// The first tick comes from the rank alone: the server's select flag is set against the expected
// result in each of the three rows, and still just uid 3 counts.
TEST_F(LBSelectMember, RankOneOrLowerStartsUntickedGreyAndCannotBeTicked) {
  Select::Members list;
  *list.Add() = Member(1, 9, 9, 1, 1);   // the server says chosen
  *list.Add() = Member(2, 8, 8, 0, 1);
  *list.Add() = Member(3, 7, 7, 2, 0);   // the server says not chosen
  Select* select = open(list);
  EXPECT_EQ(select->getSelectNum(), 1);
  EXPECT_EQ(select->getCountLabel()->getString(), countText(1, 3));
  for (int uid : {1, 2}) {
    SCOPED_TRACE(uid);
    engine::ui::CheckBox* box = boxOf(select, uid);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(box->isSelected());
    EXPECT_FALSE(box->isTouchEnabled());
    EXPECT_FALSE(box->isBright()) << "grey";
    auto* low = dynamic_cast<engine::ui::Text*>(box->getParent()->getChildByName("rank_lab"));
    ASSERT_NE(low, nullptr);
    EXPECT_EQ(low->getString(), CMsgTxt::getMsgTxt(1178));
    // A real touch goes through the dispatcher here, unlike untick(), so it is the disabled box
    // that must stop it.
    touch.tapNode(box);
    frames.step();
    EXPECT_FALSE(box->isSelected());
  }
  engine::ui::CheckBox* able = boxOf(select, 3);
  EXPECT_TRUE(able->isSelected());
  EXPECT_TRUE(able->isTouchEnabled());
  // The label exists just on rows that cannot fight; a row that can has no such child at all,
  // rather than a hidden one.
  EXPECT_EQ(able->getParent()->getChildByName("rank_lab"), nullptr);
  EXPECT_EQ(select->getSelectNum(), 1);
  untick(select, 3);
  able->setSelected(true);
  select->CheckBoxChangeEvent(able, static_cast<int>(CheckEvent::SELECTED));
  EXPECT_EQ(select->getSelectNum(), 1) << "off and on again leaves the count";
  select->removeFromParent();
}

// Four removals leave uids 1 to 10, exactly the smallest team, so nobody is cut. The successful
// 152 must send one 140 for the own legion, and the screen is gone after one more frame.
TEST_F(LBSelectMember, ASuccessAsksForTheStateAndCloses) {
  Select::Members list = Fourteen();
  list.RemoveLast();
  list.RemoveLast();
  list.RemoveLast();
  list.RemoveLast();  // ten
  Select* select = open(list);
  commit(select);
  pressDialog("ok_btn");
  msg::confirm_rb_member_list_reply reply;
  *reply.mutable_reply() = lbkit::ok();
  const auto sent = sentOf<msg::get_rb_info_send>(140, [&] { deliver(select, 152, reply); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].legion_id(), 501);
  frames.step();
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), nullptr);
}

// Sending ten of twelve must not shorten the screen's own list: after the refusal there are still
// 14 members, 14 rows and 12 ticks. Otherwise a second commit would choose from the wrong rows.
TEST_F(LBSelectMember, AfterAnErrorEveryRowStillCountsAndTheNextCommitSendsTheSameTeam) {
  Select* select = open(Fourteen());
  untick(select, 14);
  untick(select, 8);
  commit(select);
  pressDialog("ok_btn");
  msg::confirm_rb_member_list_reply failed;
  failed.mutable_reply()->set_err_no(7);
  deliver(select, 152, failed);
  frames.step();
  EXPECT_EQ(LB::getLegionBattleLayerByType(LB::TYPE_SELECT), select) << "the screen stays";
  EXPECT_EQ(select->getMembers().size(), 14);
  EXPECT_EQ(select->getSelectNum(), 12);
  EXPECT_EQ(select->getList()->getItems().size(), 14u);
  // A row below the sent ten still counts when it changes.
  untick(select, 3);
  EXPECT_EQ(select->getSelectNum(), 11);
  EXPECT_EQ(select->getCountLabel()->getString(), countText(11, 14));
  engine::ui::CheckBox* again = boxOf(select, 3);
  again->setSelected(true);
  select->CheckBoxChangeEvent(again, static_cast<int>(CheckEvent::SELECTED));
  commit(select);
  const auto sent = sentOf<msg::confirm_rb_member_list_send>(152, [&] { pressDialog("ok_btn"); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].rb_member_list_size(), 10);
  // Index 9 is the tenth member sent. Unticked and ticked again, uid 3 is back in its old place,
  // as the team follows the display order and not the order of ticking.
  EXPECT_EQ(sent[0].rb_member_list(9).uid(), 3);
  select->removeFromParent();
}

TEST_F(LBSelectMember, TooFewChosenPromptAndNoSizesDoNothing) {
  Select::Members list;
  for (int i = 1; i <= 9; ++i) *list.Add() = Member(i, i, 1, 2);
  Select* select = open(list);
  const size_t before = promptsOf(331);
  EXPECT_TRUE(sentBy([&] { commit(select); }).empty());
  EXPECT_EQ(promptsOf(331), before + 1);
  EXPECT_TRUE(dialogs().empty());
  IPublicData::m_rb_info_data.clear_rb_people();
  // Clears the time of the last prompt, so that a second prompt would not be held back for coming
  // too soon and the unchanged count really means that none was raised.
  CPromptMsg::m_lLastTime = 0;
  EXPECT_TRUE(sentBy([&] { commit(select); }).empty());
  EXPECT_EQ(promptsOf(331), before + 1);
  EXPECT_TRUE(dialogs().empty());
  select->removeFromParent();
}

// Before the content exists, refreshUI may only replace the stored members. The later list wins:
// the 14 given first are dropped, and the rows built after 0.3 s are the two of the refresh,
// strongest first.
TEST_F(LBSelectMember, ARefreshBeforeTheContentOnlyStoresTheList) {
  Select* select = Select::createWithType(LB::TYPE_SELECT);
  ASSERT_NE(select, nullptr);
  select->setMemberInfo(Fourteen());
  Select::Members two;
  *two.Add() = Member(1, 1, 1, 2);
  *two.Add() = Member(2, 2, 1, 2);
  select->refreshUI(two);
  EXPECT_EQ(select->getList(), nullptr);
  EXPECT_EQ(select->getCountLabel(), nullptr);
  frames.advance(0.3);
  ASSERT_NE(select->getList(), nullptr);
  EXPECT_EQ(rowUids(select), (std::vector<int>{2, 1}));
  EXPECT_EQ(select->getTotalNum(), 2);
  // Once the content is built, the same call rebuilds the rows and the count label at once, with
  // no frame in between.
  select->refreshUI(Fourteen());
  EXPECT_EQ(select->getList()->getItems().size(), 14u);
  EXPECT_EQ(select->getCountLabel()->getString(), countText(14, 14));
  select->removeFromParent();
}

}  // namespace
