// A 180 s replay at 1/60 s frames (100 buildings, 400 troops, 30 skills and
// 20 general-skill shows in the record) on the battle replay screen: the
// screen's own work per frame (its update: the stars, the labels, the
// clock, the queues, the due deaths and the end test) beside the
// simulation's frame in the same run (the frame loop with the screen's
// update taken out of it, plus the entities' replay step that the update
// calls, CUnitMgr::doActionList, timed on its own right after: the record's
// steps are placements only, consumed at creation, so the second call costs
// what the first costs without changing the battle). Reports microseconds
// per frame and the screen's share of the frame; the goal is a share of at
// most 0.10.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "BenchGoal.h"
#include "battlescreens/CBattleReplayLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "battlesim/CUnitMgr.h"
#include "battlesim/EntityAction.h"
#include "engine/core/Director.h"

#include "BattleScreenBenchKit.h"
// The bench links no test support library: the builder's sources come along.
#include "support/StartRecordBuilder.cpp"
#include "support/TempDir.cpp"

namespace {

using battlebench::kFrame;
using battlebench::kPlayer;
using testsupport::StartRecordBuilder;
constexpr int kBuildings = 100;
constexpr int kTroops = 400;
constexpr int kSkills = 30;
constexpr int kShows = 20;
constexpr double kGoalShare = 0.10;

msg::battle_report_info record() {
  msg::battle_report_info report;
  report.set_id(1);
  report.set_type(1);
  msg::battle_end_info* info = report.mutable_info();
  info->mutable_atk_user()->set_uid(kPlayer);
  info->mutable_def_user()->set_uid(150);
  msg::replay_info* replay = info->mutable_replay();
  replay->set_time_cost(0);
  for (int i = 0; i < kBuildings; ++i) {
    msg::build_send* b = replay->add_builds();
    msg::build_info* build = b->mutable_build();
    build->set_id(9000 + i);
    build->set_type(i == 0 ? StartRecordBuilder::kHeadquarters : StartRecordBuilder::kStore);
    build->set_lv(1 + i % 3);
    build->set_posx(i == 0 ? 20 : 12 + (i % 10) * 2);
    build->set_posy(i == 0 ? 20 : 24 + (i / 10));
    build->mutable_res_store()->set_gold(100);
    *info->add_builds() = *build;
  }
  for (int i = 0; i < kTroops; ++i) {
    msg::troop_send* t = replay->add_troops();
    t->set_uid(kPlayer);
    t->set_id(StartRecordBuilder::kTank);
    t->set_lv(1);
    t->set_entity_id(1 + i);
    msg::entity_action* place = t->add_action_list();
    place->set_type(ACTION_NONE);
    place->set_time(180.0f - 0.25f * static_cast<float>(i));
    place->set_posx(static_cast<float>(2 + i % 6));
    place->set_posy(static_cast<float>(2 + (i / 6) % 36));
  }
  for (int i = 0; i < kSkills; ++i) {
    msg::skill_send* s = replay->add_skills();
    s->set_uid(kPlayer);
    s->set_time(170.0f - 4.0f * static_cast<float>(i));
    s->set_posx(20);
    s->set_posy(20);
    s->set_skill_id(1);
    s->set_skill_lv(1);
  }
  for (int i = 0; i < kShows; ++i) {
    msg::gskill_send* g = replay->add_gskills();
    g->set_uid(i % 2 == 0 ? kPlayer : 150);
    g->set_gid(31);
    g->set_skill_id(1 + i % 5);
    g->set_time(175.0f - 8.0f * static_cast<float>(i));
  }
  return report;
}

void BM_ReplayScreenFrame(benchmark::State& state) {
  battlebench::BattleScene bench("replay-screen-bench");
  engine::Director* director = bench.director();
  double screenUs = 0;
  double frameUs = 0;
  double stepUs = 0;
  long frames = 0;
  for (auto _ : state) {
    msg::battle_report_info report = record();
    CBattleReplayLayer* replay = CBattleReplayLayer::createLayer(report);
    if (replay == nullptr) {
      state.SkipWithError("no replay screen");
      return;
    }
    director->getRunningScene()->addChild(replay, CBattleReplayLayer::kZOrder,
                                          CBattleReplayLayer::kTag);
    // The screen's step is timed on its own; the frame loop runs the rest.
    replay->unscheduleUpdate();
    const int limit = static_cast<int>((CBattleReplayLayer::kLeadIn +
                                        CBattleReplayLayer::kBattleTime) / kFrame) + 10;
    for (int i = 0; i < limit && !replay->isEnded(); ++i) {
      const auto t0 = std::chrono::steady_clock::now();
      director->mainLoop(kFrame);
      const auto t1 = std::chrono::steady_clock::now();
      replay->update(kFrame);
      const auto t2 = std::chrono::steady_clock::now();
      if (CUnitMgr* mgr = CUnitMgr::getUnitMgr()) mgr->doActionList(replay->getClock(), 0);
      const auto t3 = std::chrono::steady_clock::now();
      frameUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
      screenUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
      stepUs += std::chrono::duration<double, std::micro>(t3 - t2).count();
      ++frames;
    }
    if (WinSettlementLayer* s = WinSettlementLayer::getWinSettlementLayer()) s->removeFromParent();
    replay->removeFromParent();
    director->mainLoop(kFrame);
  }
  const double n = frames > 0 ? static_cast<double>(frames) : 1;
  const double step = stepUs / n;
  const double screen = std::max(0.0, screenUs / n - step);
  const double frame = frameUs / n + step;
  const double share = frame > 0 ? screen / frame : 0;
  state.counters["screen_us"] = screen;
  state.counters["entity_step_us"] = step;
  state.counters["simulation_frame_us"] = frame;
  state.counters["screen_share"] = share;
  benchgoal::Goals(state, "ReplayScreenFrame")
      .add("the screen's share of the frame", share, benchgoal::Way::AtMost, kGoalShare, "");
  state.counters["frames"] = static_cast<double>(frames);
}
BENCHMARK(BM_ReplayScreenFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
