// The shared request senders as the server sees them (each sender's frame is
// taken off a loopback game server and parsed back into its request), and the
// task and achievement keeper with the claims it makes.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "messages/msg.pb.h"
#include "receiver/SessionSeam.h"
#include "session/CCommonHandleMsg.h"
#include "session/ComService.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"

using receivertest::kSession;
using receivertest::kUid;
using receivertest::parsed;
using testsupport::GameTestServer;
using Senders = receivertest::SessionSeam;

namespace {

// One row of the sender table: the call to make, the command number its frame must carry, and a
// check that parses the frame's body back into its request. The name only labels failures.
struct SenderCase {
  const char* name;
  std::function<void()> send;
  int cmd;
  std::function<void(const GameTestServer::Frame&)> check;
};

TEST_F(Senders, EachSenderSendsItsCommandAndFields) {
  CCommonHandleMsg* s = CCommonHandleMsg::getInstance();
  // Legion chat takes its legion from this record and so sends 31. The join answer reads m_nLegion
  // instead and sends 0, so the two sources must not be mixed up.
  IPublicData::m_legion_info.set_id(31);
  const std::vector<SenderCase> cases = {
      {"task info, main tasks asked as all", [s] { s->sendGetTaskInfo(1); }, 60,
       [](const auto& f) { EXPECT_EQ(parsed<msg::get_task_info_send>(f).type(), 0); }},
      {"task info, daily", [s] { s->sendGetTaskInfo(2); }, 60,
       [](const auto& f) { EXPECT_EQ(parsed<msg::get_task_info_send>(f).type(), 2); }},
      {"task reward", [s] { s->sendGetTaskReward(2, 20005, false); }, 62,
       [](const auto& f) {
         auto r = parsed<msg::get_task_reward_send>(f);
         // Type, id and level arguments differ in value in these cases, so a sender that swapped
         // two of them would fail.
         EXPECT_EQ(r.type(), 2);
         EXPECT_EQ(r.id(), 20005);
       }},
      {"achievement reward", [s] { s->sendGetAchievementReward(9, 3); }, 66,
       [](const auto& f) {
         auto r = parsed<msg::get_achievement_reward_send>(f);
         EXPECT_EQ(r.id(), 9);
         EXPECT_EQ(r.level(), 3);
       }},
      {"public chat has no legion", [s] { s->sendMsg(1, "hello"); }, 51,
       [](const auto& f) {
         auto m = parsed<msg::send_msg_send>(f).msg();
         EXPECT_EQ(m.id(), 0);
         EXPECT_EQ(m.type(), 1);
         EXPECT_EQ(m.time(), 0);
         EXPECT_EQ(m.uid(), kUid);
         EXPECT_EQ(m.rank(), 7);
         EXPECT_EQ(m.name(), "Nick");
         EXPECT_EQ(m.content(), "hello");
         // Presence is tested, not the value: public chat must leave the field unset, which is
         // different from sending a legion id of 0.
         EXPECT_FALSE(m.has_legion_id());
       }},
      {"legion chat carries the legion", [s] { s->sendMsg(2, "legion"); }, 51,
       [](const auto& f) {
         auto m = parsed<msg::send_msg_send>(f).msg();
         EXPECT_EQ(m.type(), 2);
         EXPECT_EQ(m.legion_id(), 31);
       }},
      {"legion join answer", [s] { s->sendLegionJoinReply(88, 1); }, 51,
       [](const auto& f) {
         auto m = parsed<msg::send_msg_send>(f).msg();
         // The answers travel as chat messages under command 51. The message type tells them
         // apart, 8 for a join answer and 11 for an invitation answer, and the result field
         // carries the decision.
         EXPECT_EQ(m.id(), 88);
         EXPECT_EQ(m.type(), 8);
         EXPECT_EQ(m.result(), 1);
         EXPECT_EQ(m.legion_id(), 0);  // m_nLegion
         EXPECT_EQ(m.name(), "Nick");
       }},
      {"invitation answer", [s] { s->sendInviteReply(89, 555, 2); }, 51,
       [](const auto& f) {
         auto m = parsed<msg::send_msg_send>(f).msg();
         EXPECT_EQ(m.id(), 89);
         EXPECT_EQ(m.type(), 11);
         EXPECT_EQ(m.result(), 2);
         // The legion here is the one passed in by the caller, unlike the join answer, which takes
         // the player's own.
         EXPECT_EQ(m.legion_id(), 555);
       }},
      {"legion info", [s] { s->sendGetLegionInfo(1234); }, 79,
       [](const auto& f) { EXPECT_EQ(parsed<msg::get_legion_info_send>(f).target_uid(), 1234); }},
      {"mail attachment", [s] { s->sendRecvMailItem(17); }, 57,
       [](const auto& f) { EXPECT_EQ(parsed<msg::recv_mail_item_send>(f).id(), 17); }},
      {"pick enemy by id", [s] { s->sendPickEnemy(900, true); }, 44,
       [](const auto& f) {
         auto r = parsed<msg::pick_enemy_uid_send>(f);
         EXPECT_EQ(r.enemy_id(), 900);
         // The flag decides which of two fields names the enemy, and the other must stay unset.
         // With true the number goes into enemy_id, with false it goes as the text "901" into
         // enemy_puid.
         EXPECT_FALSE(r.has_enemy_puid());
         EXPECT_EQ(r.type(), 0);
       }},
      {"pick enemy by platform id", [s] { s->sendPickEnemy(901, false); }, 44,
       [](const auto& f) {
         auto r = parsed<msg::pick_enemy_uid_send>(f);
         EXPECT_FALSE(r.has_enemy_id());
         EXPECT_EQ(r.enemy_puid(), "901");
       }},
      {"visit a base", [s] { s->visitUserBase(902); }, 44,
       [](const auto& f) {
         auto r = parsed<msg::pick_enemy_uid_send>(f);
         EXPECT_EQ(r.enemy_id(), 902);
         // A visit shares command 44 with the attack, and only type 1 in place of 0 tells the
         // server which one is meant.
         EXPECT_EQ(r.type(), 1);
       }},
      {"typed attack, digits then letters", [s] { s->sendGmPVPByPuid("42abc"); }, 44,
       [](const auto& f) {
         auto r = parsed<msg::pick_enemy_uid_send>(f);
         // The typed text is read as a number up to the first character that is not a digit, so
         // "42abc" gives 42. Text without leading digits gives 0 and is still sent.
         EXPECT_EQ(r.enemy_id(), 42);
         EXPECT_EQ(r.type(), 0);
       }},
      {"typed attack without digits", [s] { s->sendGmPVPByPuid("abc"); }, 44,
       [](const auto& f) { EXPECT_EQ(parsed<msg::pick_enemy_uid_send>(f).enemy_id(), 0); }},
      {"typed attack too large stops at the limit",
       [s] { s->sendGmPVPByPuid("99999999999999999999"); }, 44,
       [](const auto& f) {
         // The typed value has twenty digits and does not fit the field. It must stop at the
         // largest 32-bit signed integer and not wrap round to some other player's id.
         EXPECT_EQ(parsed<msg::pick_enemy_uid_send>(f).enemy_id(), 2147483647);
       }},
      {"troop support", [s] { s->sendSupport(5, 101, 3, 12); }, 73,
       [](const auto& f) {
         auto r = parsed<msg::send_support_send>(f);
         EXPECT_EQ(r.id(), 5);
         ASSERT_EQ(r.troops_size(), 1);
         EXPECT_EQ(r.troops(0).id(), 101);
         EXPECT_EQ(r.troops(0).lv(), 3);
         EXPECT_EQ(r.troops(0).num(), 12);
         // Only id, level and number describe the troops sent, and hp is left unset.
         EXPECT_FALSE(r.troops(0).has_hp());
       }},
      {"diamond shop", [s] { s->sendGetShopItems(); }, 200,
       [](const auto& f) { parsed<msg::get_buy_diamond_send>(f); }},
      {"transform costs", [s] { s->sendGetTransformResConsumeInfo(); }, 220,
       [](const auto& f) { parsed<msg::get_transform_res_consume_info_send>(f); }},
      {"transform", [s] { s->sendTransformRes(5, 300, 2, 4); }, 221,
       [](const auto& f) {
         auto r = parsed<msg::transform_res_send>(f);
         // The request's fields are not in the order of the arguments. In sendTransformRes(5, 300,
         // 2, 4) the first two are the type and amount consumed, the third is the type and the
         // last the number of times.
         EXPECT_EQ(r.type(), 2);
         EXPECT_EQ(r.times(), 4);
         EXPECT_EQ(r.consume_type(), 5);
         EXPECT_EQ(r.consume_num(), 300);
       }},
      {"stage rewards", [s] { s->getPveStageRewards(3, 2); }, 48,
       [](const auto& f) {
         auto r = parsed<msg::get_pve_prog_rewards_send>(f);
         EXPECT_EQ(r.page(), 3);
         EXPECT_EQ(r.rewards_stage(), 2);
       }},
      {"activities", [s] { s->getActivityInfos(); }, 260,
       [](const auto& f) { parsed<msg::get_activity_infos_send>(f); }},
      {"activity reward", [s] { s->getActivityReward(61); }, 261,
       [](const auto& f) {
         EXPECT_EQ(parsed<msg::get_activity_reward_send>(f).activity_id(), 61);
       }},
      {"gift code keeps all its bytes", [s] { s->getExchangeCDkeyReward(std::string("AB\0C", 4)); },
       270,
       [](const auto& f) {
         // The length of 4 is given explicitly because the text has a zero byte in the middle. A
         // sender that went through a C string would post only "AB".
         EXPECT_EQ(parsed<msg::get_exchange_cdkey_send>(f).cdkey(), std::string("AB\0C", 4));
       }},
      {"login notices", [s] { s->getActivityNotice(); }, 263,
       [](const auto& f) { parsed<msg::get_activity_notice_send>(f); }},
      {"daily draw", [s] { s->pickDailyDraw(); }, 264,
       [](const auto& f) { parsed<msg::pick_daily_draw_send>(f); }},
      {"rank list", [s] { s->get_rank_list(); }, 120,
       [](const auto& f) { EXPECT_EQ(parsed<msg::get_rank_list_send>(f).type(), 0); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto sent = sentBy(c.send);
    // Exactly one frame per call is required, and the ASSERT also protects the index into sent
    // below.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].cmd, c.cmd);
    c.check(sent[0]);
  }
}

// These calls exist with full argument lists but post no request. All six run inside one sentBy,
// so a single frame from any of them fails the test.
TEST_F(Senders, EmptySendersSendNothing) {
  CCommonHandleMsg* s = CCommonHandleMsg::getInstance();
  EXPECT_TRUE(sentBy([s] {
                s->sendGetSkillInfo();
                s->sendGetSkillProduceInfo();
                s->sendSkillProduceOperate(1, 2, 3, 4);
                s->sendSkillUpgradeOperate(1, 2, 3);
                s->sendGMAddResource(1, 100);
                s->sendGMChangeLv(1, 10);
              }).empty());
}

TEST_F(Senders, InvitationNeedsALegionAndTheRight) {
  CCommonHandleMsg* s = CCommonHandleMsg::getInstance();
  // A leader's rank alone is not enough: with no legion the invitation is dropped. The second half
  // supplies a legion while the authority check still fails, so each condition is seen to refuse.
  IPublicData::m_nLegion = 0;
  IPublicData::m_legion_info.set_rank(1);
  EXPECT_TRUE(sentBy([s] { s->sendInviteJionLegion(77); }).empty());
  // A legion but no authority table to grant the right: refused as well.
  IPublicData::m_nLegion = 12;
  EXPECT_TRUE(sentBy([s] { s->sendInviteJionLegion(77); }).empty());
}

TEST_F(Senders, ArenaAttackTakesTheOpponentsPositionOrRefreshesTheList) {
  CCommonHandleMsg* s = CCommonHandleMsg::getInstance();
  IPublicData::m_nJJCRank_cur = 120;
  for (int i = 0; i < 3; ++i) {
    // The list holds ids 500, 501 and 501 at positions 100, 101 and 102. Attacking 501 must
    // therefore send position 101, from the first match, along with the player's own rank of 120.
    msg::arena_info* user = IPublicData::m_arena_random_info.add_arena_users();
    user->set_enemy_lv(10);
    user->set_enemy_name("foe");
    user->set_enemy_id(i == 2 ? 501 : 500 + i);  // 501 twice: the first counts
    user->set_enemy_pos(100 + i);
    user->set_enemy_rank(1);
  }
  auto sent = sentBy([s] { s->sendStartArenaAttack(501); });
  ASSERT_EQ(sent.size(), 1u);
  ASSERT_EQ(sent[0].cmd, 82);
  auto r = parsed<msg::start_arena_attack_send>(sent[0]);
  EXPECT_EQ(r.enemy_id(), 501);
  EXPECT_EQ(r.enemy_pos(), 101);
  EXPECT_EQ(r.pos(), 120);

  // An opponent not in the list has no position to send: the list is asked
  // for again instead of a request the server cannot read.
  sent = sentBy([s] { s->sendStartArenaAttack(999); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 81);
  parsed<msg::pick_arena_random_send>(sent[0]);
}

// ---- keeper -------------------------------------------------------------------

using TaskRow = msg::get_task_info_reply::task_info;

// Builds a task row that is unfinished unless a status is given. The title, addition and reward
// are filled in so that a test can see whether the keeper stores the whole row or only its
// progress.
TaskRow Task(int id, int type, int cur, int max, int status = 0) {
  TaskRow row;
  row.set_id(id);
  row.set_type(type);
  row.set_title("t");
  row.set_cond_item_cur(cur);
  row.set_cond_item_max(max);
  row.set_status(status);
  row.set_cond_item_addition(3);
  row.mutable_reward()->set_oil(50);
  row.mutable_reward()->set_gold(10);
  return row;
}

// Wraps rows in a successful reply. The reply's type is set apart from the types of its rows, so a
// test can send a list for all tasks or one whose rows do not match it.
msg::get_task_info_reply TaskList(int type, const std::vector<TaskRow>& rows) {
  msg::get_task_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_type(type);
  for (const auto& r : rows) *reply.add_task_list() = r;
  return reply;
}

// Each change is given as id, type and current progress, and entries keep their order in the
// message because a later one may overwrite an earlier one.
msg::push_task_change_send Push(const std::vector<std::array<int, 3>>& changes) {
  msg::push_task_change_send push;
  for (const auto& c : changes) {
    auto* e = push.add_task_list();
    e->set_id(c[0]);
    e->set_type(c[1]);
    e->set_cond_item_cur(c[2]);
  }
  return push;
}

// Fixture for the task and achievement keeper. The three lists are static and outlive a test, so
// they are emptied first. The keeper is a singleton whose own memory, such as the awaited reward
// id, is not reset here.
class Keeper : public Senders {
 protected:
  void SetUp() override {
    Senders::SetUp();
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_task_info_everyday.Clear();
    IPublicData::m_task_achievement.Clear();
  }
  CCommonHandleMsg* k = CCommonHandleMsg::getInstance();
};

TEST_F(Keeper, TaskListsStoredByType) {
  // All tasks: rows go to their lists, whole (reward included); others dropped.
  EXPECT_TRUE(
      k->recvGetTaskInfo(0, TaskList(0, {Task(1, 1, 0, 5), Task(2, 2, 1, 5), Task(3, 3, 0, 1)})));
  // Type 0 spreads the rows by their own type: row 1 goes to the main list and row 2 to the daily
  // one. Row 3 has a type that neither list takes and disappears.
  ASSERT_EQ(IPublicData::m_task_info_main.task_list_size(), 1);
  ASSERT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 1);
  EXPECT_EQ(IPublicData::m_task_info_main.task_list(0).id(), 1);
  EXPECT_EQ(IPublicData::m_task_info_main.task_list(0).reward().oil(), 50);
  EXPECT_EQ(IPublicData::m_task_info_main.task_list(0).cond_item_addition(), 3);
  EXPECT_EQ(IPublicData::m_task_info_everyday.task_list(0).id(), 2);

  // Daily only: the main list stays.
  EXPECT_TRUE(k->recvGetTaskInfo(2, TaskList(2, {Task(7, 2, 0, 1), Task(8, 2, 0, 1)})));
  EXPECT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 2);
  EXPECT_EQ(IPublicData::m_task_info_everyday.type(), 2);
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 1);

  // An empty list is a valid answer. It replaces the stored main tasks with nothing instead of
  // leaving the old ones in place.
  EXPECT_TRUE(k->recvGetTaskInfo(1, TaskList(1, {})));
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 0);

