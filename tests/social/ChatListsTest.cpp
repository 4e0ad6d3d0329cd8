// The public and system lists: where a message enters by the pins, the trim
// at 30 with the records it releases, the waiting notices and bugles moved
// in by the one-second update, the offline lines, the mail fill and the
// time texts.
#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <utility>

#include "ChatKit.h"
#include "data/UIConfig.h"
#include "engine/storage/UserDefault.h"
#include "session/IMsgHandler.h"
#include "social/CReadEmailConfig.h"
#include "support/LogCapture.h"

namespace {

using namespace chatkit;

class ChatLists : public ChatTest {
 protected:
  void SetUp() override {
    ChatTest::SetUp();
    chat = panel();
  }
  // A bugle or notice as the global receiver files a push: it waits in the
  // model for the panel's one-second update.
  static void waiting(const msg::msg_info& m) { IPublicData::updateMsg(m); }
  CChatLayer* chat = nullptr;
};

TEST_F(ChatLists, TheIndexOfANewMessageByThePinsAndItsKind) {
  struct Case {
    const char* pinned;
    std::vector<int> kinds;  // inserted first, each at the top
    int bugle, notice;       // the index a new one takes
  };
  const std::vector<Case> cases = {
      {"neither", {}, 0, 0},
      {"bugle only", {3}, -1, 0},
      {"notice only", {4}, 1, -1},
      {"both", {3, 4}, -1, -1},
      {"both, the other order", {4, 3}, -1, -1},
  };
  int id = 100;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pinned);
    chat->removeFromParent();
    chat = panel();
    for (int kind : c.kinds) chat->inserPublicMsg(Line(++id, kind, "x"), true);
    EXPECT_EQ(chat->getInsterIndexBy(3), c.bugle);
    EXPECT_EQ(chat->getInsterIndexBy(4), c.notice);
    EXPECT_EQ(chat->getInsterIndexBy(1), 0) << "public lines never wait";
  }
  // Pins run out: a bugle after 15 s, a notice after 60 s.
  env.clock().advance(16);
  EXPECT_EQ(chat->getInsterIndexBy(3), 1) << "below the notice, still pinned";
  EXPECT_TRUE(chat->checkMsgInShowTime(4));
  EXPECT_FALSE(chat->checkMsgInShowTime(3));
  env.clock().advance(45);
  EXPECT_EQ(chat->getInsterIndexBy(3), 0);
  EXPECT_EQ(chat->getInsterIndexBy(4), 0);
}

TEST_F(ChatLists, APinRunsOutByElapsedTimeWhenTheDeviceClockIsSetBack) {
  chat->inserPublicMsg(Line(1, 4, "notice"), true);
  chat->inserPublicMsg(Line(2, 3, "bugle"), true);
  env.clock().advance(61);
  env.clock().advanceWall(-3600);
  EXPECT_FALSE(chat->checkMsgInShowTime(4));
  EXPECT_FALSE(chat->checkMsgInShowTime(3));
  // The record keeps the wall clock's moment for what it shows.
  auto* record =
      dynamic_cast<PublicMsgRecord*>(chat->getViewListByTag(CHAT_SYSTEM_MSG)->getItem(0)->getUserObject());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->info.time, static_cast<int>(engine::Clock::wallSeconds()) + 3600 - 61);
}

TEST_F(ChatLists, TheThirtyFirstLineDropsTheBottomItemWithItsRecord) {
  const int before = PublicMsgRecord::liveCount();
  for (int id = 1; id <= 30; ++id) chat->insertMsg(Line(id, 1, "line " + std::to_string(id)));
  EXPECT_EQ(PublicMsgRecord::liveCount() - before, 30);
  chat->insertMsg(Line(31, 1, "line 31"));
  const std::vector<int> shown = ids(chat, CHAT_PUBLIC_CHAT);
  ASSERT_EQ(shown.size(), 30u);
  EXPECT_EQ(shown.front(), 31);
  EXPECT_EQ(shown.back(), 2);
  frames.step();  // the dropped item's release
  EXPECT_EQ(PublicMsgRecord::liveCount() - before, 30);
  auto* record =
      dynamic_cast<PublicMsgRecord*>(chat->getViewListByTag(CHAT_PUBLIC_CHAT)->getItem(0)->getUserObject());
  ASSERT_NE(record, nullptr);
  EXPECT_EQ(record->info.type, 1);
  EXPECT_EQ(record->info.id, 31);
  EXPECT_EQ(record->info.uid, 7);
  EXPECT_EQ(record->info.time, static_cast<int>(engine::Clock::wallSeconds()));
}

