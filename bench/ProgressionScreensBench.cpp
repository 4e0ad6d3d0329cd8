// The task and activities screens on the sample resources:
//
// - a daily list of 100 rows rebuilt by the task screen on a 60 reply;
//   goal <= 10 ms per rebuild;
// - the activities screen opened on 50 outline rows and 100 activities:
//   its menu and its first page; goal <= 10 ms per opening;
// - the military rank list opened on a 120 reply of 500 rows; goal <= 60 ms
//   per opening.
//
// Each states its figure against its goal (BenchGoal.h), with its ratio to
// the bare protobuf parse of the same reply measured in the same run. The requests go to a session without a socket; the log goes
// to a silent sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "BenchGoal.h"
#include "data/CActivityOutlineXml.h"
#include "data/CMsgTxt.h"
#include "data/ConfigTable.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "messages/msg.pb.h"
#include "SampleSceneBenchKit.h"
#include "progression/CActivityLayer.h"
#include "progression/CMilitaryRankLayer.h"
#include "progression/CTaskLayer.h"

namespace {

// The default goal of report(), which the task and activities benches rely on; the rank bench
// passes its own.
constexpr double kGoalMs = 10.0;
constexpr int kRows = 100;
// Sets both the outline rows and the activities, which come to 2 * kMenus, so each menu has two.
constexpr int kMenus = 50;

engine::Scene* scene() { return samplescene::scene(); }

// Progress and status cycle separately, so the rows mix their states: row 0 has status 2 at 0 of
// 2, row 5 has status 2 at 2 of 2, and row 2 has status 1 at 2 of 2. In all 20 of the 100 rows
// have status 2.
msg::get_task_info_reply dailyList() {
  msg::get_task_info_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_type(2);
  for (int i = 0; i < kRows; ++i) {
    auto* t = r.add_task_list();
    t->set_id(2000 + i);
    t->set_type(2);
    t->set_title("Daily task " + std::to_string(i));
    t->set_desc("Do the thing of the day, then claim the reward.");
    t->set_cond_item_cur(i % 3);
    t->set_cond_item_max(2);
    t->set_status(i % 5 == 0 ? 2 : 1);
    t->mutable_reward()->set_diamond(5);
    t->mutable_reward()->set_gold(100);
  }
  return r;
}

// Mean milliseconds to build, parse and destroy one Message. A new object on each pass keeps a
// parse from reusing storage of the last one. The sum of the results goes to DoNotOptimize so that
// the work has a visible use; `times` must be above zero, as it divides the total.
template <class Message>
double bareParseMs(const std::string& body, int times) {
  const auto t0 = std::chrono::steady_clock::now();
  size_t n = 0;
  for (int i = 0; i < times; ++i) {
    Message m;
    n += m.ParseFromString(body);
  }
  benchmark::DoNotOptimize(n);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() /
         times;
}

// `ms` is the time of the last iteration, not a mean, since the callers overwrite it on each pass.
// The ratio is 0 when the bare time is 0, which avoids a division by zero.
void report(benchmark::State& state, const char* bench, double ms, double bare,
            double goal = kGoalMs) {
  state.counters["screen_ms"] = ms;
  state.counters["bare_parse_ms"] = bare;
  state.counters["ratio_to_parse"] = bare > 0 ? ms / bare : 0;
  benchgoal::Goals(state, bench).add("the screen", ms, benchgoal::Way::AtMost, goal, "ms");
}

void BM_TaskListRebuild(benchmark::State& state) {
  scene();
  const msg::get_task_info_reply list = dailyList();
  // Filled before create(), so the shared copy and the reply handed over below hold the same 100
  // rows.
  IPublicData::m_task_info_everyday.CopyFrom(list);
  CTaskLayer* screen = CTaskLayer::create();
  if (screen == nullptr) {
    state.SkipWithError("no task screen");
    return;
  }
  // Serialized once outside the loop: the handler and the bare parse get the same bytes, and the
  // cost of writing them is in neither figure.
  const std::string body = list.SerializeAsString();
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    screen->msgRecvCallbacks(60, const_cast<char*>(body.data()), static_cast<int>(body.size()));
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Runs after the clock is read, so screen_ms leaves it out, though the benchmark's own time
    // per iteration includes it.
    engine::AutoreleasePool::getInstance().drain();
  }
  report(state, "TaskRebuild", ms, bareParseMs<msg::get_task_info_reply>(body, 100));
  screen->removeFromParent();
  engine::AutoreleasePool::getInstance().drain();
}
BENCHMARK(BM_TaskListRebuild)->Unit(benchmark::kMillisecond);

// The ids run from 1 to kMenus to match the parent ids in activities(). The two %s stay in the
// text as they are, since the string is only concatenated here.
std::string outlineDump() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">"
      "<table_data name=\"t_dict_activity_outline\">\n";
  for (int i = 1; i <= kMenus; ++i)
    xml += "<row><field name=\"Fid\">" + std::to_string(i) +
           "</field><field name=\"Fshow_type\">1</field><field name=\"Fname\">Activity " +
           std::to_string(i) + "</field><field name=\"Fimage\">hd_login</field>"
           "<field name=\"Fdesc\">From %s to %s: play every day.</field></row>\n";
  return xml + "</table_data></database></mysqldump>\n";
}