  // An unknown type changes nothing.
  EXPECT_FALSE(k->recvGetTaskInfo(3, TaskList(3, {Task(9, 1, 0, 1)})));
  // Both lists must be as before, even though the refused reply held a row of type 1, since the
  // type of the reply is what decides.
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 0);
  EXPECT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 2);
}

// The cases run in order on the same stored rows, so each starts from what the last one left. The
// main task's id of 20001 is above the range that is claimed automatically, which keeps claims out
// of this test.
TEST_F(Keeper, TaskProgressNeverAddsRowsNorResetsStatus) {
  k->recvGetTaskInfo(
      0, TaskList(0, {Task(20001, 1, 0, 5), Task(30001, 2, 4, 5, 1), Task(30002, 2, 0, 3)}));
  struct Case {
    const char* name;
    std::vector<std::array<int, 3>> changes;
    // The list is 1 for main and 2 for daily, and the row is an index into it. The last two fields
    // are the progress and status expected once the push has been applied.
    int list, row, cur, status;
  };
  // Row 30002 has a goal of 3. Its two entries in one push first reach 3, which sets status 1,
  // then lower the progress to 1, and the status stays. The two cases after it must leave that row
  // at progress 1 and status 1.
  const std::vector<Case> cases = {
      {"progress below the goal", {{20001, 1, 3}}, 1, 0, 3, 0},
      {"goal reached", {{20001, 1, 5}}, 1, 0, 5, 1},
      {"lowered after finishing keeps status", {{30001, 2, 1}}, 2, 0, 1, 1},
      {"two entries, the second wins", {{30002, 2, 3}, {30002, 2, 1}}, 2, 1, 1, 1},
      {"unknown id changes nothing", {{99, 2, 9}}, 2, 1, 1, 1},
      {"unknown type changes nothing", {{30002, 3, 0}}, 2, 1, 1, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    k->recvPushTaskChange(Push(c.changes));
    const auto& list =
        c.list == 1 ? IPublicData::m_task_info_main : IPublicData::m_task_info_everyday;
    // The row counts are checked after every push, so an id that is not stored can never be added
    // as a new row.
    EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 1);
    EXPECT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 2);
    EXPECT_EQ(list.task_list(c.row).cond_item_cur(), c.cur);
    EXPECT_EQ(list.task_list(c.row).status(), c.status);
  }
}

