// The global receiver: each body goes in through the session's inbox
// (AddMsg), one frame is stepped, and the player model, the neighbouring
// screens and the requests the server got show what it did.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "battlescreens/CArenaPreLayer.h"
#include "arena/JJCRankLayer.h"
#include "base/CBaseLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "engine/ui/Layout.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "receiver/SessionSeam.h"
#include "session/IMsgHandler.h"
#include "social/CChatLayer.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "support/LogCapture.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"

using engine::ui::Helper;
using receivertest::kSession;
using receivertest::kUid;
using receivertest::parsed;

namespace {

// The chat panel as the receiver reaches it: records what it was told.
class ChatDouble : public CChatLayer {
 public:
  // The result of init() is checked with EXPECT because gtest's ASSERT macros return void and
  // would not compile in a function that returns a pointer. After autorelease() the caller holds a
  // pointer it does not own and must not delete.
  static ChatDouble* create() {
    auto* chat = new ChatDouble();
    EXPECT_TRUE(chat->init());
    chat->autorelease();
    return chat;
  }
  // The overrides below only write down their name, plus the id where one is at hand, and do not
  // call the base class, so none of the real panel's drawing runs.
  void revenReply() override { calls.push_back("revenReply"); }
  void showOffLineMsg(const msg::offline_msg_reply&) override { calls.push_back("showOffLineMsg"); }
  void insertMsg(const msg::msg_info& m) override {
    calls.push_back("insertMsg " + std::to_string(m.id()));
  }
  void showOffLineMail() override { calls.push_back("showOffLineMail"); }
  void insertMail(const msg::mail_info& m) override {
    calls.push_back("insertMail " + std::to_string(m.id()));
  }
  void showOffLineBattleReport() override { calls.push_back("showOffLineBattleReport"); }
  void insertBattleRecord(const msg::battle_report_info& r) override {
    calls.push_back("insertBattleRecord " + std::to_string(r.id()));
  }
  void getMailItemReply(int id) override {
    calls.push_back("getMailItemReply " + std::to_string(id));
  }
  // Calls in the order they came. The cases compare the whole vector, so an extra, missing or
  // reordered call fails as well as a wrong id.
  std::vector<std::string> calls;
};

// The cases use err_no 0 for an accepted reply and a positive number, such as 1, 7 or 1200, for a
// refused one.
msg::msg_reply Ok() {
  msg::msg_reply r;
  r.set_err_no(0);
  return r;
}

// In the cases type 0 ends up in the defence list and type 1 in the attack list; time is what gets
// weighed against m_nOfflineTime.
msg::battle_report_info Report(int id, int type, int time) {
  msg::battle_report_info r;
  r.set_id(id);
  r.set_type(type);
  r.set_time(time);
  return r;
}

// Rank and level vary so that a case can tell whether they were taken over. The fixed res_plus of
// 3 is a mark the cases read back to see that the reward itself reached the screen.
msg::end_attack_reward RankAndLevel(int rank, int lv) {
  msg::end_attack_reward reward;
  reward.mutable_resource()->set_rank(rank);
  reward.mutable_resource()->set_lv(lv);
  reward.set_res_plus(3);
  return reward;
}

// The helpers are public because the table's lambdas reach them through a MsgHandler&; protected
// members could not be used that way from the derived class TEST_F makes.
class MsgHandler : public receivertest::SessionSeam {
 public:
  void SetUp() override {
    SessionSeam::SetUp();
    handler.reset(IMsgHandler::createMsgHandler());
    // The panel is built from the sample set's placements.
    RESOLUTION = 1;
    // A failed ASSERT here leaves SetUp at once, and gtest then skips the test body but still runs
    // TearDown, so TearDown must cope with a fixture that is only half set up.
    ASSERT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
    // The global points at a member of this fixture, so it is good only as long as the fixture
    // lives; each test's SetUp points it at its own copy.
    m_pUIConfig = &ui;
    chat = ChatDouble::create();
    // Known starting values the cases measure against: a report must be later than 1000 to count
    // as an attack, and rank 3 and level 10 are what a reply must replace or leave alone.
    IPublicData::m_nOfflineTime = 1000;
    IPublicData::b_BeAttacked = false;
    IPublicData::m_nRank = 3;
    IPublicData::m_nLv = 10;
  }
  void TearDown() override {
    // Undoes SetUp in reverse: the receiver goes while the session it listens to still stands, and
    // the base class clears up last.
    handler.reset();
    RESOLUTION = 0;
    IPublicData::b_BeAttacked = false;
    SessionSeam::TearDown();
  }