TEST_F(ChatLists, APublicLineEntersAtTheTopWhileBuglesAndNoticesArePinned) {
  chat->inserPublicMsg(Line(1, 4, "notice"), true);
  chat->inserPublicMsg(Line(2, 3, "bugle"), true);
  chat->insertMsg(Line(3, 1, "hello"));
  chat->insertMsg(Line(4, 1, "again"));
  EXPECT_EQ(ids(chat, CHAT_PUBLIC_CHAT), (std::vector<int>{4, 3}));
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{2, 1}));
  // Bugles and notices do not enter through a push.
  chat->insertMsg(Line(5, 3, "pushed bugle"));
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{2, 1}));
}

TEST_F(ChatLists, ANoticeWaitsWhileANoticeIsPinnedAndEntersAtTheFirstTickAfterSixtySeconds) {
  waiting(Line(1, 4, "first"));
  waiting(Line(2, 4, "second"));
  frames.advance(1.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), std::vector<int>{1});
  ASSERT_EQ(IPublicData::m_world_msg_notice_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_world_msg_notice_list.front().id(), 2);
  frames.advance(59.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), std::vector<int>{1}) << "60 s after the first";
  frames.advance(2.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{2, 1}));
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
}

TEST_F(ChatLists, ABugleEntersBelowAPinnedNoticeAndANoticeAboveAPinnedBugle) {
  chat->inserPublicMsg(Line(1, 4, "notice"), true);
  waiting(Line(2, 3, "bugle"));
  frames.advance(1.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{1, 2}));
  env.clock().advance(61);  // only the bugle stays pinned... for 15 s from its entry
  chat->removeFromParent();
  chat = panel();
  chat->inserPublicMsg(Line(3, 3, "bugle"), true);
  waiting(Line(4, 4, "notice"));
  frames.advance(1.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{4, 3}));
}

TEST_F(ChatLists, OfflineLinesEnterAtTheTopInTheReplysOrderWhateverIsPinned) {
  chat->inserPublicMsg(Line(9, 4, "pinned notice"), true);
  msg::offline_msg_reply reply;
  reply.mutable_reply()->set_err_no(0);
  *reply.add_msg_list() = Line(1, 1, "A");
  *reply.add_msg_list() = Line(2, 1, "B");
  *reply.add_msg_list() = Line(3, 3, "bugle");
  *reply.add_msg_list() = Line(4, 4, "notice");
  *reply.add_msg_list() = Line(5, 9, "legion change");
  for (const auto& m : reply.msg_list()) IPublicData::addMsg(m);
  chat->showOffLineMsg(reply);
  EXPECT_EQ(ids(chat, CHAT_PUBLIC_CHAT), (std::vector<int>{2, 1}));
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG), (std::vector<int>{4, 3, 9}));
  EXPECT_TRUE(IPublicData::m_world_msg_bugle_list.empty()) << "shown, it waits no more";
  EXPECT_TRUE(IPublicData::m_world_msg_notice_list.empty());
  // The item: "name:", the message's own time, the contents.
  engine::ui::Widget* item = chat->getViewListByTag(CHAT_PUBLIC_CHAT)->getItem(0);
  EXPECT_EQ(dynamic_cast<engine::Label*>(item->getChildByName("name"))->getString(), "Scout:");
  EXPECT_EQ(dynamic_cast<engine::Label*>(item->getChildByName("time"))->getString(),
            CChatLayer::formatTime(1700000002, 1));
  EXPECT_EQ(dynamic_cast<engine::Label*>(item->getChildByName("contents"))->getString(), "B");
}

TEST_F(ChatLists, TheMailFillPutsTheModelsFirstMailOnTopAndSavesTheOfflineTime) {
  auto mail = [](int id, int type) {
    msg::mail_info m;
    m.set_id(id);
    m.set_title("Mail " + std::to_string(id));
    m.set_content("text");
    m.set_type(type);
    m.set_time(1);
    return m;
  };
  IPublicData::m_mail_list = {mail(21, 1), mail(22, 2), mail(23, 1), mail(24, 7)};
  env.clock().advance(100);
  chat->showOffLineMail();
  EXPECT_EQ(ids(chat, CHAT_MAIL_LIST), (std::vector<int>{21, 23}));
  EXPECT_EQ(chat->getViewListByTag(CHAT_LEGION_NOTICE), nullptr) << "no legion, no notices";
  const int now = static_cast<int>(engine::Clock::wallSeconds());
  EXPECT_EQ(IPublicData::m_nOfflineTime, now);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time", 0), now);
  engine::ui::Widget* item = chat->getViewListByTag(CHAT_MAIL_LIST)->getItem(0);
  EXPECT_NE(item->getChildByName("title"), nullptr);
  EXPECT_NE(item->getChildByName("contents"), nullptr);
  EXPECT_EQ(userInt(item), 0);
}