TEST_F(Keeper, FirstMainTaskClaimedOnceAndOnlyBelowTheLimit) {
  struct Case {
    int id;
    size_t claims;
  };
  // The two ids sit on either side of the limit: a finished main task 9999 is claimed and 10000 is
  // not.
  for (const Case c : {Case{9999, 1}, Case{10000, 0}}) {
    SCOPED_TRACE(c.id);
    k->recvGetTaskInfo(0, TaskList(0, {Task(c.id, 1, 0, 2), Task(30001, 2, 0, 9)}));
    auto sent = sentBy([&] {
      // Progress 2 of 2 finishes the task and triggers the claim. The two pushes after it arrive
      // while no answer has come and must not send it again, so three pushes give one request.
      k->recvPushTaskChange(Push({{c.id, 1, 2}}));   // finishes the main task
      k->recvPushTaskChange(Push({{30001, 2, 1}}));  // a daily push before the answer
      k->recvPushTaskChange(Push({{c.id, 1, 3}}));
    });
    ASSERT_EQ(sent.size(), c.claims);
    if (c.claims == 1) {
      EXPECT_EQ(sent[0].cmd, 62);
      auto r = parsed<msg::get_task_reward_send>(sent[0]);
      EXPECT_EQ(r.id(), c.id);
      EXPECT_EQ(r.type(), 1);
    }
  }
  // A claim made on the player's behalf is not awaited by the reward pop-up.
  EXPECT_NE(k->getWaitTaskRewardID(), 9999);
  // A new session may claim it again.
  IPublicData::setSessionIdentity(kUid, "another-session");
  k->recvGetTaskInfo(0, TaskList(0, {Task(9999, 1, 2, 2, 1)}));
  // The task is already stored as finished and the push is empty, so the keeper must look for a
  // claimable main task on a push even when nothing changed.
  auto sent = sentBy([&] { k->recvPushTaskChange(Push({})); });
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].cmd, 62);
}

