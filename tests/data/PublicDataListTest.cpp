// Player model: chat message, mail and battle report lists.

#include <gtest/gtest.h>

#include <vector>

#include "data/IPublicData.h"
#include "support/LogCapture.h"

namespace {

// Exercises the chat, mail and battle report lists that IPublicData keeps as static members,
// comparing ids, kinds, order and size after each operation. Because the lists outlive a test, the
// fixture empties all eight before and after it; a leftover entry would shift the sizes and
// positions the next test expects. Data goes in through addMsg, updateMsg, addMail and addReport,
// which pick the list, the position and what to trim. It is then read from the lists directly or
// through the lookups by id.
class PublicDataLists : public ::testing::Test {
 protected:
  void SetUp() override { clearAll(); }
  void TearDown() override { clearAll(); }

  static void clearAll() {
    IPublicData::m_world_msg_common_list.clear();
    IPublicData::m_world_msg_bugle_list.clear();
    IPublicData::m_world_msg_notice_list.clear();
    IPublicData::m_legion_msg_list.clear();
    IPublicData::m_mail_list.clear();
    IPublicData::m_legion_notice_list.clear();
    IPublicData::m_defend_report_list.clear();
    IPublicData::m_attacek_report_list.clear();
  }

  // The kind decides where addMsg puts the message: in these tests 1 goes to the common list, 3 to
  // the bugles, 4 to the notices, and 2, 5, 6 and 8 to the legion list. An empty content leaves
  // the field unset.
  static msg::msg_info message(int id, int kind, const std::string& content = "") {
    msg::msg_info m;
    m.set_id(id);
    m.set_type(kind);
    m.set_time(1000 + id);
    if (!content.empty()) m.set_content(content);
    return m;
  }

  // Type 0 is kept in the defend list and type 1 in the attack list. Revenge starts at 1 so that
  // clearing it to 0 shows. With attacker 0 the nested user is never created, and its uid then
  // reads as the default 0.
  static msg::battle_report_info report(int id, int type, int attacker = 0, int revenge = 1) {
    msg::battle_report_info r;
    r.set_id(id);
    r.set_type(type);
    r.set_time(5000 + id);
    r.set_revenge(revenge);
    if (attacker != 0) r.mutable_info()->mutable_atk_user()->set_uid(attacker);
    return r;
  }