  void deliver(int cmd, const std::string& body) {
    // One byte more than the body, zeroed, so that even an empty body gets a real allocation and
    // the data is followed by a zero. The buffer goes to the inbox with AddMsg and is not freed
    // here.
    void* data = std::calloc(body.size() + 1, 1);
    std::memcpy(data, body.data(), body.size());
    ComService::ShareComService()->AddMsg(cmd, data, static_cast<int>(body.size()));
    frames.step();
  }
  // Partial serialization lets a case send a message that lacks required fields, as the kick
  // without a uid does. Raw bytes must be passed as a std::string to pick the overload above; a
  // bare literal would match this template and fail to compile.
  template <typename Message>
  void deliver(int cmd, const Message& m) {
    deliver(cmd, m.SerializePartialAsString());
  }
  // Commands of the requests the server got (heartbeats left out) after
  // the delivery, with a marker request to be sure they all arrived.
  std::vector<int> sentCmds(const std::function<void()>& act) {
    // The commands stay in the order of sending, so comparing with {81} demands exactly one
    // request, not merely that 81 is among them.
    std::vector<int> out;
    for (const auto& f : sentBy(act)) out.push_back(f.cmd);
    return out;
  }

  void advance(double seconds) { frames.advance(seconds); }

  std::unique_ptr<IMsgHandler> handler;
  UIConfig ui;
  ChatDouble* chat = nullptr;
};

// One row of the table: the name labels its failures, and run gets the fixture because the lambdas
// capture nothing.
struct Case {
  const char* name;
  std::function<void(MsgHandler&)> run;
};

// All rows share one fixture and run in the order written, so global state flows from one to the
// next. A row that depends on a list or counter must set it first. A failed ASSERT inside a row
// returns from its lambda only, and the loop goes on with the next row.
TEST_F(MsgHandler, CommandsTable) {
  const std::vector<Case> cases = {
      {"41 accepted revenge",
       [](MsgHandler& t) {
         msg::start_attack_enemy_reply r;
         *r.mutable_reply() = Ok();
         t.deliver(41, r);
         EXPECT_EQ(t.chat->calls, std::vector<std::string>{"revenReply"});
       }},
      {"50 offline chat",
       [](MsgHandler& t) {
         // Three leftovers go in first, so that the final size of 2 shows the reply replaced the
         // list; appending would give 5.
         IPublicData::m_world_msg_common_list.resize(3);
         msg::offline_msg_reply r;
         *r.mutable_reply() = Ok();
         for (int i = 1; i <= 2; ++i) {
           auto* m = r.add_msg_list();
           m->set_id(i);
           m->set_type(1);
           m->set_time(i);
         }
         t.deliver(50, r);
         EXPECT_EQ(IPublicData::m_world_msg_common_list.size(), 2u);
         EXPECT_EQ(t.chat->calls, std::vector<std::string>{"showOffLineMsg"});
       }},
      {"52 push of type 9 ignored, others stored",
       [](MsgHandler& t) {
         // The row before left two messages in this list.
         IPublicData::m_world_msg_common_list.clear();
         msg::push_msg_send p;
         p.mutable_msg()->set_id(70);
         p.mutable_msg()->set_type(9);
         p.mutable_msg()->set_time(1);
         t.deliver(52, p);
         EXPECT_TRUE(IPublicData::m_world_msg_common_list.empty());
         EXPECT_TRUE(t.chat->calls.empty());
         // The same message again with only its type changed, so the type alone explains why the
         // first was ignored and this one is stored and shown.
         p.mutable_msg()->set_type(1);
         t.deliver(52, p);
         EXPECT_EQ(IPublicData::m_world_msg_common_list.size(), 1u);
         EXPECT_EQ(t.chat->calls, std::vector<std::string>{"insertMsg 70"});
       }},
      {"53 offline mail, 54 pushed mail",
       [](MsgHandler& t) {
         msg::offline_mail_reply r;
         *r.mutable_reply() = Ok();
         auto* m = r.add_mail_list();
         m->set_id(5);
         m->set_title("t");
         m->set_content("c");
         m->set_type(1);
         m->set_time(1);
         t.deliver(53, r);
         ASSERT_EQ(IPublicData::m_mail_list.size(), 1u);
         msg::push_mail_send p;
         *p.mutable_mail() = *m;
         // A new id tells the pushed mail from the listed one. The push adds a second entry and
         // reaches the panel as a single insert, not as another full list.
         p.mutable_mail()->set_id(6);
         t.deliver(54, p);
         EXPECT_EQ(IPublicData::m_mail_list.size(), 2u);
         EXPECT_EQ(t.chat->calls, (std::vector<std::string>{"showOffLineMail", "insertMail 6"}));
       }},
      {"55 only a newer defence counts as an attack",
       [](MsgHandler& t) {
         IPublicData::m_nOfflineTime = 1000;
         msg::offline_battle_report_reply r;
         *r.mutable_reply() = Ok();
         *r.add_report_list() = Report(1, 0, 1000);  // as old as the offline time
         *r.add_report_list() = Report(2, 1, 5000);  // an attack of ours
         // Neither report may raise the flag: the defence has time 1000, which is not later than
         // 1000, and the attack at 5000 is later but has the wrong type.
         t.deliver(55, r);
         EXPECT_FALSE(IPublicData::b_BeAttacked);
         EXPECT_EQ(IPublicData::m_defend_report_list.size(), 1u);
         EXPECT_EQ(IPublicData::m_attacek_report_list.size(), 1u);
         *r.add_report_list() = Report(3, 0, 1001);
         // The reply still carries reports 1 and 2, so it now holds two defences. Report 3 at 1001
         // is the first one past 1000 and raises the flag. Kept entries would have made the
         // defence list 1 + 2 = 3.
         t.deliver(55, r);
         EXPECT_TRUE(IPublicData::b_BeAttacked);
         EXPECT_EQ(IPublicData::m_defend_report_list.size(), 2u);  // emptied first
         msg::push_battle_report_send p;
         *p.mutable_report() = Report(4, 0, 2000);
         t.deliver(56, p);
         EXPECT_EQ(IPublicData::m_defend_report_list.size(), 3u);
         EXPECT_EQ(t.chat->calls,
                   (std::vector<std::string>{"showOffLineBattleReport", "showOffLineBattleReport",
                                             "insertBattleRecord 4"}));
       }},
      {"57 attachment taken",
       [](MsgHandler& t) {
         msg::recv_mail_item_reply r;
         *r.mutable_reply() = Ok();
         r.set_id(12);
         t.deliver(57, r);
         EXPECT_EQ(t.chat->calls, std::vector<std::string>{"getMailItemReply 12"});
       }},
      {"60 task list, 61 push, 64 achievements, 65 push",
       [](MsgHandler& t) {
         msg::get_task_info_reply r;
         *r.mutable_reply() = Ok();
         r.set_type(2);
         auto* row = r.add_task_list();
         row->set_id(30001);
         row->set_type(2);
         row->set_cond_item_max(4);
         t.deliver(60, r);
         ASSERT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 1);
         msg::push_task_change_send p;
         auto* e = p.add_task_list();
         e->set_id(30001);
         e->set_type(2);
         // The push carries no status. The receiver has to work it out from the stored row: 4 done
         // of the 4 needed gives status 1.
         e->set_cond_item_cur(4);
         t.deliver(61, p);
         EXPECT_EQ(IPublicData::m_task_info_everyday.task_list(0).status(), 1);

         msg::get_achievement_info_reply a;
         *a.mutable_reply() = Ok();
         auto* ar = a.add_achievement_list();
         ar->set_id(8);
         ar->set_level(1);
         ar->set_cond_item_max(2);
         t.deliver(64, a);
         ASSERT_EQ(IPublicData::m_task_achievement.achievement_list_size(), 1);
         msg::push_achievement_change_send ap;
         ap.set_id(8);
         ap.set_level(1);
         // The same rule for achievements: 2 of 2 reached gives status 1, though the push sets
         // none.
         ap.set_cond_item_cur(2);
         t.deliver(65, ap);
         EXPECT_EQ(IPublicData::m_task_achievement.achievement_list(0).status(), 1);
         // A failed achievement list changes nothing and shows nothing.
         a.mutable_reply()->set_err_no(7);
         // Emptied on purpose: if the refused reply were stored all the same, the size checked
         // below would drop from 1 to 0.
         a.clear_achievement_list();
         t.deliver(64, a);
         EXPECT_EQ(IPublicData::m_task_achievement.achievement_list_size(), 1);
         // An unparsable push is dropped with one line naming it.
         testsupport::LogCapture log;
         // Both bytes have the varint continuation bit set, so the first field tag never ends and
         // parsing fails for any message type.
         t.deliver(61, std::string("\xff\xff", 2));
         t.deliver(65, std::string("\xff\xff", 2));
         EXPECT_EQ(log.count("parseError2 cmd = 61"), 1u);
         EXPECT_EQ(log.count("parseError2 cmd = 65"), 1u);
       }},
      {"80 arena state asks for opponents even without the arena screen",
       [](MsgHandler& t) {
         msg::get_arena_info_reply r;
         *r.mutable_reply() = Ok();
         r.set_pos(44);
         r.set_num_cur(2);
         r.set_num_max(5);
         r.set_cd(30);
         r.set_buy_num(1);
         r.set_buy_cost(20);
         r.set_winnum(9);
         r.mutable_reward()->set_gold(100);
         // The delivery itself is the action being measured, so the request seen here is the one
         // the reply set off.
         EXPECT_EQ(t.sentCmds([&] { t.deliver(80, r); }), std::vector<int>{81});
         EXPECT_EQ(IPublicData::m_nJJCRank_cur, 44);
         EXPECT_EQ(IPublicData::m_nNum_cur, 2);
         EXPECT_EQ(IPublicData::m_nNum_max, 5);
         EXPECT_EQ(IPublicData::m_nChallenge_cd, 30);
         EXPECT_EQ(IPublicData::m_nBuy_num, 1);
         EXPECT_EQ(IPublicData::m_nBuy_cost, 20);
         EXPECT_EQ(IPublicData::m_jjcWin_num, 9);
         EXPECT_EQ(IPublicData::m_rank_reward.gold(), 100);
       }},
      {"81 opponents kept",
       [](MsgHandler& t) {
         msg::pick_arena_random_reply r;
         *r.mutable_reply() = Ok();
         auto* u = r.add_arena_users();
         u->set_enemy_lv(1);
         u->set_enemy_name("x");
         u->set_enemy_id(600);
         u->set_enemy_pos(6);
         u->set_enemy_rank(1);
         t.deliver(81, r);
         // ASSERT and not EXPECT, since the next line reads element 0 and must not run on an empty
         // list.
         ASSERT_EQ(IPublicData::m_arena_random_info.arena_users_size(), 1);
         EXPECT_EQ(IPublicData::m_arena_random_info.arena_users(0).enemy_id(), 600);
       }},
      {"82 failed start refreshes the opponents; accepted start opens the deployment",
       [](MsgHandler& t) {
         msg::start_arena_attack_reply r;
         r.mutable_reply()->set_err_no(1200);
         // The refused start asks for a new set of opponents, and that request is the only one
         // sent.
         EXPECT_EQ(t.sentCmds([&] { t.deliver(82, r); }), std::vector<int>{81});
         *r.mutable_reply() = Ok();
         r.add_troops()->set_id(3);
         r.mutable_troops(0)->set_lv(1);
         r.mutable_troops(0)->set_num(2);
         t.deliver(82, r);
         EXPECT_EQ(IPublicData::m_arena_battle_info.troops_size(), 1);
         engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
         t.advance(3.0);  // the transition fades in and runs its callback
         EXPECT_NE(scene->getChildByName(CArenaPreLayer::kName), nullptr);
       }},
      {"84 cool-down reset",
       [](MsgHandler& t) {
         IPublicData::m_nChallenge_cd = 50;
         msg::reset_arena_cd_reply r;
         *r.mutable_reply() = Ok();
         t.deliver(84, r);
         EXPECT_EQ(IPublicData::m_nChallenge_cd, 0);
       }},
      {"84 with a resource stores it; a failed 84 changes nothing",
       [](MsgHandler& t) {
         IPublicData::m_nChallenge_cd = 50;
         IPublicData::m_nGold = 100;
         IPublicData::m_nDiamond = 7;
         msg::reset_arena_cd_reply r;
         r.mutable_reply()->set_err_no(1);
         // The refused reply carries gold as well, so the unchanged 100 below shows that the error
         // is looked at before the resource is.
         r.mutable_resource()->set_gold(999);
         t.deliver(84, r);
         EXPECT_EQ(IPublicData::m_nChallenge_cd, 50);
         EXPECT_EQ(IPublicData::m_nGold, 100);
         *r.mutable_reply() = Ok();
         // The gold of 999 is still in the message from above, so the accepted copy must store
         // both values and clear the cool-down.
         r.mutable_resource()->set_diamond(3);
         t.deliver(84, r);
         EXPECT_EQ(IPublicData::m_nChallenge_cd, 0);
         EXPECT_EQ(IPublicData::m_nGold, 999);
         EXPECT_EQ(IPublicData::m_nDiamond, 3);
         // The loop does not restore gold and diamonds, so the row puts them back itself.
         IPublicData::m_nGold = 0;
         IPublicData::m_nDiamond = 0;
       }},
      {"85 arena reports, 87 pushed report",
       [](MsgHandler& t) {
         msg::get_arena_report_reply r;
         *r.mutable_reply() = Ok();
         for (int i = 0; i < 2; ++i) {
           auto* rep = r.add_reports();
           rep->set_type(1);
           rep->set_enemy_name("foe");
           rep->set_enemy_id(10 + i);
           rep->set_result(1);
           rep->set_pos_prev(5);
           rep->set_pos_after(4);
           // Calling the mutable accessor marks the sub-message as present although it stays
           // empty, so it goes out with the report.
           rep->mutable_replay();
         }
         t.deliver(85, r);
         ASSERT_EQ(IPublicData::m_arena_report_list.size(), 2u);
         // The reply lists ids 10 and 11 in that order, and 10 has to be at the front of the
         // stored list.
         EXPECT_EQ(IPublicData::m_arena_report_list.front().enemy_id(), 10);  // last added first
         msg::push_arena_report_send p;
         *p.mutable_report() = r.reports(0);
         t.deliver(87, p);
         EXPECT_EQ(IPublicData::m_arena_report_list.size(), 3u);
       }},
      {"86 ranking list opens; a repeated answer leaves one list, the later one",
       [](MsgHandler& t) {
         engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCE_DIR);  // the list's layout
         msg::get_arena_rank_reply r;
         *r.mutable_reply() = Ok();
         t.deliver(86, r);
         // Looks through the scene afresh on each call, because the second answer may replace the
         // layer and a pointer kept from the first would then be stale.
         auto lists = [] {
           std::vector<JJCRankLayer*> out;
           for (auto* child : engine::Director::getInstance()->getRunningScene()->getChildren())
             if (auto* list = dynamic_cast<JJCRankLayer*>(child)) out.push_back(list);
           return out;
         };
         ASSERT_EQ(lists().size(), 1u);
         auto* rival = r.add_reports();
         rival->set_pos(1);
         rival->set_name("Rival");
         rival->set_uid(9);
         rival->set_rank(5);
         rival->set_lv(30);
         rival->set_winnum(12);
         // The first answer had no entries, so one list holding one item can only be showing the
         // second.
         t.deliver(86, r);
         ASSERT_EQ(lists().size(), 1u);
         EXPECT_EQ(lists()[0]->getRankList()->getItems().size(), 1u);
       }},
      {"88 without resource changes nothing; with it the state is asked again",
       [](MsgHandler& t) {
         IPublicData::m_nNum_cur = 0;
         IPublicData::m_nBuy_num = 2;
         msg::buy_arena_num_reply r;
         *r.mutable_reply() = Ok();
         EXPECT_TRUE(t.sentCmds([&] { t.deliver(88, r); }).empty());
         // The resource is the only difference from the delivery above, so it decides whether 80
         // is sent. The attempt counters stay at 0 and 2 here, since it is the reply to 80 that
         // carries them.
         r.mutable_resource()->set_diamond(40);
         EXPECT_EQ(t.sentCmds([&] { t.deliver(88, r); }), std::vector<int>{80});
         EXPECT_EQ(IPublicData::m_nNum_cur, 0);  // not invented
         EXPECT_EQ(IPublicData::m_nBuy_num, 2);
       }},
      {"159 own legion rank only",
       [](MsgHandler& t) {
         IPublicData::m_legion_info.set_rank(1);
         msg::push_user_legion_info_send p;
         p.set_uid(kUid + 1);
         p.set_legion_rank(4);
         t.deliver(159, p);
         EXPECT_EQ(IPublicData::m_legion_info.rank(), 1);
         // Only the uid changes, from a stranger's to the player's own, and now the rank moves
         // from 1 to 4.
         p.set_uid(kUid);
         t.deliver(159, p);
         EXPECT_EQ(IPublicData::m_legion_info.rank(), 4);
       }},
      {"42 rank and level both recorded on the open screen",
       [](MsgHandler& t) {
         WinSettlementLayer* screen = WinSettlementLayer::create();
         msg::end_attack_enemy_reply r;
         *r.mutable_reply() = Ok();
         *r.mutable_reward() = RankAndLevel(5, 12);
         t.deliver(42, r);
         // The screen must get the old values, 3 and 10, before the reply's 5 and 12 overwrite the
         // model; in the other order both pairs would be equal.
         EXPECT_EQ(screen->getPreRank(), 3);
         EXPECT_EQ(screen->getPreLv(), 10);
         EXPECT_EQ(IPublicData::m_nRank, 5);
         EXPECT_EQ(IPublicData::m_nLv, 12);
         EXPECT_TRUE(screen->hasReward());
         EXPECT_EQ(screen->getReward().res_plus(), 3);
         // Each row closes its screen, since the rows that follow count on no settlement being
         // open.
         screen->removeFromParent();
       }},
      {"42 with no screen open is dropped whole, rank and level too",
       [](MsgHandler& t) {
         testsupport::LogCapture log;
         msg::end_attack_enemy_reply r;
         *r.mutable_reply() = Ok();
         *r.mutable_reward() = RankAndLevel(5, 12);
         t.deliver(42, r);
         EXPECT_EQ(log.count("IMsgHandler: settlement reply 42 with no settlement open, dropped"),
                   1u);
         EXPECT_EQ(IPublicData::m_nRank, 3);
         EXPECT_EQ(IPublicData::m_nLv, 10);
         // Opened only after the reply was dropped: the zeros show that the earlier rank and level
         // were not held back for it either.
         WinSettlementLayer* screen = WinSettlementLayer::create();
         EXPECT_FALSE(screen->hasReward()) << "nothing kept for a later screen";
         EXPECT_EQ(screen->getPreRank(), 0);
         EXPECT_EQ(screen->getPreLv(), 0);
         screen->removeFromParent();
       }},
      {"149, 162, 174 and 283 hand the reward to the open screen, rank and level untouched",
       [](MsgHandler& t) {
         for (int cmd : {149, 162, 174, 283}) {
           SCOPED_TRACE(cmd);
           WinSettlementLayer* screen = WinSettlementLayer::create();
           // One body is sent under all four numbers. It carries rank 6 and level 13 so that the
           // unchanged 3 and 10 below prove they are passed over, unlike with 42.
           msg::rb_end_attack_enemy_reply r;
           *r.mutable_reply() = Ok();
           *r.mutable_reward() = RankAndLevel(6, 13);
           t.deliver(cmd, r);
           EXPECT_TRUE(screen->hasReward());
           EXPECT_EQ(screen->getReward().res_plus(), 3);
           EXPECT_EQ(screen->getPreRank(), 0);
           EXPECT_EQ(screen->getPreLv(), 0);
           EXPECT_EQ(IPublicData::m_nRank, 3);
           EXPECT_EQ(IPublicData::m_nLv, 10);
           screen->removeFromParent();
           // Neither a failure nor a reward is kept for a screen that opens later.
           r.mutable_reply()->set_err_no(7);
           t.deliver(cmd, r);
           r.mutable_reply()->set_err_no(0);
           t.deliver(cmd, r);
           WinSettlementLayer* later = WinSettlementLayer::create();
           EXPECT_FALSE(later->hasReward());
           EXPECT_FALSE(later->mayLeave());
           later->removeFromParent();
         }
       }},
      {"42 failed: the open screen offers the return without a reward",
       [](MsgHandler& t) {
         WinSettlementLayer* screen = WinSettlementLayer::create();
         msg::end_attack_enemy_reply r;
         r.mutable_reply()->set_err_no(7);
         t.deliver(42, r);
         EXPECT_FALSE(screen->hasReward());
         // A refused settlement brings no reward, so leaving has to be allowed without one, and
         // the return button must really be there.
         EXPECT_TRUE(screen->mayLeave());
         EXPECT_NE(screen->getRoot()->getChildByName("zdjs_back_btn1"), nullptr);
         screen->removeFromParent();
       }},
      {"293 score becomes rank points",
       [](MsgHandler& t) {
         WinSettlementLayer* screen = WinSettlementLayer::create();
         msg::allpvp_end_attack_reply r;
         *r.mutable_reply() = Ok();
         r.set_score(77);
         // This reply has a score in place of a reward; the receiver builds the reward itself,
         // with the 77 as its rank points.
         t.deliver(293, r);
         EXPECT_EQ(screen->getReward().resource().rank_point(), 77);
         EXPECT_EQ(IPublicData::m_nRank, 3);  // only 42 looks at the rank
         screen->removeFromParent();
       }},
      {"unparsable reply and foreign commands",
       [](MsgHandler& t) {
         testsupport::LogCapture log;
         msg::logout_push_send kick;  // lacks uid and type
         kick.set_desc("bye");
         t.deliver(12, kick);
         EXPECT_EQ(log.count("parseError2 cmd = 12"), 1u);
         msg::hb_reply hb;  // the result nested: no top-level err_no
         hb.mutable_reply()->set_err_no(0);
         // Cleared before each delivery, so that the count that follows belongs to that message
         // alone.
         log.clear();
         t.deliver(16, hb);
         EXPECT_EQ(log.count("parseError2 cmd = 16"), 1u);
         msg::msg_reply neg;
         // A negative result is still a well-formed reply, so it must not be reported as a parse
         // error.
         neg.set_err_no(-1);
         log.clear();
         t.deliver(16, neg);
         EXPECT_EQ(log.count("parseError2"), 0u);
         t.deliver(11, std::string("\xff", 1));
         t.deliver(294, std::string("\xff", 1));
         EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The call record, rank and level are all that is restored between rows; accepted 42 replies,
    // for one, change the last two.
    chat->calls.clear();
    IPublicData::m_nRank = 3;
    IPublicData::m_nLv = 10;
    c.run(*this);
  }
}

// No text is set, so no dialog is involved and time alone ends the application. This is a test of
// its own because an ended director would spoil the shared rows of the table.
TEST_F(MsgHandler, KickEndsTheApplicationFiveSecondsLater) {
  msg::logout_push_send kick;
  kick.set_uid(kUid);
  kick.set_type(1);
  deliver(12, kick);
  // 4.5 seconds is short of the five, and one more second makes 5.5, so the end must fall between
  // the two checks.
  frames.advance(4.5);
  EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
  frames.advance(1.0);
  EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

TEST_F(MsgHandler, KickWithATextEndsTheApplicationAtTheDialogsOk) {
  engine::FileUtils::getInstance()->addSearchPath(GAME_RESOURCE_DIR);  // the dialog's layout
  msg::logout_push_send kick;
  kick.set_uid(kUid);
  kick.set_type(1);
  kick.set_desc("Signed in elsewhere");
  deliver(12, kick);
  // The cast gives null both when nothing carries the tag and when the node is of another class,
  // so the ASSERT below covers both.
  auto* tips = dynamic_cast<CTipsLayer*>(
      engine::Director::getInstance()->getRunningScene()->getChildByTag(LAYER_TAG_TIPS));
  ASSERT_NE(tips, nullptr);
  EXPECT_EQ(tips->getLocalZOrder(), LAYER_TAG_NET_LOADING_Z);
  auto* desc = dynamic_cast<engine::ui::Text*>(Helper::seekWidgetByName(tips, "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->getString(), "Signed in elsewhere");
  // With a text, the kick waits for the player: nothing has ended yet, and the tap on OK is what
  // ends it.
  EXPECT_FALSE(engine::Director::getInstance()->hasEnded());
  touch.tapNode(Helper::seekWidgetByName(tips, "ok_btn"));
  frames.step();
  EXPECT_TRUE(engine::Director::getInstance()->hasEnded());
}

}  // namespace