// Only a claim sent with the flag becomes the awaited one. The second claim, without it, must
// leave 20077 in place and neither replace nor clear it.
TEST_F(Keeper, ClaimWithRememberFlagIsAwaited) {
  sentBy([&] { k->sendGetTaskReward(1, 20077, true); });
  EXPECT_EQ(k->getWaitTaskRewardID(), 20077);
  sentBy([&] { k->sendGetTaskReward(1, 20078, false); });
  EXPECT_EQ(k->getWaitTaskRewardID(), 20077);
}

TEST_F(Keeper, AchievementProgressMatchesIdAndLevel) {
  auto add = [](int id, int level, int max) {
    auto* row = IPublicData::m_task_achievement.add_achievement_list();
    row->set_id(id);
    row->set_level(level);
    row->set_cond_item_cur(0);
    row->set_cond_item_max(max);
    row->set_status(0);
  };
  // Two rows share id 5 and differ only in level, so matching by id alone would update the wrong
  // one.
  add(5, 1, 10);
  add(5, 2, 20);
  auto push = [&](int id, int level, int cur) {
    msg::push_achievement_change_send p;
    p.set_id(id);
    p.set_level(level);
    p.set_cond_item_cur(cur);
    k->recvPushAchievementChange(p);
  };
  // A reference to the stored rows, so each check below sees the list as the latest push left it.
  const auto& rows = IPublicData::m_task_achievement.achievement_list();
  push(5, 3, 99);  // no row of that level
  EXPECT_EQ(rows[0].cond_item_cur(), 0);
  EXPECT_EQ(rows[1].cond_item_cur(), 0);
  // Progress 20 meets the goal of the level 2 row and sets its status to 1, while the level 1 row
  // stays at 0.
  push(5, 2, 20);
  EXPECT_EQ(rows[0].cond_item_cur(), 0);
  EXPECT_EQ(rows[1].cond_item_cur(), 20);
  EXPECT_EQ(rows[1].status(), 1);
  // Progress 4 is below the goal of 10, so the number is stored and the status stays 0.
  push(5, 1, 4);
  EXPECT_EQ(rows[0].cond_item_cur(), 4);
  EXPECT_EQ(rows[0].status(), 0);
}

}  // namespace
