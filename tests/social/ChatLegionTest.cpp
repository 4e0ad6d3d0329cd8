// The legion list of the chat panel: where each kind of legion message
// stands, the 30-row trim, one row per message id, the chat line's wrap, the
// support rows and their updates, the join rows, the invitation page of a
// player without a legion, and what the rows' buttons send when tapped.
#include <cmath>
#include <utility>

#include "ChatKit.h"
#include "engine/ui/Layout.h"
#include "engine/ui/LoadingBar.h"
#include "social/CChatPopMenuLayer.h"
#include "social/ChatMsgType.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;
using Rows = std::vector<std::pair<int, int>>;  // (tag, user data), top first

// Feeds hand-built legion messages to the chat panel and reads back the rows, marks and requests
// that result. The builders fill in what one kind of message needs on top of a plain line, and the
// fixture puts the player in a legion and creates the legion page before each test. Most tests
// insert messages and compare the list as pairs of id and kind; others build a single row directly
// and look at its labels, bar and buttons. The last two open the panel, move the page onto the
// screen and tap real buttons, then parse what was sent.
msg::msg_info Support(int id, int cur, int max, int uid = 7) {
  msg::msg_info m = Line(id, CHAT_MSG_SUPPORT_REQUEST, "", "Mate", uid);
  m.set_num_cur(cur);
  m.set_num_max(max);
  return m;
}

// Differs from a request in its type alone; the shared id is what ties it to the rows it changes.
msg::msg_info Update(int id, int cur, int max) {
  msg::msg_info m = Support(id, cur, max);
  m.set_type(CHAT_MSG_SUPPORT_UPDATE);
  return m;
}

// A negative result leaves the field unset, so Join(3, 6) carries no result while Join(22, 8, 0)
// sets 0 explicitly.
msg::msg_info Join(int id, int type, int result = -1) {
  msg::msg_info m = Line(id, type, "", "Rookie");
  if (result >= 0) m.set_result(result);
  return m;
}

// The inviter's uid, 4040, is unlike the legion ids used here, so a request that carries the wrong
// one of the two is noticed.
msg::msg_info Invite(int id, int legion) {
  msg::msg_info m = Line(id, CHAT_MSG_INVITE, "", "Chief", 4040);
  m.set_legion_id(legion);
  m.set_legion_name("Iron Wolves");
  return m;
}

