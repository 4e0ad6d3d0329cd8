// Creating every configuration table from a full-size set (a few thousand
// rows in the large tables), and the look-ups the battle makes per entity.
//
// Creation: the first loading's ConfigTableSet::createAll over the full-size
// set (FullTableSet.h). Reference, measured in the same run: one pass over
// the same bytes that copies them and counts the markup; "x_reference" is
// creation over that. The memory of the home base over this set is measured
// on the host itself (HomeBaseMemoryBench).
//
// Look-ups: getInfo (a copy of the row, as the screens take it) against
// findInfo (the stored row, the per-frame form), each followed by the getProp
// reads a battle unit makes, and the boss's per-level damage through the
// entity and weapon tables. Reference: one find of one column in one row,
// the least any look-up does; "x_reference" is each look-up over that.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "FullTableSet.h"
#include "data/CBossData.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CLevelupExpXml.h"
#include "data/CSysParam.h"
#include "data/CUnitConfig.h"
#include "data/CVipInfoData.h"
#include "data/ConfigTableSet.h"
#include "data/StaminaXMLData.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"

namespace {

using Clock = std::chrono::steady_clock;
using namespace fulltables;

void silenceLog() {
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
}

// The tables of the running scene the look-ups read; empty again whenever the
// engine is reset, which takes that scene and its tables away.
struct Loaded {
  CBuildingData* buildings = nullptr;
  CCorpsData* troops = nullptr;
  CBossData* bosses = nullptr;
};
Loaded g_loaded;

void freshEngine() {
  silenceLog();
  g_loaded = Loaded();
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  engine::FileUtils::getInstance()->setSearchPaths({fullSet().dir, GAME_RESOURCE_DIR "/"});
}

void resetStatics() {
  CSysParam::m_mapSysParam.clear();
  StaminaXMLData::m_pStaminaArray.clear();
  CLevelupExpXml::m_nMaxLv = 0;
  CVipInfoData::m_nMaxLv = 0;
}

size_t referencePass() {
  size_t marks = 0;
  for (const std::string& text : fullSet().texts) {
    std::string copy = text;
    marks += static_cast<size_t>(std::count(copy.begin(), copy.end(), '<'));
  }
  return marks;
}

double bestNs(int runs, const std::function<void()>& fn) {
  double best = 1e18;
  for (int i = 0; i < runs; ++i) {
    auto t0 = Clock::now();
    fn();
    best = std::min(best, std::chrono::duration<double, std::nano>(Clock::now() - t0).count());
  }
  return best;
}

double referenceNs() {
  static const double ns = bestNs(20, [] { benchmark::DoNotOptimize(referencePass()); });
  return ns;
}

constexpr double kGoalCreateMs = 100;

// One creation of every table and its freeing, timed apart.
bool createAndFree(double* createNs, double* freeNs, std::string* failure) {
  resetStatics();
  auto t0 = Clock::now();
  engine::Node* parent = engine::Node::create();
  parent->retain();
  std::vector<std::string> failed;
  const bool ok = ConfigTableSet::createAll(parent, &failed);
  auto t1 = Clock::now();
  parent->release();
  engine::AutoreleasePool::getInstance().drain();
  auto t2 = Clock::now();
  *createNs += std::chrono::duration<double, std::nano>(t1 - t0).count();
  *freeNs += std::chrono::duration<double, std::nano>(t2 - t1).count();
  if (!ok && failure != nullptr) *failure = failed.empty() ? "?" : failed.front();
  return ok;
}

void BM_CreateAllTables(benchmark::State& state) {
  freshEngine();
  // The first, cold creation is not counted.
  double coldCreate = 0, coldFree = 0;
  std::string failure;
  if (!createAndFree(&coldCreate, &coldFree, &failure)) {
    state.SkipWithError(("table failed: " + failure).c_str());
    return;
  }
  double createNs = 0, freeNs = 0;
  for (auto _ : state) {
    if (!createAndFree(&createNs, &freeNs, &failure)) {
      state.SkipWithError(("table failed: " + failure).c_str());
      return;
    }
  }
  const double n = static_cast<double>(state.iterations());
  state.counters["create_ms"] = createNs / n / 1e6;
  state.counters["free_ms"] = freeNs / n / 1e6;
  state.counters["cold_create_ms"] = coldCreate / 1e6;
  state.counters["x_reference"] = createNs / n / referenceNs();
  benchgoal::Goals(state, "AllTablesCreate").add("creation", createNs / n / 1e6,
                                                  benchgoal::Way::AtMost, kGoalCreateMs, "ms");
}

void BM_ReferencePass(benchmark::State& state) {
  for (auto _ : state) benchmark::DoNotOptimize(referencePass());
  state.counters["ms"] = referenceNs() / 1e6;
}

// --- per-entity look-ups on a running scene holding the full set ---

Loaded& loaded() {
  Loaded& l = g_loaded;
  if (!l.buildings) {
    freshEngine();
    resetStatics();
    engine::Scene* scene = engine::Scene::create();
    engine::Director::getInstance()->runWithScene(scene);
    engine::Director::getInstance()->mainLoop(1.0f / 60);
    ConfigTableSet::createAll(scene);
    l.buildings = CBuildingData::getBuildingData();
    l.troops = CCorpsData::getCorpsData();
    l.bosses = CBossData::getBossData();
  }
  return l;
}

BENCHMARK(BM_CreateAllTables)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_ReferencePass)->Unit(benchmark::kMillisecond);

