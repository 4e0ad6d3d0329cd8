// The troop production panel on the sample tables, open on the first of 8
// barracks of 10 queued entries each:
//
// - one production second: the home base's production tick, which also
//   steps the open panel's countdown (every head still counting); goal
//   <= 50 us, with the same tick and no panel open as the reference;
// - 100 produceAnSolider calls on a barracks with room for all of them,
//   each serialising its 22 into the session's send queue (a session whose
//   server never answers, so the queue only grows); goal <= 5 ms for the
//   100, with the bare encoding of the same 100 requests as the reference.
//
// Each states its figure against its goal (BenchGoal.h), with its ratio to
// the reference. The log goes to a silent sink.
#include <benchmark/benchmark.h>

#include <chrono>
#include <climits>
#include <fstream>
#include <memory>
#include <string>

#include "BenchGoal.h"
#include "BaseMapBenchKit.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CMsgTxt.h"
#include "data/ConfigTableSet.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/EngineReset.h"
#include "engine/core/Log.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "widgets/CNodeButton.h"

namespace {

constexpr double kGoalSecondUs = 50.0;
constexpr double kGoalProduceMs = 5.0;
constexpr int kBarracks = 8;
constexpr int kEntries = 10;
constexpr int kFirstBarracks = 900;
constexpr int kFirstKind = 20001;
constexpr int kTableKinds = 5;  // the sample troop table's kinds
constexpr int kProduced = 100;

// The barracks of the bench: room for every unit it queues.
const char* const kBuildings =
    "<?xml version=\"1.0\"?><mysqldump><database name=\"game\">"
    "<table_data name=\"t_dict_buildings\"><row>"
    "<field name=\"Fid\">10009</field><field name=\"Ftype\">1</field>"
    "<field name=\"Flevel\">1</field><field name=\"Fname\">Barracks</field>"
    "<field name=\"Fbring_type\">4</field><field name=\"Fsoldier_max\">1000000</field>"
    "<field name=\"Fblood\">800</field></row></table_data></database></mysqldump>";

struct World {
  basebench::TempFolder folder;
  engine::Scene* scene = nullptr;
  basebench::BenchBase* base = nullptr;
  UIConfig* ui = nullptr;
};

// Held to the program's end, whose static teardown removes the world's
// folder; the engine objects it points at are the engine's.
std::unique_ptr<World> g_world;

World& world() {
  if (g_world != nullptr) return *g_world;
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  g_world = std::make_unique<World>();
  World& w = *g_world;
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(10001, "bench");
  w.folder = basebench::TempFolder("bench-troops");
  std::error_code ec;
  std::filesystem::create_directories(w.folder.path() + "/config", ec);
  std::ofstream(w.folder.path() + "/config/t_dict_buildings.xml") << kBuildings;
  auto* files = engine::FileUtils::getInstance();
  files->setSearchPaths({w.folder.path() + "/", GAME_RESOURCE_DIR "/"});
  auto* director = engine::Director::getInstance();
  director->setOpenGLView(engine::GLView::create("bench"));
  DEFAULT_RESOLUTION = director->getVisibleSize();
  w.scene = engine::Scene::create();
  director->runWithScene(w.scene);
  director->mainLoop(1.0f / 60);
  w.ui = new UIConfig();
  w.ui->init();
  w.scene->addChild(CMsgTxt::create());
  ConfigTableSet::createAll(w.scene);
  CTileMap* map = CTileMap::createWithMap(1, "base@%d.tmx", 1, true);
  w.scene->addChild(map);
  CUnitMgr* units = CUnitMgr::create();
  w.scene->addChild(units);
  w.base = basebench::BenchBase::make();
  w.scene->addChild(w.base, 0, CBaseLayer::kTag);
  w.base->release();
  for (int b = 0; b < kBarracks; ++b)
    units->createBuildingUnit(10001, 10009, 1,
                              map->convertTileToMapCoord(engine::Vec2(4 + 3 * b, 4)),
                              kFirstBarracks + b, false);
  // A session to a port nothing listens on: requests are encoded and queued.
  ComService::ShareComService()->StartComm("127.0.0.1", 1);
  return w;
}

// 8 barracks of 10 entries, whose heads count for a very long time.
void fillQueues() {
  msg::army_produce_info_reply& info = IPublicData::m_produce_info;
  info.Clear();
  info.set_max_troops(1000000);
  for (int b = 0; b < kBarracks; ++b) {
    msg::barrack_info* barrack = info.add_barracks();
    barrack->set_id(kFirstBarracks + b);
    for (int e = 0; e < kEntries; ++e) {
      msg::produce_info* p = barrack->add_produces();
      p->set_id(kFirstKind + (b + e) % kTableKinds);
      p->set_lv(1);
      p->set_build_num(5);
      p->set_build_time(INT_MIN / 2);
    }
  }
  IPublicData::m_nMaxTroops = 1000000;
  IPublicData::m_nCurTroops = 0;
}

// The panel on a barracks, past its opening.
TroopsProduceLayer* openPanel(int barracks) {
  TroopsProduceLayer* panel = TroopsProduceLayer::CreateWithID(barracks, BaseInfoLayer::VIEW_PRODUCE);
  for (int i = 0; i < 30; ++i) engine::Director::getInstance()->mainLoop(1.0f / 60);
  return panel;
}

void closePanel(TroopsProduceLayer* panel) {
  if (panel != nullptr) panel->removeFromParent();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
}

template <class F>
double microsPer(int n, F&& f) {
  const auto t0 = std::chrono::steady_clock::now();
  for (int i = 0; i < n; ++i) f();
  return std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() / n;
}

void BM_ProductionSecond(benchmark::State& state) {
  World& w = world();
  fillQueues();
  TroopsProduceLayer* panel = openPanel(kFirstBarracks);
  if (panel == nullptr) {
    state.SkipWithError("the panel did not open");
    return;
  }
  for (auto _ : state) w.base->updateTroopsInfo(1.0f);
  constexpr int kSeconds = 5000;
  const double us = microsPer(kSeconds, [&] { w.base->updateTroopsInfo(1.0f); });
  closePanel(panel);
  const double bare = microsPer(kSeconds, [&] { w.base->updateTroopsInfo(1.0f); });
  state.counters["second_us"] = us;
  state.counters["no_panel_us"] = bare;
  state.counters["ratio_to_no_panel"] = bare > 0 ? us / bare : 0;
  benchgoal::Goals(state, "ProductionSecond")
      .add("one production second", us, benchgoal::Way::AtMost, kGoalSecondUs, "us");
}
BENCHMARK(BM_ProductionSecond)->Unit(benchmark::kMicrosecond);

void BM_ProduceHundred(benchmark::State& state) {
  world();
  IPublicData::m_nSteel = INT_MAX;
  double ms = 0;
  int queued = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fillQueues();
    TroopsProduceLayer* panel = openPanel(kFirstBarracks + 1);
    ComService::ShareComService()->StopComm();
    ComService::ShareComService()->StartComm("127.0.0.1", 1);
    const int training = IPublicData::m_nTrainingTroops;
    state.ResumeTiming();
    const auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kProduced; ++i) panel->produceAnSolider();
    ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
    state.PauseTiming();
    // Each call queued one unit of population 1.
    queued = IPublicData::m_nTrainingTroops - training;
    closePanel(panel);
    state.ResumeTiming();
  }
  // The reference: the same 100 requests encoded alone.
  const auto t0 = std::chrono::steady_clock::now();
  size_t bytes = 0;
  for (int i = 0; i < kProduced; ++i) {
    msg::produce_army_send m;
    m.set_uid(10001);
    m.set_session("bench");
    m.set_id(kFirstKind);
    m.set_lv(1);
    m.set_num(1);
    m.set_barrack_id(kFirstBarracks + 1);
    bytes += m.SerializeAsString().size();
  }
  benchmark::DoNotOptimize(bytes);
  const double bare =
      std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
  if (queued != kProduced) state.SkipWithError("not every call queued a unit");
  state.counters["produce_ms"] = ms;
  state.counters["bare_encode_ms"] = bare;
  state.counters["ratio_to_encode"] = bare > 0 ? ms / bare : 0;
  benchgoal::Goals(state, "ProduceHundred")
      .add("100 productions", ms, benchgoal::Way::AtMost, kGoalProduceMs, "ms");
}
BENCHMARK(BM_ProduceHundred)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