class ChatLegion : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    // Has to follow the base SetUp, which clears the model and with it sets the legion to 0.
    IPublicData::m_nLegion = 501;
    chat = panel();
    ASSERT_NE(chat->createLayer(CHAT_LEGION_CHAT), nullptr);
  }
  // Looked up on every call instead of being kept, because the panel can swap the legion page for
  // the invitation page, and then this returns null.
  engine::ui::ListView* list() const { return chat->getViewListByTag(CHAT_LEGION_CHAT); }
  // The tag is the message id and the user data its kind, so Line(1, 2, "hi") reads back as {1,
  // 2}. Without a list the result is empty too, so an empty result alone does not prove that the
  // page exists.
  Rows rows() const {
    Rows out;
    if (engine::ui::ListView* l = list())
      for (engine::ui::Widget* item : l->getItems()) out.emplace_back(item->getTag(), userInt(item));
    return out;
  }
  engine::ui::Widget* row(int index) const { return list() != nullptr ? list()->getItem(index) : nullptr; }
  // The invitation page stands under the same tag as the legion page, so its list is told apart by
  // name; null means that no invitations are shown.
  engine::ui::ListView* invites() const {
    engine::Node* page = node(chat, CHAT_LEGION_CHAT);
    return page != nullptr ? dynamic_cast<engine::ui::ListView*>(page->getChildByName("invite_list_view")) : nullptr;
  }
  // Gives -1 for a row without a bar, which no expected percentage equals, so a missing bar fails
  // the comparison instead of passing as 0.
  static float percentOf(engine::Node* r) {
    engine::Node* bg = r->getChildByName("support_bar_bg");
    auto* bar = bg != nullptr ? dynamic_cast<engine::ui::LoadingBar*>(bg->getChildByName("support_bar")) : nullptr;
    return bar != nullptr ? bar->getPercent() : -1.f;
  }
  static std::string countOf(engine::Node* r) {
    auto* l = dynamic_cast<engine::Label*>(r->getChildByName("curr_progress"));
    return l != nullptr ? l->getString() : "?";
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatLegion, EachKindStandsBelowTheJoinApplicationsNewestFirst) {
  struct Case {
    const char* name;
    std::vector<msg::msg_info> in;
    Rows expected;
  };
  std::vector<msg::msg_info> thirtyOne, thirtyApplicationsAndOne, thirtyApplicationsAndALine;
  for (int id = 1; id <= 31; ++id) thirtyOne.push_back(Line(id, CHAT_MSG_LEGION, "x"));
  for (int id = 1; id <= 31; ++id) thirtyApplicationsAndOne.push_back(Join(id, CHAT_MSG_JOIN_APPLY));
  for (int id = 1; id <= 30; ++id) thirtyApplicationsAndALine.push_back(Join(id, CHAT_MSG_JOIN_APPLY));
  thirtyApplicationsAndALine.push_back(Line(99, CHAT_MSG_LEGION, "late"));
  const std::vector<Case> cases = {
      {"no application: each at the top",
       {Line(1, 2, "hi"), Support(2, 1, 5), Join(3, 8, 1)},
       {{3, 8}, {2, 5}, {1, 2}}},
      {"three applications listed",
       {Join(11, 6), Join(12, 6), Join(13, 6), Line(20, 2, "hi"), Support(21, 0, 5), Join(22, 8, 0), Join(14, 6)},
       {{14, 6}, {13, 6}, {12, 6}, {11, 6}, {22, 8}, {21, 5}, {20, 2}}},
      {"a repeated id keeps the newer row at its kind's place",
       {Line(5, 2, "a"), Line(6, 2, "b"), Join(7, 6), Support(5, 1, 5)},
       {{7, 6}, {5, 5}, {6, 2}}},
      {"a support update alone adds nothing", {Update(40, 4, 5)}, {}},
      {"other kinds change nothing",
       {Line(1, 1, "public"), Line(3, 3, "bugle"), Line(4, 4, "notice"), Line(9, 9, "change"), Line(11, 11, "answer"),
        Line(100, 100, "feedback")},
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The panel is shared by all cases, so its rows are cleared here; otherwise leftovers would
    // show up in the comparison and count towards the trim.
    list()->removeAllItems();
    for (const msg::msg_info& m : c.in) chat->inserLegionMsg(m, false);
    EXPECT_EQ(rows(), c.expected);
  }
  {
    SCOPED_TRACE("a 31st message drops the bottom row first");
    list()->removeAllItems();
    for (const auto& m : thirtyOne) chat->inserLegionMsg(m, false);
    ASSERT_EQ(rows().size(), 30u);
    EXPECT_EQ(rows().front().first, 31);
    EXPECT_EQ(rows().back().first, 2);
  }
  {
    SCOPED_TRACE("30 applications and one more: the oldest application goes");
    list()->removeAllItems();
    for (const auto& m : thirtyApplicationsAndOne) chat->inserLegionMsg(m, false);
    ASSERT_EQ(rows().size(), 30u);
    EXPECT_EQ(rows().front().first, 31);
    EXPECT_EQ(rows().back().first, 2);
  }
  {
    SCOPED_TRACE("30 applications and a line: past the end after the trim, the line is appended");
    list()->removeAllItems();
    for (const auto& m : thirtyApplicationsAndALine) chat->inserLegionMsg(m, false);
    ASSERT_EQ(rows().size(), 30u);
    EXPECT_EQ(rows().back(), std::make_pair(99, 2));
    EXPECT_EQ(chat->getLegionNumByType(6), 29);
  }
}

TEST_F(ChatLegion, WithoutALegionOnlyAnInvitationPasses) {
  IPublicData::m_nLegion = 0;
  // The legion page made by SetUp is still there, but the player now has no legion; these kinds
  // must neither raise a mark nor bring up the invitation page.
  for (int type : {2, 5, 6, 7, 8}) chat->inserLegionMsg(Join(type, type), false);
  EXPECT_EQ(chat->getRedRemind(), 0);
  EXPECT_EQ(invites(), nullptr);
  // One invitation is pushed and one comes from the offline list, and both must be listed.
  chat->inserLegionMsg(Invite(70, 602), false);
  chat->inserLegionMsg(Invite(71, 603), true);
  ASSERT_NE(invites(), nullptr);
  EXPECT_EQ(userInt(node(chat, CHAT_LEGION_CHAT)), 0) << "not a real legion page";
  EXPECT_EQ(chat->getViewListByTag(CHAT_LEGION_CHAT), nullptr);
  ASSERT_EQ(invites()->getItems().size(), 2u);
  EXPECT_EQ(invites()->getItem(0)->getTag(), 71) << "newest on top";
  EXPECT_TRUE(chat->getRedRemid(0));
  // With a legion an invitation changes nothing.
  IPublicData::m_nLegion = 501;
  chat->agreeLegionInvite();
  // Needed before the check on rows(), which is also empty when there is no list at all.
  ASSERT_NE(list(), nullptr);
  chat->inserLegionMsg(Invite(72, 604), false);
  EXPECT_TRUE(rows().empty());
  EXPECT_EQ(invites(), nullptr);
}

TEST_F(ChatLegion, APushedSupportRequestRaisesTheMarkAnOfflineOneDoesNotApplicationsAlways) {
  struct Case {
    msg::msg_info m;
    bool offline, mark;
  };
  const std::vector<Case> cases = {
      {Support(1, 1, 5), false, true},   {Support(2, 1, 5), true, false}, {Join(3, 6), false, true},
      {Join(4, 6), true, true},          {Line(5, 2, "hi"), false, false}, {Join(6, 8, 1), false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m.id());
    // The mark stays up once raised, so it is lowered before each case; otherwise the one from
    // request 1 would still stand for the offline request 2, which expects none.
    chat->changeRedRemind(CHAT_LEGION_CHAT, false);
    chat->inserLegionMsg(c.m, c.offline);
    EXPECT_EQ(chat->getRedRemid(0), c.mark);
  }
}

TEST_F(ChatLegion, AChatLineWrapsToWholeLinesAndNeverToNone) {
  UIConfig::Placement contents;
  ASSERT_TRUE(UIConfig::placement("chat", "chat_contents_lab", contents));
  const float room = list()->getContentSize().width - contents.offset.x;
  // A printable ASCII character is half the font size wide (30 here).
  const auto chars = static_cast<size_t>(std::ceil(room * 2.5f / 15.f));
  struct Case {
    std::string content;
    int lines;
  };
  const std::vector<Case> cases = {{std::string(chars, 'w'), 3}, {"", 1}, {"short", 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.content.size());
    engine::ui::Layout* r = chat->initLegionChat(Line(1, 2, c.content));
    ASSERT_NE(r, nullptr);
    // The row is one line step taller than its text plus a fixed 60, so a single line gives two
    // steps and 60.
    EXPECT_FLOAT_EQ(r->getContentSize().height, contents.offset.y * (c.lines + 1) + 60);
    auto* l = dynamic_cast<engine::Label*>(r->getChildByName("contents"));
    ASSERT_NE(l, nullptr);
    EXPECT_FLOAT_EQ(l->getDimensions().width, room);
    EXPECT_FLOAT_EQ(l->getDimensions().height, contents.offset.y * c.lines);
    EXPECT_EQ(dynamic_cast<engine::Label*>(r->getChildByName("name"))->getString(), "Scout:");
  }
  // A list no wider than the contents' offset: one line, no division by 0.
  list()->setContentSize(engine::Size(contents.offset.x, 100));
  // The list has lost its width by now, so this check stays after the cases, whose room was
  // measured at the full width.
  engine::ui::Layout* narrow = chat->initLegionChat(Line(2, 2, "anything at all"));
  ASSERT_NE(narrow, nullptr);
  EXPECT_FLOAT_EQ(narrow->getContentSize().height, contents.offset.y * 2 + 60);
}

TEST_F(ChatLegion, SupportRowsShowTheProgressAndAButtonWhileMoreThanOneUnitIsMissing) {
  struct Case {
    msg::msg_info m;
    bool button;
    float percent;
    const char* count;
  };
  // The button needs at least two missing units and a request from someone else: 3/5 lacks two and
  // has it, 4/5 lacks one and has not, and the player's own 1/5 has none although four are
  // missing. The bar is held between 0 and 100 while the label keeps the raw numbers: 9/5 would be
  // 180 and shows 100, -3/5 would be -60 and shows 0. A maximum of 0 gives 0 percent.
  const std::vector<Case> cases = {
      {Support(1, 3, 5), true, 60.f, "3/5"},
      {Support(2, 4, 5), false, 80.f, "4/5"},
      {Support(3, 1, 5, basekit::kUid), false, 20.f, "1/5"},
      {Support(4, 0, 0), false, 0.f, "0/0"},
      {Support(5, 9, 5), false, 100.f, "9/5"},
      {Support(6, -3, 5), true, 0.f, "-3/5"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m.id());
    engine::ui::Layout* r = chat->initLegionSupport(c.m);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->getChildByName("supprot_btn") != nullptr, c.button);
    EXPECT_FLOAT_EQ(percentOf(r), c.percent);
    EXPECT_EQ(countOf(r), c.count);
    EXPECT_NE(r->getChildByName("cutting_line"), nullptr);
  }
}