constexpr const char* kBattleColumns[] = {"Fground_attack", "Fair_attack",  "Frange_of_fire",
                                          "Fspeed_of_fire", "Fdamage_type", "Fdamage_range",
                                          "Fdefense"};

// Per call: one row of a kind and level, then the battle's column reads.
template <class Table>
float readCopy(const Table* t, int id, int level) {
  MapRow row = t->getInfo(id, level);
  float sum = 0;
  for (const char* c : kBattleColumns) sum += Table::getProp(row, c);
  return sum;
}

template <class Table>
float readCached(const Table* t, int id, int level) {
  const MapRow* row = t->findInfo(id, level);
  static const MapRow empty;
  float sum = 0;
  for (const char* c : kBattleColumns) sum += Table::getProp(row ? *row : empty, c);
  return sum;
}

double lookupReferenceNs() {
  static const double ns = [] {
    MapRow row = {{"Fground_attack", "10"}, {"Fair_attack", "4"}, {"Fdefense", "3"}};
    constexpr int kCalls = 200000;
    double best = bestNs(5, [&] {
      for (int i = 0; i < kCalls; ++i) benchmark::DoNotOptimize(row.find("Fdefense"));
    });
    return best / kCalls;
  }();
  return ns;
}

template <class F>
void runLookups(benchmark::State& state, F&& call) {
  long i = 0;
  auto t0 = Clock::now();
  for (auto _ : state) benchmark::DoNotOptimize(call(i++));
  double perCall = std::chrono::duration<double, std::nano>(Clock::now() - t0).count() /
                   static_cast<double>(state.iterations());
  state.counters["ns_per_call"] = perCall;
  state.counters["x_reference"] = perCall / lookupReferenceNs();
}

void BM_BuildingGetInfoCopy(benchmark::State& state) {
  const CBuildingData* t = loaded().buildings;
  runLookups(state, [t](long i) {
    return readCopy(t, kFirstBuilding + static_cast<int>(i % kBuildingKinds),
                    1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_BuildingGetInfoCopy);

void BM_BuildingFindInfoCached(benchmark::State& state) {
  const CBuildingData* t = loaded().buildings;
  runLookups(state, [t](long i) {
    return readCached(t, kFirstBuilding + static_cast<int>(i % kBuildingKinds),
                      1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_BuildingFindInfoCached);

void BM_TroopGetInfoCopy(benchmark::State& state) {
  const CCorpsData* t = loaded().troops;
  runLookups(state, [t](long i) {
    return readCopy(t, kFirstTroop + static_cast<int>(i % kTroopKinds),
                    1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_TroopGetInfoCopy);

void BM_TroopFindInfoCached(benchmark::State& state) {
  const CCorpsData* t = loaded().troops;
  runLookups(state, [t](long i) {
    return readCached(t, kFirstTroop + static_cast<int>(i % kTroopKinds),
                      1 + static_cast<int>(i % 10));
  });
}
BENCHMARK(BM_TroopFindInfoCached);

// A boss placed as a unit: hit points, speed and both damages per level.
void BM_BossPerLevelValues(benchmark::State& state) {
  const CBossData* t = loaded().bosses;
  runLookups(state, [t](long i) {
    int id = kFirstBoss + static_cast<int>(i % kBosses);
    int level = 1 + static_cast<int>(i % 100);
    return static_cast<float>(t->getHp(id, level) + t->getGroundDamage(id, level) +
                              t->getAirDamage(id, level)) +
           t->getMoveSpeed(id, level);
  });
}
BENCHMARK(BM_BossPerLevelValues);

void BM_LookupReference(benchmark::State& state) {
  MapRow row = {{"Fground_attack", "10"}, {"Fair_attack", "4"}, {"Fdefense", "3"}};
  for (auto _ : state) benchmark::DoNotOptimize(row.find("Fdefense"));
  state.counters["ns_per_call"] = lookupReferenceNs();
}
BENCHMARK(BM_LookupReference);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
