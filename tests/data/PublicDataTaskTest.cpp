// Player model: tasks, achievements, activities, arena reports and the kept
// arena and legion replies.

#include <gtest/gtest.h>

#include <vector>

#include "base/CBaseLayer.h"
#include "data/IPublicData.h"

namespace {

struct Task {
  int id;
  int cur;
  int max;
  int status;
};

// Clears first, so a call replaces the list instead of adding to it; the table tests refill the
// same static reply case after case and rely on this. Each row gets type 1 whether it goes to the
// main or the daily list, so the results below depend on which reply holds a row, not on its type.
void fill(msg::get_task_info_reply* reply, const std::vector<Task>& tasks) {
  reply->Clear();
  reply->mutable_reply()->set_err_no(0);
  for (const Task& t : tasks) {
    auto* row = reply->add_task_list();
    row->set_id(t.id);
    row->set_type(1);
    row->set_cond_item_cur(t.cur);
    row->set_cond_item_max(t.max);
    row->set_status(t.status);
  }
}

// Unlike fill, this writes straight into the kept static reply, replacing what it held. The Task
// fields mean the same here: progress, goal and claim status.
void fillAchievements(const std::vector<Task>& rows) {
  IPublicData::m_task_achievement.Clear();
  for (const Task& t : rows) {
    auto* row = IPublicData::m_task_achievement.add_achievement_list();
    row->set_id(t.id);
    row->set_level(1);
    row->set_cond_item_cur(t.cur);
    row->set_cond_item_max(t.max);
    row->set_status(t.status);
  }
}

// Turns a null row into -1, so a table can state "no row" as a plain int. This works because no
// test row uses -1 as its id.
int idOf(const IPublicData::TaskRow* row) { return row == nullptr ? -1 : row->id(); }
int idOf(const IPublicData::AchievementRow* row) { return row == nullptr ? -1 : row->id(); }

// The state under test lives in static members, so rows left by one test would be seen by the
// next. The fixture empties the lists these tests fill and puts the guide flag back.
class PublicDataTasks : public ::testing::Test {
 protected:
  void SetUp() override {
    IPublicData::m_task_info_main.Clear();
    IPublicData::m_task_info_everyday.Clear();
    IPublicData::m_task_achievement.Clear();
    IPublicData::m_activityInfosReply.Clear();
    // False stands for a guide still running. A test that needs the finished guide has to set the
    // flag itself, after SetUp.
    CBaseLayer::m_bIsNewPlayerIsOver = false;
  }
  // Clearing again afterwards matters for the tests further down that do not use this fixture but
  // share the same statics.
  void TearDown() override { SetUp(); }
};

// The rows pin an order of choice. A finished task whose status is not 2 beats unfinished work.
// Within each of these groups daily tasks come first once the guide is over, unless task 10045 is
// in the main list; otherwise main tasks come first. Unfinished task 40000 is the last resort.
TEST_F(PublicDataTasks, CompleteTaskTable) {
  struct Case {
    const char* name;
    // Copied to the global flag before the call. The first and third cases hold the same lists and
    // differ only here: true picks daily 200, false picks main 100.
    bool guideOver;
    std::vector<Task> main;
    std::vector<Task> daily;
    int expected;  // -1: null
  };
  // Unfinished daily work needs status 0: task 201 at 0/3 with status 0 is picked, while 200 at
  // 1/3 with status 1 gives null. A finished task may stand above its goal, as 201 does at 5/3,
  // and with status 2 it is passed over.
  const Case cases[] = {
      {"guide over: claimable daily before finished main",
       true,
       {{100, 5, 5, 0}},
       {{200, 3, 3, 1}},
       200},
      {"guide over but task 10045 held: main first",
       true,
       {{10045, 0, 1, 0}, {100, 5, 5, 0}},
       {{200, 3, 3, 1}},
       100},
      {"guide running: main first", false, {{100, 5, 5, 0}}, {{200, 3, 3, 1}}, 100},
      {"finished daily with status 2 is no reward; daily work first",
       true,
       {{100, 1, 5, 0}},
       {{200, 3, 3, 2}, {201, 0, 3, 0}},
       201},
      {"guide running: main work before daily work",
       false,
       {{100, 1, 5, 0}},
       {{201, 0, 3, 0}},
       100},
      {"only task 40000 and daily all done",
       true,
       {{40000, 0, 1, 0}},
       {{200, 3, 3, 2}, {201, 5, 3, 2}},
       40000},
      {"task 40000 yields to any other main task",
       false,
       {{40000, 0, 1, 0}, {101, 0, 9, 0}},
       {},
       101},
      {"finished main 40000 is a reward", false, {{40000, 1, 1, 0}}, {}, 40000},
      {"daily in progress with status 1 is not work", true, {}, {{200, 1, 3, 1}}, -1},
      {"empty lists", true, {}, {}, -1},
  };
  // The flag and both lists are set anew for each case, so the cases do not depend on their order.
  for (const Case& c : cases) {
    CBaseLayer::m_bIsNewPlayerIsOver = c.guideOver;
    fill(&IPublicData::m_task_info_main, c.main);
    fill(&IPublicData::m_task_info_everyday, c.daily);
    EXPECT_EQ(idOf(IPublicData::getCompleteTask()), c.expected) << c.name;
  }
}

// List 1 is the main list and list 2 the daily one; other list numbers give null from both
// lookups. The two functions differ only when the id is not found: one gives null, the other falls
// back to a row of the list.
TEST_F(PublicDataTasks, TaskLookupsTable) {
  // The rows sharing id 2 differ in progress, 5/5 and 0/1, so the address check below can tell
  // which one a lookup stops at.
  fill(&IPublicData::m_task_info_main, {{1, 0, 5, 0}, {2, 5, 5, 1}, {2, 0, 1, 0}});
  fill(&IPublicData::m_task_info_everyday, {{7, 0, 1, 0}, {8, 1, 1, 1}});
  const struct {
    int list;
    int id;
    // Exact match or nothing: id 0 is not a wildcard here and yields -1.
    int byId;  // getTaskInfoById
    // The fallback row. In the main list id 0 asks for the first finished task, here 2 at 5/5,
    // while an unknown id such as 9 gives the first row, 1. The daily list has no such preference:
    // id 0 gives 7 although 8 is finished.
    int by;    // getTaskInfoBy
  } cases[] = {
      {1, 2, 2, 2},  {1, 0, -1, 2}, {1, 9, -1, 1},  {2, 8, 8, 8},
      {2, 9, -1, 7}, {2, 0, -1, 7}, {3, 1, -1, -1}, {0, 1, -1, -1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(idOf(IPublicData::getTaskInfoById(c.list, c.id)), c.byId) << c.list << "/" << c.id;
    EXPECT_EQ(idOf(IPublicData::getTaskInfoBy(c.list, c.id)), c.by) << c.list << "/" << c.id;
  }
  // The row returned is the kept one: the first row with id 2 is the finished one.
  EXPECT_EQ(IPublicData::getTaskInfoById(1, 2), &IPublicData::m_task_info_main.task_list(1));

  // With id 0 and no finished main task, the first main task.
  fill(&IPublicData::m_task_info_main, {{3, 0, 5, 0}, {4, 1, 5, 0}});
  EXPECT_EQ(idOf(IPublicData::getTaskInfoBy(1, 0)), 3);

  // With empty lists there is no row to fall back to, so even the lenient lookup returns null.
  // Callers must check for that.
  fill(&IPublicData::m_task_info_main, {});
  fill(&IPublicData::m_task_info_everyday, {});
  EXPECT_EQ(IPublicData::getCompleteTask(), nullptr);
  EXPECT_EQ(IPublicData::getTaskInfoBy(1, 0), nullptr);
  EXPECT_EQ(IPublicData::getTaskInfoBy(2, 7), nullptr);
  EXPECT_EQ(IPublicData::getTaskInfoById(2, 7), nullptr);
}

// The achievement getter returns the first finished row, or the last row when none is finished. A
// result that is not null therefore does not prove that something is complete.
TEST_F(PublicDataTasks, AchievementLookups) {
  // The fixture has just emptied the list, and an empty list gives null.
  EXPECT_EQ(IPublicData::getCompleteAchievementTask(), nullptr);
  fillAchievements({{1, 0, 5, 0}, {2, 1, 5, 0}, {3, 0, 5, 0}});
  EXPECT_EQ(idOf(IPublicData::getCompleteAchievementTask()), 3);  // none finished: the last
  // Row 2 is already at status 2 and still wins over row 3, which is at 6/5 with status 1. Only
  // progress and list order decide here, not the status.
  fillAchievements({{1, 0, 5, 0}, {2, 5, 5, 2}, {3, 6, 5, 1}});
  EXPECT_EQ(idOf(IPublicData::getCompleteAchievementTask()), 2);
  EXPECT_EQ(idOf(IPublicData::getAchievementTaskBy(3)), 3);
  EXPECT_EQ(IPublicData::getAchievementTaskBy(4), nullptr);
}

// The form with a list number wants both conditions: progress has reached the goal and the status
// is exactly 1. Lists 1, 2 and 3 are main, daily and achievements; an unknown list or id gives
// false.
TEST_F(PublicDataTasks, ClaimableChecksTable) {
  // Each refusal has its own cause: row 2 has status 2, row 3 stands at 1/5 despite status 1, and
  // daily row 8 is finished but still at status 0.
  fill(&IPublicData::m_task_info_main, {{1, 5, 5, 1}, {2, 5, 5, 2}, {3, 1, 5, 1}});
  fill(&IPublicData::m_task_info_everyday, {{7, 2, 2, 1}, {8, 2, 2, 0}});
  fillAchievements({{20, 9, 9, 1}, {21, 9, 9, 2}, {22, 0, 9, 1}});
  const struct {
    int list;
    int id;
    bool claimable;
  } cases[] = {
      {1, 1, true},  {1, 2, false}, {1, 3, false},  {1, 99, false}, {2, 7, true},
      {2, 8, false}, {3, 20, true}, {3, 21, false}, {3, 22, false}, {4, 1, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IPublicData::checkCompleteTaskInfo(c.list, c.id), c.claimable)
        << c.list << "/" << c.id;
  }
  // The achievement form ignores the status.
  EXPECT_TRUE(IPublicData::checkCompleteTaskInfo(21));
  // Row 22 has status 1 but stands at 0/9, so progress alone fails it. Id 99 has no row, which
  // counts as not complete.
  EXPECT_FALSE(IPublicData::checkCompleteTaskInfo(22));
  EXPECT_FALSE(IPublicData::checkCompleteTaskInfo(99));
}

// Starts with finished rows at status 2 and one unfinished row, none of which may raise a flag.
// Later steps add one waiting reward at a time, to show which flags answer to which list.
TEST_F(PublicDataTasks, RewardWaitingFlags) {
  fill(&IPublicData::m_task_info_main, {{1, 5, 5, 2}, {2, 0, 5, 0}});
  fill(&IPublicData::m_task_info_everyday, {{7, 2, 2, 2}});
  fillAchievements({{20, 9, 9, 2}});
  EXPECT_FALSE(IPublicData::isHaveCompleteDevelopTask());
  EXPECT_FALSE(IPublicData::isHaveCompleteReward());
  EXPECT_FALSE(IPublicData::isHaveCompleteAchievement());
  EXPECT_FALSE(IPublicData::isHaveCompleteTaskInfo());

  // Finished and not claimed counts whatever the status (0 here).
  fill(&IPublicData::m_task_info_everyday, {{7, 2, 2, 2}, {8, 3, 2, 0}});
  // Task 8 stands at 3/2 with status 0. These flags accept it, whereas checkCompleteTaskInfo would
  // refuse the same row because it wants status 1.
  EXPECT_TRUE(IPublicData::isHaveCompleteReward());
  EXPECT_TRUE(IPublicData::isHaveCompleteTaskInfo());
  EXPECT_FALSE(IPublicData::isHaveCompleteDevelopTask());

  // With the daily list empty, the achievement is the only waiting reward left, so the combined
  // flag has to get its answer from there.
  fill(&IPublicData::m_task_info_everyday, {});
  fillAchievements({{20, 9, 9, 1}});
  EXPECT_TRUE(IPublicData::isHaveCompleteAchievement());
  EXPECT_TRUE(IPublicData::isHaveCompleteTaskInfo());
}

// Appends to the static reply, so a row's index is the order of the calls, counted from 0. The row
// id, parent id and activity id are three separate keys, and the functions under test differ in
// which one they match.
void addActivity(int id, int parent, int activityId, int max, int cur, int status) {
  msg::activity_info* a = IPublicData::m_activityInfosReply.add_activity_infos_list();
  a->set_id(id);
  a->set_parent_id(parent);
  a->set_activity_id(activityId);
  a->set_max_num(max);
  a->set_curr_num(cur);
  a->set_reward_status(status);
  a->set_data_time("");
  a->set_name("");
}

// The index is a position, not an id: activity(0) is the row added first.
const msg::activity_info& activity(int index) {
  return IPublicData::m_activityInfosReply.activity_infos_list(index);
}

// A push is matched by row id and stores the new count in any case. The status goes from 0 to 1
// only when the count reaches the maximum: row 1 gets 5 of 5 and becomes 1, row 3 gets 4 of 5 and
// stays 0. Row 2 is at status 2 and must not fall back to 1, or its reward could be offered again.
TEST_F(PublicDataTasks, ActivityPushRaisesClaimableButNotTaken) {
  addActivity(1, 10, 101, 5, 0, 0);
  addActivity(2, 10, 102, 5, 0, 2);
  addActivity(3, 20, 103, 5, 0, 0);
  msg::push_activity_change_send push;
  auto* change = push.add_activity_change_list();
  change->set_id(1);
  change->set_curr_num(5);
  change = push.add_activity_change_list();
  change->set_id(2);
  change->set_curr_num(9);
  change = push.add_activity_change_list();
  change->set_id(3);
  change->set_curr_num(4);
  change = push.add_activity_change_list();
  change->set_id(77);  // no such activity: ignored
  change->set_curr_num(1);
  IPublicData::updateActivityInfo(push);
  EXPECT_EQ(activity(0).curr_num(), 5);
  EXPECT_EQ(activity(0).reward_status(), 1);
  EXPECT_EQ(activity(1).curr_num(), 9);
  EXPECT_EQ(activity(1).reward_status(), 2);
  EXPECT_EQ(activity(2).curr_num(), 4);
  EXPECT_EQ(activity(2).reward_status(), 0);
  // The change for id 77 must not have added a row.
  EXPECT_EQ(IPublicData::m_activityInfosReply.activity_infos_list_size(), 3);
}

// The two keyed checks want a met goal and status 1, which only row 2 has. The check without a key
// is wider: a met goal with any status but 2 is enough, so row 1 counts there.
TEST_F(PublicDataTasks, ActivityQueriesTable) {
  // id, parent, activity_id, max, cur, status
  addActivity(1, 10, 101, 5, 5, 0);  // met, status 0
  addActivity(2, 20, 102, 5, 6, 1);  // met, claimable
  addActivity(3, 30, 103, 5, 4, 1);  // not met
  addActivity(4, 40, 104, 5, 5, 2);  // taken
  EXPECT_TRUE(IPublicData::checkCompleteActivityInfo());
  const struct {
    // One key is tried as a parent id and as an activity id. The two number ranges do not overlap,
    // so a query matching on the wrong field would show up as a wrong true.
    int key;
    bool byParent;
    bool byId;
  } cases[] = {
      {10, false, false},  {20, true, false},  {30, false, false},  {40, false, false},
      {101, false, false}, {102, false, true}, {103, false, false}, {104, false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IPublicData::checkCompleteActivityInfoByParent(c.key), c.byParent) << c.key;
    EXPECT_EQ(IPublicData::checkCompleteActivityInfoById(c.key), c.byId) << c.key;
  }

  // Matched by activity_id, not by row id: row 2 has activity id 102.
  IPublicData::setActivityCompletdStatus(2);
  // The call with 2 fits only a row id, so nothing may have changed.
  EXPECT_EQ(activity(1).reward_status(), 1);
  IPublicData::setActivityCompletdStatus(102);
  EXPECT_EQ(activity(1).reward_status(), 2);
  EXPECT_FALSE(IPublicData::checkCompleteActivityInfoById(102));
  EXPECT_TRUE(IPublicData::checkCompleteActivityInfo());  // row 1: met, status 0
  // Takes row 1 out although its status was 0. What remains is row 3 at 4/5 and two rows at status
  // 2, so nothing waits any more.
  IPublicData::setActivityCompletdStatus(101);
  EXPECT_FALSE(IPublicData::checkCompleteActivityInfo());
}

msg::arena_report arenaReport(int enemy, int type, int time) {
  msg::arena_report r;
  r.set_type(type);
  r.set_enemy_name("e");
  r.set_enemy_id(enemy);
  r.set_result(1);
  r.set_pos_prev(1);
  r.set_pos_after(2);
  r.set_time(time);
  // Merely asking for the mutable sub-message marks it as present, though it stays empty.
  r.mutable_replay();
  return r;
}

// New reports go to the front, and the list is held at 41 by dropping from the back. The flag
// rises only for a report of type 0 that is later than the saved time.
TEST(PublicDataArenaReports, BoundAndNewReportFlag) {
  IPublicData::m_arena_report_list.clear();
  IPublicData::m_haveNewArenaReport = false;
  IPublicData::m_ArenaReportOfflineTime = 1000;
  // One report more than the list keeps: enemy 1 falls off the back, leaving 42 at the front and 2
  // at the end. Time 500 lies before the saved 1000, so the flag stays down.
  for (int i = 1; i <= 42; ++i) IPublicData::addArenaReport(arenaReport(i, 0, 500));
  ASSERT_EQ(IPublicData::m_arena_report_list.size(), 41u);
  EXPECT_EQ(IPublicData::m_arena_report_list.front().enemy_id(), 42);
  EXPECT_EQ(IPublicData::m_arena_report_list.back().enemy_id(), 2);
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);  // all older than the saved time

  IPublicData::addArenaReport(arenaReport(50, 1, 2000));  // newer, but type 1
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
  IPublicData::addArenaReport(arenaReport(51, 0, 1000));  // not later
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
  // One past the saved time, while 1000 itself did not count: the comparison is strict.
  IPublicData::addArenaReport(arenaReport(52, 0, 1001));
  EXPECT_TRUE(IPublicData::m_haveNewArenaReport);
  // Three more reports came in and three old ones went out.
  EXPECT_EQ(IPublicData::m_arena_report_list.size(), 41u);
  // There is no fixture here, so the list and the flag are emptied by hand for the tests that
  // follow.
  IPublicData::m_arena_report_list.clear();
  IPublicData::m_haveNewArenaReport = false;
}

// Puts one entry into each kept reply first, so that a size of 0 later can only come from
// clearing.
TEST(PublicDataKeptReplies, ArenaLegionAndTaskStateSurviveResetDataButNotADroppedSession) {
  IPublicData::m_arena_rank_info.add_reports()->set_name("first");
  IPublicData::m_legion_log_info.add_log_list()->set_log_list("joined");
  IPublicData::m_produce_info.add_troops()->set_num(3);
  IPublicData::m_task_info_main.add_task_list()->set_id(1);
  IPublicData::m_activityInfosReply.add_activity_infos_list()->set_id(1);
  IPublicData::m_arena_report_list.push_back(arenaReport(1, 0, 1));
  IPublicData::m_haveNewArenaReport = true;

  // The arena ranking and the legion log must outlive this reset; the test looks at just these two
  // before going on.
  IPublicData::resetData();
  EXPECT_EQ(IPublicData::m_arena_rank_info.reports_size(), 1);
  EXPECT_EQ(IPublicData::m_legion_log_info.log_list_size(), 1);

  // Empties what resetData left, together with the task, activity and report state. The new-report
  // flag has to fall with the list, or it would announce reports that are gone.
  IPublicData::dropSession(true);
  EXPECT_EQ(IPublicData::m_arena_rank_info.reports_size(), 0);
  EXPECT_EQ(IPublicData::m_legion_log_info.log_list_size(), 0);
  EXPECT_EQ(IPublicData::m_produce_info.troops_size(), 0);
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 0);
  EXPECT_EQ(IPublicData::m_activityInfosReply.activity_infos_list_size(), 0);
  EXPECT_TRUE(IPublicData::m_arena_report_list.empty());
  EXPECT_FALSE(IPublicData::m_haveNewArenaReport);
}

}  // namespace