// Past a list's cap the fill makes only the rows the list keeps, and shows
// what offering the model's mails one at a time gives: an id the list shows
// at that moment is passed over, one it has dropped since comes again, and a
// new mail raises its group's mark even when its row would be dropped.
TEST_F(ChatLists, AMailFillPastTheCapShowsWhatOfferingTheMailsInTurnShows) {
  IPublicData::m_nLegion = 501;
  auto mail = [](int id, int type, int time) {
    msg::mail_info m = Mail(id, type, time);
    if (id % 3 == 0) m.mutable_item()->set_gold(5);
    return m;
  };
  // Shown when the fill begins: 10 mails, a full notice list.
  std::vector<msg::mail_info> shownBefore;
  for (int id = 1; id <= 10; ++id) shownBefore.push_back(mail(id, 1, 1));
  for (int id = 11; id <= 40; ++id) shownBefore.push_back(mail(id, 2, 1));
  // The offers, in the fill's order (the model's last mail first).
  std::vector<msg::mail_info> offers = {mail(5, 1, 1), mail(12, 2, 1)};  // shown: passed over
  for (int i = 0; i < 800; ++i) {
    int id = 100 + i;
    if (i == 301) id = 101;  // still shown
    if (i == 701) id = 101;  // dropped by then
    if (i == 751) id = 3;    // shown at the start, dropped by then
    if (i == 50) id = 140;   // a notice still shown
    if (i == 790) id = 120;  // a notice dropped by then
    const int type = i % 10 == 0 || i == 790 ? 2 : 1;
    offers.push_back(mail(id, type, i == 21 || i == 30 ? 5000 : 1));  // two new ones, dropped later
  }
  struct Shown {
    std::vector<int> mails, notices;
    bool mailMark = false, noticeMark = false;
    long madeObjects = 0;
  };
  auto run = [&](bool inTurn) {
    chat->removeFromParent();
    chat = panel();
    IPublicData::m_nOfflineTime = 1000;
    for (const msg::mail_info& m : shownBefore) chat->insertMail(m);
    IPublicData::m_mail_list.assign(offers.rbegin(), offers.rend());
    const long live = engine::Ref::liveCount();
    if (inTurn) {
      for (const msg::mail_info& m : offers) {
        const std::vector<int> now = ids(chat, m.type() == 1 ? CHAT_MAIL_LIST : CHAT_LEGION_NOTICE);
        if (std::find(now.begin(), now.end(), m.id()) == now.end()) chat->insertMail(m);
      }
    } else {
      chat->showOffLineMail();
    }
    Shown out;
    out.madeObjects = engine::Ref::liveCount() - live;  // the dropped rows go at the frame's end
    out.mails = ids(chat, CHAT_MAIL_LIST);
    out.notices = ids(chat, CHAT_LEGION_NOTICE);
    out.mailMark = chat->getRedRemid(3);
    out.noticeMark = chat->getRedRemid(1);
    frames.step();
    return out;
  };
  const Shown inTurn = run(true);
  const Shown filled = run(false);
  ASSERT_EQ(inTurn.mails.size(), IPublicData::kUnboundedListCap);
  ASSERT_EQ(inTurn.notices.size(), CChatLayer::kListMax);
  EXPECT_EQ(filled.mails, inTurn.mails);
  EXPECT_EQ(filled.notices, inTurn.notices);
  EXPECT_EQ(std::count(filled.mails.begin(), filled.mails.end(), 101), 1) << "offered again once dropped";
  EXPECT_EQ(std::count(filled.mails.begin(), filled.mails.end(), 3), 1);
  EXPECT_EQ(std::count(filled.notices.begin(), filled.notices.end(), 120), 1);
  EXPECT_TRUE(inTurn.mailMark && inTurn.noticeMark);
  EXPECT_TRUE(filled.mailMark && filled.noticeMark);
  // In turn some 800 rows were made to keep 530; the fill makes those it keeps.
  EXPECT_LT(filled.madeObjects, inTurn.madeObjects * 8 / 10);
}