TEST_F(ChatLegion, AnUpdateStripsTheButtonOfEveryRowOfTheRequestAndNeverRestoresIt) {
  chat->inserLegionMsg(Support(8, 1, 5), false);
  // A second row of the same request, and a chat line that shares its id.
  list()->pushBackCustomItem(chat->initLegionSupport(Support(8, 1, 5)));
  list()->pushBackCustomItem(chat->initLegionChat(Line(8, 2, "same id")));
  testsupport::LogCapture log;
  msg::msg_info update = Update(8, 4, 5);
  chat->inserLegionMsg(update, false);
  ASSERT_EQ(rows().size(), 3u) << "an update adds no row";
  // Covers just the two support rows; the third is the chat line, which has no bar and is reported
  // in the log.
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(row(i)->getChildByName("supprot_btn"), nullptr) << i;
    EXPECT_FLOAT_EQ(percentOf(row(i)), 80.f);
    EXPECT_EQ(countOf(row(i)), "4/5");
  }
  EXPECT_TRUE(log.contains("CChatLayer: support update 8 meets a row without a bar"));
  // Back at 2/5 three units are missing, enough for a button on a newly built row, yet the
  // existing rows get only the new bar and count.
  update.set_num_cur(2);
  chat->inserLegionMsg(update, false);
  for (int i = 0; i < 2; ++i) {
    EXPECT_EQ(row(i)->getChildByName("supprot_btn"), nullptr) << i;
    EXPECT_FLOAT_EQ(percentOf(row(i)), 40.f);
    EXPECT_EQ(countOf(row(i)), "2/5");
  }
}

