// The chat panel fed through the global receiver and the home base over the
// real session: the offline reply's order, pushes that reach no list, rows
// that go once the player's answer was accepted, and joining a legion from
// an invitation.
#include "ChatKit.h"
#include "social/ChatMsgType.h"
#include "support/SessionTestKit.h"

namespace {

using namespace chatkit;

// Pushes serialized messages from the test server and waits until the panel shows their effect.
// Command 50 is the offline reply, 51 the answer to something the player sent and 52 a pushed
// message. Frames arrive while the session is pumped, so a test first waits on until and then
// compares the lists. That something reaches no list is shown by pushing a visible message after
// it and waiting for that one.
class ChatRouting : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    chat = panel();
  }
  // Partial serialization skips the check for required fields, so tests can fill in just what they
  // need.
  void frame(int cmd, const google::protobuf::MessageLite& m, const char* kind) {
    ASSERT_TRUE(server.push(cmd, m.SerializePartialAsString(), kind));
  }
  void pushMsg(const msg::msg_info& m) {
    msg::push_msg_send push;
    *push.mutable_msg() = m;
    frame(52, push, "PUSH");
  }
  bool until(const std::function<bool()>& done) { return testsupport::pumpUntil(done); }
  // Null when the page is missing or holds no invitation list; the joining test uses that to see
  // that the page was replaced.
  engine::ui::ListView* invites() const {
    engine::Node* page = node(chat, CHAT_LEGION_CHAT);
    return page != nullptr ? dynamic_cast<engine::ui::ListView*>(page->getChildByName("invite_list_view")) : nullptr;
  }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatRouting, TheOfflineReplyKeepsItsOrderAndPushedBuglesNoticesAndLegionChangesReachNoList) {
  IPublicData::m_nLegion = 501;
  msg::offline_msg_reply offline;
  offline.mutable_reply()->set_err_no(0);
  *offline.add_msg_list() = Line(1, CHAT_MSG_PUBLIC, "A");
  *offline.add_msg_list() = Line(2, CHAT_MSG_BUGLE, "horn");
  *offline.add_msg_list() = Line(3, CHAT_MSG_PUBLIC, "B");
  *offline.add_msg_list() = Line(4, CHAT_MSG_LEGION, "mates");
  *offline.add_msg_list() = Line(5, CHAT_MSG_JOIN_APPLY, "");
  // One frame carries all five lines: 1 and 3 go to the public list, 2 to the system list, 4 and 5
  // to the legion list.
  frame(50, offline, "REP");
  ASSERT_TRUE(until([&] { return ids(chat, CHAT_PUBLIC_CHAT).size() == 2; }));
  EXPECT_EQ(ids(chat, CHAT_PUBLIC_CHAT), (std::vector<int>{3, 1})) << "B above A";
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), std::vector<int>{2});
  EXPECT_EQ(ids(chat, CHAT_LEGION_CHAT), (std::vector<int>{5, 4}));
  EXPECT_TRUE(chat->getRedRemid(0)) << "an application marks even offline";

  pushMsg(Line(6, CHAT_MSG_BUGLE, "pushed horn"));
  pushMsg(Line(7, CHAT_MSG_NOTICE, "pushed notice"));
  msg::msg_info change = Line(8, CHAT_MSG_LEGION_CHANGE, "");
  change.set_legion_id(777);
  pushMsg(change);
  // Sent last on the same connection: once this line shows, the bugle, the notice and the legion
  // change before it have been handled, so their absence means something.
  pushMsg(Line(9, CHAT_MSG_LEGION, "marker"));
  ASSERT_TRUE(until([&] { return ids(chat, CHAT_LEGION_CHAT).size() == 3; }));
  EXPECT_EQ(ids(chat, CHAT_LEGION_CHAT), (std::vector<int>{5, 9, 4}));
  EXPECT_EQ(ids(chat, CHAT_PUBLIC_CHAT), (std::vector<int>{3, 1}));
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), std::vector<int>{2}) << "pushed ones wait for the notice bar";
  EXPECT_EQ(IPublicData::m_nLegion, 501);
}