  // A template because messages, mails and reports are different element types; all it needs is an
  // id() on the element.
  template <typename List>
  static std::vector<int> ids(const List& list) {
    std::vector<int> out;
    for (const auto& element : list) out.push_back(element.id());
    return out;
  }
  static std::vector<int> kinds(const std::deque<msg::msg_info>& list) {
    std::vector<int> out;
    for (const auto& element : list) out.push_back(element.type());
    return out;
  }
};

// Each list with its bound: adding one more than the bound keeps the newest
// `bound`, in the list's own order.
TEST_F(PublicDataLists, BoundedListsKeepTheNewest) {
  // New common messages go to the front, so the 31st pushes out id 1 at the back and leaves 31
  // down to 2.
  for (int id = 1; id <= 31; ++id) IPublicData::addMsg(message(id, 1));
  ASSERT_EQ(IPublicData::m_world_msg_common_list.size(), 30u);
  EXPECT_EQ(IPublicData::m_world_msg_common_list.front().id(), 31);
  EXPECT_EQ(IPublicData::m_world_msg_common_list.back().id(), 2);

  // The legion list holds one more than the common list: 32 additions leave 31, again losing only
  // id 1.
  for (int id = 1; id <= 32; ++id) IPublicData::addMsg(message(id, 6));
  ASSERT_EQ(IPublicData::m_legion_msg_list.size(), 31u);
  EXPECT_EQ(IPublicData::m_legion_msg_list.front().id(), 32);
  EXPECT_EQ(IPublicData::m_legion_msg_list.back().id(), 2);

  // Each report type has its own bound of 16, so filling the defend list here takes no room from
  // the attack list filled next.
  for (int id = 1; id <= 17; ++id) IPublicData::addReport(report(id, 0));
  ASSERT_EQ(IPublicData::m_defend_report_list.size(), 16u);
  EXPECT_EQ(IPublicData::m_defend_report_list.front().id(), 17);
  EXPECT_EQ(IPublicData::m_defend_report_list.back().id(), 2);

  for (int id = 1; id <= 17; ++id) IPublicData::addReport(report(id, 1));
  ASSERT_EQ(IPublicData::m_attacek_report_list.size(), 16u);
  EXPECT_EQ(IPublicData::m_attacek_report_list.back().id(), 2);
}

TEST_F(PublicDataLists, ListsWithoutABoundAreCappedDroppingTheOldest) {
  const int cap = static_cast<int>(IPublicData::kUnboundedListCap);
  // Three more than the cap, so exactly ids 1 to 3 must go from each list and 4 to cap + 3 remain,
  // whatever the cap is.
  for (int id = 1; id <= cap + 3; ++id) {
    IPublicData::addMsg(message(id, 3));
    IPublicData::addMsg(message(id, 4));
    msg::mail_info mail;
    mail.set_id(id);
    mail.set_title("t");
    mail.set_content("c");
    mail.set_type(1);
    mail.set_time(id);
    IPublicData::addMail(mail);
  }
  // Bugle and notice lists are first added first: the oldest sit at the front.
  ASSERT_EQ(IPublicData::m_world_msg_bugle_list.size(), IPublicData::kUnboundedListCap);
  EXPECT_EQ(IPublicData::m_world_msg_bugle_list.front().id(), 4);
  EXPECT_EQ(IPublicData::m_world_msg_bugle_list.back().id(), cap + 3);
  ASSERT_EQ(IPublicData::m_world_msg_notice_list.size(), IPublicData::kUnboundedListCap);
  EXPECT_EQ(IPublicData::m_world_msg_notice_list.front().id(), 4);
  // Mails are last added first: the oldest sit at the back.
  ASSERT_EQ(IPublicData::m_mail_list.size(), IPublicData::kUnboundedListCap);
  EXPECT_EQ(IPublicData::m_mail_list.front().id(), cap + 3);
  EXPECT_EQ(IPublicData::m_mail_list.back().id(), 4);
}

TEST_F(PublicDataLists, LegionMessagesAreGroupedByKind) {
  // The kinds arrive in the reverse of their display order, so the result 6, 5, 2 can only come
  // from the grouping, not from the order of arrival.
  IPublicData::addMsg(message(1, 2));
  IPublicData::addMsg(message(2, 6));
  IPublicData::addMsg(message(3, 5));
  EXPECT_EQ(kinds(IPublicData::m_legion_msg_list), (std::vector<int>{6, 5, 2}));

  // Traced from 6, 5, 2: kind 8 enters at index 2, ahead of the older kind 2; kind 6 enters at 0;
  // kind 5 then enters at 2, behind both 6s but ahead of the older 5. Within a group the newest
  // comes first, hence ids 5, 2, 6, 3, 4, 1.
  IPublicData::addMsg(message(4, 8));  // after the applications and requests
  IPublicData::addMsg(message(5, 6));  // at the front
  IPublicData::addMsg(message(6, 5));  // after both applications
  EXPECT_EQ(kinds(IPublicData::m_legion_msg_list), (std::vector<int>{6, 6, 5, 5, 8, 2}));
  EXPECT_EQ(ids(IPublicData::m_legion_msg_list), (std::vector<int>{5, 2, 6, 3, 4, 1}));
  EXPECT_EQ(IPublicData::getLegionChatNumByType(6), 2);
  EXPECT_EQ(IPublicData::getLegionChatNumByType(2), 1);
}

TEST_F(PublicDataLists, InsertIndexTable) {
  IPublicData::addMsg(message(1, 6));
  IPublicData::addMsg(message(2, 6));
  IPublicData::addMsg(message(3, 5));
  // With two 6s and one 5 held, 5 goes after the two 6s at index 2, and 2 and 8 go after all three
  // at index 3. Kinds 6, 7 and 10 go to the front. An index of -1 means the kind has no place in
  // the legion list.
  const struct {
    int kind;
    int index;
  } cases[] = {{6, 0}, {7, 0}, {10, 0}, {5, 2}, {2, 3}, {8, 3},
               {1, -1}, {3, -1}, {4, -1}, {9, -1}, {11, -1}, {100, -1}, {0, -1}};
  for (const auto& c : cases) EXPECT_EQ(IPublicData::getInsertIndex(c.kind), c.index) << c.kind;
}

TEST_F(PublicDataLists, KindsNotKeptAreStoredNowhereAndCostNothing) {
  // The list is filled to its bound first, so that a trim made before the kind is checked would be
  // noticed: id 1 would vanish from the back although nothing was stored.
  for (int id = 1; id <= 31; ++id) IPublicData::addMsg(message(id, 2));
  for (int kind : {9, 11, 100, 0, -3, 12}) IPublicData::addMsg(message(900 + kind, kind));
  EXPECT_EQ(IPublicData::m_legion_msg_list.size(), 31u);
  EXPECT_EQ(IPublicData::m_legion_msg_list.back().id(), 1);
  EXPECT_TRUE(IPublicData::m_world_msg_common_list.empty());
  EXPECT_TRUE(IPublicData::m_world_msg_bugle_list.empty());
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
}

TEST_F(PublicDataLists, LegionListFullOfOneKindStillTakesAMessageAtTheEnd) {
  // The insert position is taken after the trim, so it never points past the
  // end of the list.
  for (int id = 1; id <= 31; ++id) IPublicData::addMsg(message(id, 6));
  // The trim drops id 1 and leaves 30 entries, all of kind 6, so the insert index is 30, the end.
  // Counted before the trim it would be 31, one past the end. Id 100 lands at index 30 and id 2
  // moves up to 29.
  IPublicData::addMsg(message(100, 2));
  ASSERT_EQ(IPublicData::m_legion_msg_list.size(), 31u);
  EXPECT_EQ(IPublicData::m_legion_msg_list.back().id(), 100);
  EXPECT_EQ(IPublicData::m_legion_msg_list[29].id(), 2);
}

TEST_F(PublicDataLists, UpdateMsgReplacesInPlaceOrAdds) {
  IPublicData::addMsg(message(1, 1, "a"));
  IPublicData::addMsg(message(2, 1, "b"));
  IPublicData::addMsg(message(3, 1, "c"));
  // A held id is overwritten where it stands, so id 2 stays at index 1 and keeps its place in the
  // chat. An id that is not held, like 4 below, is added as a new message at the front.
  IPublicData::updateMsg(message(2, 1, "B"));
  EXPECT_EQ(ids(IPublicData::m_world_msg_common_list), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(IPublicData::m_world_msg_common_list[1].content(), "B");
  IPublicData::updateMsg(message(4, 1, "d"));
  EXPECT_EQ(ids(IPublicData::m_world_msg_common_list), (std::vector<int>{4, 3, 2, 1}));

  IPublicData::addMsg(message(7, 3, "bugle"));
  IPublicData::updateMsg(message(7, 3, "bugle2"));
  ASSERT_EQ(IPublicData::m_world_msg_bugle_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_world_msg_bugle_list[0].content(), "bugle2");
}

TEST_F(PublicDataLists, UpdateMsgUpdatesSupportProgressOnly) {
  msg::msg_info request = message(10, 5, "send tanks");
  request.set_num_cur(1);
  request.set_num_max(5);
  IPublicData::addMsg(request);
  // Same id as the held request but kind 7: only the two counters are taken over, 1 of 5 becoming
  // 4 of 6. Copying the whole message would turn the request into kind 7 and lose its text.
  msg::msg_info progress = message(10, 7, "ignored");
  progress.set_num_cur(4);
  progress.set_num_max(6);
  IPublicData::updateMsg(progress);
  ASSERT_EQ(IPublicData::m_legion_msg_list.size(), 1u);
  const msg::msg_info& held = IPublicData::m_legion_msg_list[0];
  EXPECT_EQ(held.type(), 5);
  EXPECT_EQ(held.content(), "send tanks");
  EXPECT_EQ(held.num_cur(), 4);
  EXPECT_EQ(held.num_max(), 6);

  IPublicData::updateMsg(message(11, 7));  // not held: stored as new, at the front
  EXPECT_EQ(ids(IPublicData::m_legion_msg_list), (std::vector<int>{11, 10}));
}

TEST_F(PublicDataLists, GetMsgByIdSearchesTheChosenListThenTheBugles) {
  IPublicData::addMsg(message(1, 1, "public"));
  IPublicData::addMsg(message(2, 2, "legion"));
  IPublicData::addMsg(message(3, 3, "bugle"));
  // Shares id 1 with a common message. The bugles are searched last and their match replaces the
  // earlier one, so the lookup returns this text.
  IPublicData::addMsg(message(1, 3, "bugle with a public id"));
  EXPECT_EQ(IPublicData::getMsgById(true, 1).content(), "bugle with a public id");
  EXPECT_EQ(IPublicData::getMsgById(false, 2).content(), "legion");
  // True chooses the common list and false the legion list. Id 2 is held only in the legion list,
  // so this lookup gives an empty message, while bugle 3 below is found even with false.
  EXPECT_EQ(IPublicData::getMsgById(true, 2).content(), "");
  EXPECT_EQ(IPublicData::getMsgById(false, 3).content(), "bugle");
  EXPECT_FALSE(IPublicData::getMsgById(true, 99).has_id());
}

TEST_F(PublicDataLists, DelMsgInfoByTypeRemovesBuglesAndNoticesOnly) {
  IPublicData::addMsg(message(1, 3));
  IPublicData::addMsg(message(1, 3));
  IPublicData::addMsg(message(1, 4));
  IPublicData::addMsg(message(1, 1));
  // Two bugles share id 1, and one call removes only one of them.
  IPublicData::delMsgInfoByType(3, 1);
  EXPECT_EQ(IPublicData::m_world_msg_bugle_list.size(), 1u);
  IPublicData::delMsgInfoByType(4, 1);
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
  IPublicData::delMsgInfoByType(1, 1);
  EXPECT_EQ(IPublicData::m_world_msg_common_list.size(), 1u);
}

TEST_F(PublicDataLists, MailsGoToTheFront) {
  for (int id : {1, 2, 3, 2}) {
    msg::mail_info mail;
    mail.set_id(id);
    mail.set_title("title" + std::to_string(id));
    mail.set_content("");
    mail.set_type(1);
    // Adding the current list size tells the two mails with id 2 apart: the first gets time 21,
    // the second 23.
    mail.set_time(id * 10 + static_cast<int>(IPublicData::m_mail_list.size()));
    IPublicData::addMail(mail);
  }
  EXPECT_EQ(ids(IPublicData::m_mail_list), (std::vector<int>{2, 3, 2, 1}));
  // The last match in list order wins: the older mail with id 2.
  EXPECT_EQ(IPublicData::getMailInfoBy(2).time(), 21);
  EXPECT_FALSE(IPublicData::getMailInfoBy(9).has_id());
  // Deletion takes the first match from the front, the newer mail, whereas getMailInfoBy returns
  // the older one. With duplicate ids the two calls therefore refer to different mails.
  IPublicData::delMail(2);
  EXPECT_EQ(ids(IPublicData::m_mail_list), (std::vector<int>{3, 2, 1}));
}

TEST_F(PublicDataLists, ReportsGoByTypeAndLogTheirTime) {
  testsupport::LogCapture log;
  IPublicData::addReport(report(1, 0));
  IPublicData::addReport(report(2, 1));
  // Type 2 belongs to neither list, yet its time 5003 is still logged; only the storing depends on
  // the type.
  IPublicData::addReport(report(3, 2));
  EXPECT_TRUE(log.contains("5001"));
  EXPECT_TRUE(log.contains("5003"));
  EXPECT_EQ(ids(IPublicData::m_defend_report_list), (std::vector<int>{1}));
  EXPECT_EQ(ids(IPublicData::m_attacek_report_list), (std::vector<int>{2}));

  EXPECT_EQ(IPublicData::getBattleReportInfo(1, 0).id(), 1);
  EXPECT_EQ(IPublicData::getBattleReportInfo(2, 1).id(), 2);
  // The type chooses the list to search, so id 1, held as a defend report, is not found among the
  // attack reports.
  EXPECT_FALSE(IPublicData::getBattleReportInfo(1, 1).has_id());
  EXPECT_FALSE(IPublicData::getBattleReportInfo(1, 2).has_id());
  EXPECT_FALSE(IPublicData::getBattleReportInfo(3, 2).has_id());
}

TEST_F(PublicDataLists, RevengeClearsEveryReportOfThatAttacker) {
  IPublicData::addReport(report(1, 0, 77));
  IPublicData::addReport(report(2, 0, 88));
  IPublicData::addReport(report(3, 0, 77));
  IPublicData::addReport(report(4, 0, 0));
  IPublicData::addReport(report(5, 0, 0));
  // The argument is a report id, not an attacker: report 1 leads to uid 77, and reports 1 and 3
  // both drop to 0 while 88 and the reports without an attacker stay at 1.
  IPublicData::setBattleRevengeFlag(1);
  for (const auto& r : IPublicData::m_defend_report_list) {
    EXPECT_EQ(r.revenge(), r.info().atk_user().uid() == 77 ? 0 : 1) << r.id();
  }
  // An attacker uid of 0 changes nothing, not even the reports without one.
  IPublicData::setBattleRevengeFlag(4);
  EXPECT_EQ(IPublicData::getBattleReportInfo(5, 0).revenge(), 1);
  EXPECT_EQ(IPublicData::getBattleReportInfo(2, 0).revenge(), 1);
  // A report id that is not held changes nothing.
  IPublicData::setBattleRevengeFlag(99);
  EXPECT_EQ(IPublicData::getBattleReportInfo(2, 0).revenge(), 1);
}

TEST_F(PublicDataLists, DropSessionEmptiesEveryList) {
  IPublicData::addMsg(message(1, 1));
  IPublicData::addMsg(message(2, 3));
  IPublicData::addMsg(message(3, 4));
  IPublicData::addMsg(message(4, 2));
  msg::mail_info mail;
  mail.set_id(1);
  mail.set_title("");
  mail.set_content("");
  mail.set_type(1);
  mail.set_time(1);
  IPublicData::addMail(mail);
  // Pushed directly so that all eight lists hold an entry before the session is dropped; an empty
  // one would pass without proving anything.
  IPublicData::m_legion_notice_list.push_back(mail);
  IPublicData::addReport(report(1, 0));
  IPublicData::addReport(report(2, 1));
  IPublicData::dropSession(false);
  EXPECT_TRUE(IPublicData::m_world_msg_common_list.empty());
  EXPECT_TRUE(IPublicData::m_world_msg_bugle_list.empty());
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
  EXPECT_TRUE(IPublicData::m_legion_msg_list.empty());
  EXPECT_TRUE(IPublicData::m_mail_list.empty());
  EXPECT_TRUE(IPublicData::m_legion_notice_list.empty());
  EXPECT_TRUE(IPublicData::m_defend_report_list.empty());
  EXPECT_TRUE(IPublicData::m_attacek_report_list.empty());
}

}  // namespace