TEST_F(ChatLegion, JoinRowsShowTheirTextWithTheNameAndButtonsOnlyForAnApplication) {
  struct Case {
    msg::msg_info m;
    int text;
    bool buttons;
  };
  // For type 8 the result picks the text: 1 gives 792, 0 gives 163, and another value such as 2
  // falls back to the application's text 784, but without the buttons.
  const std::vector<Case> cases = {
      {Join(1, 6), 784, true}, {Join(2, 8, 1), 792, false}, {Join(3, 8, 0), 163, false}, {Join(4, 8, 2), 784, true}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.m.id());
    engine::ui::Layout* r = chat->initLegionJion(c.m);
    ASSERT_NE(r, nullptr);
    std::string expected;
    ASSERT_TRUE(ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(c.text), {}, "Rookie", expected));
    EXPECT_EQ(dynamic_cast<engine::Label*>(r->getChildByName("contents"))->getString(), expected);
    EXPECT_EQ(r->getChildByName("argee_btn") != nullptr, c.buttons);
    EXPECT_EQ(r->getChildByName("refuse_btn") != nullptr, c.buttons);
    EXPECT_EQ(r->getChildByName("name"), nullptr) << "no sender label";
  }
}

TEST_F(ChatLegion, TheRowsButtonsSendOnTheWireWhenTappedAndOpenNoPopUp) {
  chat->inserLegionMsg(Join(31, 6), false);
  open(chat);
  press(chat, "legion_chat_btn");
  frames.step();
  engine::Node* agree = row(0)->getChildByName("argee_btn");
  ASSERT_NE(agree, nullptr);
  // The sample frame is taller than the test screen: the page comes down
  // until its top row is on screen.
  engine::Node* page = node(chat, CHAT_LEGION_CHAT);
  page->setPositionY(page->getPositionY() - 300);
  // Stops the test if the button is still off the screen, where a missed tap would look like a
  // button that sends nothing.
  ASSERT_LT(testsupport::TouchInjector::worldCenterOf(agree).y, 700);
  const auto got = sentBy([&] {
    touch.tapNode(agree);
    frames.step();
  });
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 51);
  msg::send_msg_send answer;
  ASSERT_TRUE(answer.ParseFromString(got[0].body));
  EXPECT_EQ(answer.msg().id(), 31);
  // The answer reuses the application's id but goes out as type 8, with the player's own legion
  // from SetUp.
  EXPECT_EQ(answer.msg().type(), 8);
  EXPECT_EQ(answer.msg().result(), 1);
  EXPECT_EQ(answer.msg().legion_id(), 501);
  EXPECT_EQ(rows().size(), 1u) << "the row waits for the reply";
  for (engine::Node* child : scene->getChildren()) EXPECT_EQ(dynamic_cast<CChatPopMenuLayer*>(child), nullptr);
}