// Each offline reply refills the model; delivered again (a second login, a
// repeated answer), the panel still lists each kept item once, and taking
// an attachment takes its one row.
TEST_F(ChatLists, AnOfflineReplyDeliveredTwiceListsEachItemOnce) {
  std::unique_ptr<IMsgHandler> handler(IMsgHandler::createMsgHandler());
  auto deliver = [&](int cmd, const google::protobuf::MessageLite& m) {
    std::string body = m.SerializePartialAsString();
    handler->msgRecvCallbacks(cmd, body.data(), static_cast<int>(body.size()));
  };
  msg::offline_msg_reply lines;
  lines.mutable_reply()->set_err_no(0);
  *lines.add_msg_list() = Line(1, 1, "A");
  *lines.add_msg_list() = Line(2, 1, "B");
  *lines.add_msg_list() = Line(3, 3, "bugle");
  *lines.add_msg_list() = Line(4, 4, "notice");
  msg::offline_mail_reply mails;
  mails.mutable_reply()->set_err_no(0);
  for (int id : {21, 22}) {
    msg::mail_info* m = mails.add_mail_list();
    m->set_id(id);
    m->set_type(1);
    m->set_title("Mail");
    m->set_content("text");
    m->set_time(1700000000 + id);
    m->mutable_item()->set_gold(5);
  }
  msg::offline_battle_report_reply reports;
  reports.mutable_reply()->set_err_no(0);
  for (int id : {31, 32, 33}) {
    msg::battle_report_info* r = reports.add_report_list();
    r->set_id(id);
    r->set_type(id == 33 ? 1 : 0);
    r->set_time(1700000000);
    r->mutable_info()->mutable_atk_user()->set_nickname("Raider");
    r->mutable_info()->mutable_def_user()->set_nickname("Me");
  }
  struct Case {
    const char* name;
    int cmd;
    const google::protobuf::MessageLite* reply;
    std::vector<std::pair<CHAT_TYPE_TAG, size_t>> lists;  // list, rows once
  };
  const std::vector<Case> cases = {
      {"lines", 50, &lines, {{CHAT_PUBLIC_CHAT, 2}, {CHAT_SYSTEM_MSG, 2}}},
      {"mails", 53, &mails, {{CHAT_MAIL_LIST, 2}}},
      {"reports", 55, &reports, {{CHAT_DEFENSE_RECORD, 2}, {CHAT_ATTACK_RECORD, 1}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    deliver(c.cmd, *c.reply);
    std::vector<std::vector<int>> once;
    for (const auto& list : c.lists) {
      once.push_back(ids(chat, list.first));
      EXPECT_EQ(once.back().size(), list.second);
    }
    deliver(c.cmd, *c.reply);
    for (size_t i = 0; i < c.lists.size(); ++i) EXPECT_EQ(ids(chat, c.lists[i].first), once[i]);
  }
  // A bugle the list shows waits no more for the one-second update.
  frames.advance(1.0);
  EXPECT_EQ(ids(chat, CHAT_SYSTEM_MSG).size(), 2u);

  msg::recv_mail_item_reply taken;
  taken.mutable_reply()->set_err_no(0);
  taken.set_id(21);
  deliver(57, taken);
  EXPECT_EQ(ids(chat, CHAT_MAIL_LIST), std::vector<int>{22});
}

TEST(ChatTime, LocalClockTextsAtUtc) {
  // The engine fixture is not needed: TZ=UTC is set by every test binary's
  // environment; set it here for this one too.
  setenv("TZ", "UTC", 1);
  tzset();
  EXPECT_EQ(CChatLayer::formatTime(1700000000, 1), "22:13:20");
  EXPECT_EQ(CChatLayer::formatTime(1700000000, 2), "11-14 22:13");
  EXPECT_EQ(CChatLayer::formatTime(1700000000, 3), "");
  EXPECT_EQ(CChatLayer::formatTime(0, 1), "00:00:00");
}

TEST_F(ChatLists, AContentsPlacementLeavingNoRoomWrapsAsOneLineWithOneLogLine) {
  std::ifstream in(GAME_FIXTURE_DIR "/base/config/ui.xml");
  std::stringstream whole;
  whole << in.rdbuf();
  std::string text = whole.str();
  const std::string item = "<Item name=\"chat_contents_lab\" anchor=\"0,1\" offset=\"20,10\"/>";
  const size_t at = text.find(item);
  ASSERT_NE(at, std::string::npos);
  text.replace(at, item.size(), "<Item name=\"chat_contents_lab\" anchor=\"0,1\" offset=\"900,10\"/>");
  UIConfig wide;
  ASSERT_TRUE(wide.loadText(text, "ui.xml"));
  m_pUIConfig = &wide;
  testsupport::LogCapture log;
  chat->insertMsg(Line(1, 1, "a line long enough to need several lines if there were any room at all"));
  m_pUIConfig = ui.get();
  EXPECT_TRUE(log.contains("CChatLayer: contents width -330 leaves no room for a line, one line"))
      << testing::PrintToString(log.lines());
  ASSERT_EQ(ids(chat, CHAT_PUBLIC_CHAT), std::vector<int>{1});
  auto* contents = dynamic_cast<engine::Label*>(
      chat->getViewListByTag(CHAT_PUBLIC_CHAT)->getItem(0)->getChildByName("contents"));
  ASSERT_NE(contents, nullptr);
  const float oneLine = engine::Label::createWithSystemFont("x", "Microsoft YaHei", 30)->getContentSize().height;
  EXPECT_FLOAT_EQ(contents->getContentSize().height, oneLine);
}

}  // namespace