msg::get_activity_infos_reply activities() {
  msg::get_activity_infos_reply r;
  r.mutable_reply()->set_err_no(0);
  for (int i = 0; i < 2 * kMenus; ++i) {
    auto* a = r.add_activity_infos_list();
    a->set_id(i + 1);
    // Wraps round the menus: activities 0 and 50 both go to menu 1, 49 and 99 to menu 50.
    a->set_parent_id(1 + i % kMenus);
    a->set_activity_id(1000 + i);
    a->set_max_num(3);
    a->set_curr_num(i % 4);
    // Status 1 goes only to rows whose count has reached the maximum of 3, such as i = 3 or 7.
    a->set_reward_status(i % 4 == 3 ? 1 : 0);
    a->set_data_time("This week");
    a->set_name("Activity row " + std::to_string(i));
    a->mutable_reward()->set_diamond(10);
    a->mutable_reward()->set_gold(200);
  }
  for (int m = 1; m <= kMenus; ++m) {
    auto* d = r.add_activity_datetime_list();
    d->set_parent_id(m);
    d->set_start_time("2026-12-21 00:00:00");
    d->set_end_time("2027-01-03 23:59:59");
  }
  return r;
}

void BM_ActivityScreenOpening(benchmark::State& state) {
  engine::Scene* s = scene();
  // A table already present is taken out first, so the generated one replaces it.
  if (CActivityOutlineXml* old = CActivityOutlineXml::getActivityOutlineXml()) old->removeFromParent();
  auto* table = new CActivityOutlineXml();
  // The qualified call runs Node's own init even if the table overrides it; the rows come from
  // loadText.
  table->engine::Node::init();
  table->loadText(outlineDump(), "t_dict_activity_outline.xml");
  table->setTag(ConfigTable::TAG_ACTIVITY_OUTLINE_XML);
  s->addChild(table);
  // Drops the reference held since new, so it has to follow addChild, which leaves the table to
  // the scene.
  table->release();
  const msg::get_activity_infos_reply list = activities();
  IPublicData::m_activityInfosReply.CopyFrom(list);
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CActivityLayer* screen = CActivityLayer::create();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    if (screen == nullptr) {
      state.SkipWithError("no activities screen");
      return;
    }
    // Closing is kept out of the benchmark's time, and each opening starts with the previous
    // screen removed.
    state.PauseTiming();
    screen->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    state.ResumeTiming();
  }
  report(state, "ActivitiesOpening", ms,
         bareParseMs<msg::get_activity_infos_reply>(list.SerializeAsString(), 100));
}
BENCHMARK(BM_ActivityScreenOpening)->Unit(benchmark::kMillisecond);

constexpr int kRankRows = 500;
constexpr double kRankGoalMs = 60.0;

msg::get_rank_list_reply ranking() {
  msg::get_rank_list_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_type(1);
  for (int i = 0; i < kRankRows; ++i) {
    auto* row = r.add_rank_list();
    row->set_pos(i + 1);
    // Gives i + i % 3 against a position of i + 1, so rows move both ways: row 3 is at 4 from 3,
    // row 4 stays at 5, row 5 is at 6 from 7. Every seventh row has no previous position, among
    // them row 0, where the sum would be 0.
    if (i % 7 != 0) row->set_prev_pos(i + 1 + (i % 3) - 1);
    row->set_name("Commander " + std::to_string(i));
    row->set_rank(1 + i % 12);
    row->set_uid(i == 3 ? 10001 : 20000 + i);
    row->set_lv(1 + i % 60);
    row->set_legion_name(i % 2 == 0 ? "Iron Legion" : "");
    row->set_pvpatk_win(i * 3);
    row->set_pvpdef_win(i * 2);
    // Falls by 50 a row, from 100000 to 75050, so the medals agree with the order of the
    // positions.
    row->set_medal(100000 - 50 * i);
  }
  return r;
}

void BM_RankListOpening(benchmark::State& state) {
  scene();
  const msg::get_rank_list_reply list = ranking();
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    CMilitaryRankLayer* screen = CMilitaryRankLayer::createWithRankInfos(list);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    // Checked after the clock is read. A list that lacks rows when the create call returns would
    // give a low figure for less work, so the bench stops with an error instead.
    if (screen == nullptr || screen->getListView() == nullptr ||
        screen->getListView()->getItems().size() != static_cast<size_t>(kRankRows)) {
      state.SkipWithError("no rank list of every row");
      return;
    }
    state.PauseTiming();
    screen->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    state.ResumeTiming();
  }
  report(state, "MilitaryRankOpening", ms,
         bareParseMs<msg::get_rank_list_reply>(list.SerializeAsString(), 100), kRankGoalMs);
}
BENCHMARK(BM_RankListOpening)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