TEST_F(ChatLegion, AnInvitationsButtonsSendTheInvitingLegionAndTheInvitersUidWhenTapped) {
  // Set before the insert, since an invitation is ignored while the player has a legion.
  IPublicData::m_nLegion = 0;
  chat->inserLegionMsg(Invite(70, 602), false);
  ASSERT_NE(invites(), nullptr);
  open(chat);
  press(chat, "legion_chat_btn");
  frames.step();
  // The sample frame is taller than the test screen.
  engine::Node* page = node(chat, CHAT_LEGION_CHAT);
  page->setPositionY(page->getPositionY() - 300);
  // Taken from invites() because the fixture's row() reads the legion list, which is null while
  // the invitation page stands.
  engine::ui::Widget* row = invites()->getItem(0);
  struct Case {
    const char* name;
    int cmd;
  };
  // Both buttons belong to the same row, so the second tap relies on the first one leaving that
  // row in place.
  for (const Case& c : {Case{"invite_argee_btn", 51}, Case{"show_legion_info_btn", 79}}) {
    SCOPED_TRACE(c.name);
    engine::Node* b = row->getChildByName(c.name);
    ASSERT_NE(b, nullptr);
    ASSERT_LT(testsupport::TouchInjector::worldCenterOf(b).y, 700);
    const auto got = sentBy([&] {
      touch.tapNode(b);
      frames.step();
    });
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].cmd, c.cmd);
    if (c.cmd == 51) {
      msg::send_msg_send answer;
      ASSERT_TRUE(answer.ParseFromString(got[0].body));
      EXPECT_EQ(answer.msg().id(), 70);
      EXPECT_EQ(answer.msg().type(), 11);
      EXPECT_EQ(answer.msg().result(), 1);
      EXPECT_EQ(answer.msg().legion_id(), 602);
    } else {
      msg::get_legion_info_send ask;
      ASSERT_TRUE(ask.ParseFromString(got[0].body));
      EXPECT_EQ(ask.target_uid(), 4040) << "the inviter, not the legion";
    }
  }
  EXPECT_EQ(invites()->getItems().size(), 1u) << "the row waits for the reply";
}

}  // namespace
