// A whole first ten-draw of the resource transformation screen on the
// sample resources: the screen opened on three cards, the reply handed
// over, 330 frames at 60 fps (the opening, ten rewards flying in with their
// crit marks, the dimming fade), the screen closed. Goal: the 330 frames take
// <= 20 ms of CPU time, and once the screen has gone the scene holds as many
// nodes and the action manager as many actions as before it opened.
//
// States draw_cpu_ms and the counts left against their goals (BenchGoal.h),
// with its ratio to 330 frames of the same scene without the screen measured in
// the same run, and the node and action counts left over after the close
// (0 meets it). The log goes to a silent sink.
#include <benchmark/benchmark.h>

#include <ctime>
#include <string>

#include "BenchGoal.h"
#include "data/CMsgTxt.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/actions/ActionManager.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "messages/msg.pb.h"
#include "SampleSceneBenchKit.h"
#include "progression/CResTransitionLayer.h"

namespace {

constexpr double kGoalMs = 20.0;
constexpr int kFrames = 330;

engine::Scene* scene() { return samplescene::scene(); }

msg::get_transform_res_consume_info_reply prices() {
  msg::get_transform_res_consume_info_reply r;
  r.mutable_reply()->set_err_no(0);
  for (int type = 1; type <= 3; ++type) {
    msg::consume_info* c = r.add_consume_infos();
    c->set_type(type);
    c->set_consume_type(4 - type);
    c->set_bug_one_consume(10);
    c->set_bug_ten_consume(90);
  }
  return r;
}

msg::transform_res_reply tenDraw() {
  msg::transform_res_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_type(1);
  for (int i = 0; i < 10; ++i) {
    msg::item_info* item = r.add_item_info_list();
    item->set_res_type(1 + i);
    item->set_num(20 + i);
    item->set_crit_times(i == 2 ? 3 : i == 7 ? 2 : 1);
    item->set_res_name("Points");
  }
  return r;
}

size_t nodes(const engine::Node* node) {
  size_t n = 1;
  for (const engine::Node* child : node->getChildren()) n += nodes(child);
  return n;
}

size_t actions() { return engine::Director::getInstance()->getActionManager()->getNumberOfRunningActions(); }

double cpuMs(const std::clock_t from) { return 1000.0 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC; }

double frames() {
  const std::clock_t t0 = std::clock();
  for (int i = 0; i < kFrames; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
  return cpuMs(t0);
}

void BM_TenDrawRevealed(benchmark::State& state) {
  engine::Scene* s = scene();
  const msg::get_transform_res_consume_info_reply offer = prices();
  const msg::transform_res_reply draw = tenDraw();
  engine::AutoreleasePool::getInstance().drain();
  const size_t nodesBefore = nodes(s), actionsBefore = actions();
  double ms = 0;
  long leftNodes = 0, leftActions = 0;
  for (auto _ : state) {
    CResTransitionLayer* screen = CResTransitionLayer::createWithConsumeInfos(offer, 1);
    if (screen == nullptr) {
      state.SkipWithError("no transformation screen");
      return;
    }
    screen->receMsg(draw);
    ms = frames();
    screen->removeFromParent();
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    engine::AutoreleasePool::getInstance().drain();
    leftNodes = static_cast<long>(nodes(s)) - static_cast<long>(nodesBefore);
    leftActions = static_cast<long>(actions()) - static_cast<long>(actionsBefore);
  }
  const double bare = frames();
  state.counters["draw_cpu_ms"] = ms;
  state.counters["bare_frames_cpu_ms"] = bare;
  state.counters["ratio_to_bare"] = bare > 0 ? ms / bare : 0;
  state.counters["nodes_left"] = static_cast<double>(leftNodes);
  state.counters["actions_left"] = static_cast<double>(leftActions);
  benchgoal::Goals goals(state, "TenDrawRevealed");
  goals.add("330 frames", ms, benchgoal::Way::AtMost, kGoalMs, "ms");
  goals.add("nodes left", static_cast<double>(leftNodes), benchgoal::Way::AtMost, 0, "");
  goals.add("actions left", static_cast<double>(leftActions), benchgoal::Way::AtMost, 0, "");
}
BENCHMARK(BM_TenDrawRevealed)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
