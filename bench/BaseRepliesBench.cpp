// The home base's troop tick and its reply switch on the sample tables:
//
// - one production tick over 10 production buildings of 5 queued entries
//   each and 40 troop kinds present (every head still counting); goal
//   <= 20 us per tick;
// - 1,000 mixed replies (player information, a base of 120 buildings,
//   production lists with full queues) through CBaseLayer::msgRecvCallbacks,
//   against the bare protobuf parse of the same bodies measured in the same
//   run; goal <= 20 ms for the 1,000.
//
// Each states its figure against its goal (BenchGoal.h). The requests the replies make go to a session without a
// socket, which queues nothing; the log goes to a silent sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "base/CBaseLayer.h"
#include "data/ConfigTableSet.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "messages/msg.pb.h"

namespace {

constexpr double kGoalTickUs = 20.0;
constexpr double kGoalRepliesMs = 20.0;
constexpr int kReplies = 1000;
constexpr int kFirstKind = 20001;
constexpr int kTableKinds = 5;  // the sample troop table's kinds

void silenceLog() {
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
}

CBaseLayer* g_base = nullptr;

CBaseLayer* base() {
  if (g_base != nullptr) return g_base;
  silenceLog();
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({GAME_RESOURCE_DIR "/"});
  engine::Scene* scene = engine::Scene::create();
  engine::Director::getInstance()->runWithScene(scene);
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  ConfigTableSet::createAll(scene);
  IPublicData::setSessionIdentity(10001, "bench");
  g_base = CBaseLayer::create();
  return g_base;
}

msg::army_produce_info_reply FullQueues(int headTime) {
  msg::army_produce_info_reply r;
  r.mutable_reply()->set_err_no(0);
  r.set_max_troops(1000000);
  for (int b = 0; b < 10; ++b) {
    msg::barrack_info* barrack = r.add_barracks();
    barrack->set_id(900 + b);
    for (int e = 0; e < 5; ++e) {
      msg::produce_info* p = barrack->add_produces();
      p->set_id(kFirstKind + (b + e) % kTableKinds);
      p->set_lv(1);
      p->set_build_num(5);
      p->set_build_time(headTime);
    }
  }
  for (int k = 0; k < 40; ++k) {
    msg::troop_info* t = r.add_troops();
    t->set_id(kFirstKind + k);
    t->set_lv(1);
    t->set_num(3);
  }
  return r;
}

void BM_ProductionTick(benchmark::State& state) {
  CBaseLayer* layer = base();
  // Heads that count for a very long time: every tick takes the counting
  // path of all ten buildings.
  IPublicData::m_produce_info = FullQueues(INT_MIN / 2);
  for (auto _ : state) layer->updateTroopsInfo(1.0f);
  const auto t0 = std::chrono::steady_clock::now();
  constexpr int kTicks = 10000;
  for (int i = 0; i < kTicks; ++i) layer->updateTroopsInfo(1.0f);
  const double us =
      std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
      kTicks;
  state.counters["tick_us"] = us;
  benchgoal::Goals(state, "ProductionTick").add("one tick", us, benchgoal::Way::AtMost, kGoalTickUs, "us");
}
BENCHMARK(BM_ProductionTick)->Unit(benchmark::kMicrosecond);

struct Body {
  int cmd;
  std::string bytes;
};

std::vector<Body> MixedBodies() {
  msg::user_info_reply info;
  info.mutable_reply()->set_err_no(0);
  info.mutable_resource()->set_gold(5000);
  info.set_worker(2);
  info.set_map_index(1);
  msg::base_info_reply baseInfo;
  baseInfo.mutable_reply()->set_err_no(0);
  for (int i = 0; i < 120; ++i) {
    msg::build_info* b = baseInfo.add_builds();
    b->set_id(2000 + i);
    b->set_type(30000);
    b->set_lv(1);
    b->set_posx(i % 40);
    b->set_posy(i / 40);
  }
  const std::string produce = FullQueues(0).SerializeAsString();
  std::vector<Body> bodies;
  for (int i = 0; i < kReplies; ++i) {
    switch (i % 3) {
      case 0: bodies.push_back({13, info.SerializeAsString()}); break;
      case 1: bodies.push_back({14, baseInfo.SerializeAsString()}); break;
      default: bodies.push_back({17, produce}); break;
    }
  }
  return bodies;
}

double bareParseMs(const std::vector<Body>& bodies) {
  const auto t0 = std::chrono::steady_clock::now();
  size_t n = 0;
  for (const Body& b : bodies) {
    if (b.cmd == 13) {
      msg::user_info_reply r;
      n += r.ParseFromString(b.bytes);
    } else if (b.cmd == 14) {
      msg::base_info_reply r;
      n += r.ParseFromString(b.bytes);
    } else {
      msg::army_produce_info_reply r;
      n += r.ParseFromString(b.bytes);
    }
  }
  benchmark::DoNotOptimize(n);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

void BM_MixedReplies(benchmark::State& state) {
  CBaseLayer* layer = base();
  const std::vector<Body> bodies = MixedBodies();
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const Body& b : bodies)
      layer->msgRecvCallbacks(b.cmd, const_cast<char*>(b.bytes.data()),
                              static_cast<int>(b.bytes.size()));
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  }
  const double bare = bareParseMs(bodies);
  state.counters["replies_ms"] = ms;
  state.counters["bare_parse_ms"] = bare;
  state.counters["ratio_to_parse"] = bare > 0 ? ms / bare : 0;
  benchgoal::Goals(state, "MixedReplies").add("1,000 replies", ms, benchgoal::Way::AtMost,
                                               kGoalRepliesMs, "ms");
}
BENCHMARK(BM_MixedReplies)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
