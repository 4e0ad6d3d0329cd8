// The campaign stage map on the sample tables with a stage table of 300
// stages (30 pages):
//
// - opening the map and applying a stage list of all 300 stages (reply 45:
//   colours, stars, the newest page, the star bar), against the bare
//   protobuf parse of the same body measured in the same run; goal <= 15 ms;
// - one page turn by a drag (the pager's decision, the scroll, the star
//   bar's boxes of the new page); goal <= 0.5 ms.
//
// Each states its figure against its goal (BenchGoal.h). The stage list request goes to a session without a socket;
// the log goes to a silent sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/ConfigTable.h"
#include "data/CPveInfo.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "messages/msg.pb.h"
#include "SampleSceneBenchKit.h"
#include "support/StartRecordBuilder.cpp"

namespace {

constexpr double kGoalOpenMs = 15.0;
constexpr double kGoalTurnMs = 0.5;
constexpr int kStages = 300;

engine::Scene* g_scene = nullptr;

// The sample scene with a stage table of kStages rows in place of the shipped one.
engine::Scene* scene() {
  if (g_scene != nullptr) return g_scene;
  g_scene = samplescene::scene();
  std::vector<testsupport::StartRecordBuilder::Row> rows;
  for (int id = 1; id <= kStages; ++id)
    rows.push_back({{"Fid", std::to_string(id)}, {"Fname", "Stage " + std::to_string(id)},
                    {"Fstamina", "6"}, {"Fuser_level", "1"},
                    {"Fposx", std::to_string(100 + 150 * ((id - 1) % 10))}, {"Fposy", "300"}});
  if (CPveInfo* sample = CPveInfo::getPveInfo()) sample->removeFromParent();
  auto* table = new CPveInfo();
  table->engine::Node::init();
  table->loadText(testsupport::StartRecordBuilder::dump(rows), "t_dict_pve.xml");
  table->setTag(ConfigTable::TAG_PVE_INFO);
  table->autorelease();
  g_scene->addChild(table);
  return g_scene;
}

std::string fullList() {
  msg::pve_mission_list_reply r;
  r.mutable_reply()->set_err_no(0);
  for (int id = 1; id <= kStages; ++id) {
    auto* m = r.add_mission_list();
    m->set_id(id);
    m->set_star(1 + id % 3);
  }
  for (int page = 1; page <= kStages / 10; ++page) {
    auto* s = r.add_rewards_status_list();
    s->set_page(page);
    s->set_status(1);
  }
  r.set_sweep_times(3);
  return r.SerializeAsString();
}

void deliver(PVELevelSelectLayer* map, const std::string& body) {
  std::string copy = body;
  copy.push_back('\0');
  map->msgRecvCallbacks(45, copy.data(), static_cast<int>(body.size()));
}

void BM_OpenWithFullStageList(benchmark::State& state) {
  engine::Scene* s = scene();
  const std::string body = fullList();
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    PVELevelSelectLayer* map = PVELevelSelectLayer::create();
    deliver(map, body);
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    map->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
    state.ResumeTiming();
  }
  (void)s;
  const auto p0 = std::chrono::steady_clock::now();
  msg::pve_mission_list_reply parsed;
  benchmark::DoNotOptimize(parsed.ParseFromString(body));
  const double bare = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - p0).count();
  state.counters["open_ms"] = ms;
  state.counters["bare_parse_ms"] = bare;
  state.counters["ratio_to_parse"] = bare > 0 ? ms / bare : 0;
  benchgoal::Goals(state, "StageMapOpen").add("the opening", ms, benchgoal::Way::AtMost, kGoalOpenMs, "ms");
}
BENCHMARK(BM_OpenWithFullStageList)->Unit(benchmark::kMillisecond);

void BM_PageTurn(benchmark::State& state) {
  scene();
  PVELevelSelectLayer* map = PVELevelSelectLayer::create();
  deliver(map, fullList());
  map->getNodeByLevelID(150);  // mid-map, so that both directions turn
  const float width = engine::Director::getInstance()->getVisibleSize().width;
  engine::Touch touch;
  bool forward = true;
  auto turn = [&] {
    const float from = width / 2;
    const float to = forward ? from - width * 0.2f : from + width * 0.2f;
    touch.setTouchInfo(0, engine::Vec2(from, 10));
    map->onTouchBegan(&touch, nullptr);
    touch.setTouchInfo(0, engine::Vec2(to, 10));
    map->onTouchMoved(&touch, nullptr);
    map->onTouchEnded(&touch, nullptr);
    forward = !forward;
  };
  for (auto _ : state) turn();
  constexpr int kTurns = 2000;
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < kTurns; ++i) turn();
  const double ms =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count() / kTurns;
  state.counters["turn_ms"] = ms;
  benchgoal::Goals(state, "StageMapTurn").add("a page turn", ms, benchgoal::Way::AtMost, kGoalTurnMs, "ms");
  map->removeFromParent();
}
BENCHMARK(BM_PageTurn)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