TEST_F(ChatRouting, AcceptedAnswersTakeTheApplicationAndTheRefusedInvitationAway) {
  IPublicData::m_nLegion = 501;
  ASSERT_NE(makeBase(), nullptr);
  pushMsg(Line(31, CHAT_MSG_JOIN_APPLY, ""));
  pushMsg(Line(32, CHAT_MSG_LEGION, "hi"));
  ASSERT_TRUE(until([&] { return ids(chat, CHAT_LEGION_CHAT).size() == 2; }));
  msg::send_msg_reply answered;
  answered.mutable_reply()->set_err_no(0);
  answered.set_id(31);
  frame(51, answered, "REP");
  ASSERT_TRUE(until([&] { return ids(chat, CHAT_LEGION_CHAT).size() == 1; }));
  EXPECT_EQ(ids(chat, CHAT_LEGION_CHAT), std::vector<int>{32});

  // Without a legion: invitations, one refused, one accepted.
  chat->removeFromParent();
  IPublicData::m_nLegion = 0;
  chat = panel();
  msg::msg_info first = Line(70, CHAT_MSG_INVITE, "", "Chief", 4040);
  first.set_legion_id(602);
  // Both invitations come from the same player, so only the message id can tell which row the
  // refusal removes.
  msg::msg_info second = Line(71, CHAT_MSG_INVITE, "", "Chief", 4040);
  second.set_legion_id(603);
  pushMsg(first);
  pushMsg(second);
  ASSERT_TRUE(until([&] { return invites() != nullptr && invites()->getItems().size() == 2; }));
  msg::send_msg_reply refused;
  refused.mutable_reply()->set_err_no(0);
  refused.set_id(70);
  refused.set_result(0);
  frame(51, refused, "REP");
  ASSERT_TRUE(until([&] { return invites()->getItems().size() == 1; }));
  EXPECT_EQ(invites()->getItem(0)->getTag(), 71);
  msg::send_msg_reply accepted = refused;
  accepted.set_id(71);
  // Result 1 accepts where 0 refused; the copy keeps the error number 0, which marks the answer as
  // successful.
  accepted.set_result(1);
  frame(51, accepted, "REP");
  msg::msg_info joined = Line(72, CHAT_MSG_JOIN_RESULT, "", "Chief", 4040);
  joined.set_result(1);
  joined.set_legion_id(603);
  pushMsg(joined);
  // Waits for the legion id itself, as the page is swapped only once the player belongs to 603.
  ASSERT_TRUE(until([&] { return IPublicData::m_nLegion == 603; }));
  EXPECT_EQ(invites(), nullptr) << "the legion list took the invitation page's place";
  EXPECT_NE(chat->getViewListByTag(CHAT_LEGION_CHAT), nullptr);
  EXPECT_EQ(userInt(node(chat, CHAT_LEGION_CHAT)), 1);
}

TEST_F(ChatRouting, ALoginEmptiesEveryListButTheSystemList) {
  IPublicData::m_nLegion = 501;
  chat->inserPublicMsg(Line(1, CHAT_MSG_PUBLIC, "a"), true);
  chat->inserPublicMsg(Line(2, CHAT_MSG_NOTICE, "n"), true);
  chat->inserLegionMsg(Line(3, CHAT_MSG_LEGION, "l"), false);
  msg::mail_info mail;
  mail.set_id(4);
  // The two mail types fill two different lists, the legion notices and the mail list.
  mail.set_type(1);
  mail.set_title("t");
  mail.set_content("c");
  mail.set_time(1);
  chat->insertMail(mail);
  mail.set_type(2);
  chat->insertMail(mail);
  msg::battle_report_info r;
  r.set_id(5);
  r.set_type(0);
  chat->insertBattleRecord(r);
  r.set_type(1);
  chat->insertBattleRecord(r);
  // Each list must hold its one row beforehand, or finding it empty afterwards would prove
  // nothing.
  for (CHAT_TYPE_TAG t : {CHAT_PUBLIC_CHAT, CHAT_SYSTEM_MSG, CHAT_LEGION_CHAT, CHAT_LEGION_NOTICE, CHAT_DEFENSE_RECORD,
                          CHAT_ATTACK_RECORD, CHAT_MAIL_LIST})
    ASSERT_EQ(ids(chat, t).size(), 1u) << t;
  // Called directly, without a login over the session.
  chat->clearListViewItems();
  for (CHAT_TYPE_TAG t : {CHAT_PUBLIC_CHAT, CHAT_LEGION_CHAT, CHAT_LEGION_NOTICE, CHAT_DEFENSE_RECORD,
                          CHAT_ATTACK_RECORD, CHAT_MAIL_LIST})
    EXPECT_TRUE(ids(chat, t).empty()) << t;
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), std::vector<int>{2});
}

}  // namespace
