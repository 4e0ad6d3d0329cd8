// One battle tick's target searches with 150 buildings and 200 units: every
// unit looks for the nearest enemy anywhere on the map, every building for the
// nearest enemy within a turret's range, as their ticks do. Reports the
// microseconds per tick (goal: at most 800 us) and the allocations per target
// query (goal: 0), against a plain scan of every entity in the same run, which
// must choose the same target for every query before anything is timed.

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"

namespace {
std::atomic<long> g_allocations{0};
}  // namespace

void* operator new(std::size_t size) {
  g_allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

class CUnitMgrPeer {
 public:
  static bool add(CUnitMgr* mgr, CEntity* e) { return mgr->registerEntity(e); }
};

namespace {

constexpr int kMe = 1001;
constexpr int kThem = 2002;
constexpr int kBuildings = 150;
constexpr int kUnits = 200;
constexpr float kTurretRange = 300;

class BenchUnit : public CEntity {
 public:
  BenchUnit(int camp, int nameId, int type, engine::Vec2 pos) {
    init(camp, nameId, 0, 1);
    setPropValue(PROP_TOTAL_HP, engine::Value(100));
    setPropValue(PROP_UNIT_TYPE, engine::Value(type));
    setPropValue(PROP_GROUND_ATK, engine::Value(10));
    setPosition(pos);
  }
  void doActionList(float, float) override {}
  void refreshTarget(CEntity*) override {}
  bool IsCurrentGoalFulfilled() override { return false; }
  bool deadEnd(int, std::string) override { return false; }
};

struct Battle {
  CUnitMgr* mgr = nullptr;
  std::vector<CEntity*> buildings;
  std::vector<CEntity*> units;
  std::vector<CEntity*> all;

  Battle() {
    IPublicData::setSessionIdentity(kMe, "bench");
    mgr = CUnitMgr::create();
    mgr->retain();
    std::mt19937 rng(150200);
    std::uniform_real_distribution<float> x(0, 2560), y(0, 1280);
    for (int i = 0; i < kBuildings; ++i) {
      auto* b = new BenchUnit(kThem, 40 + i % 10, i % 3 == 0 ? UNIT_TURRET : UNIT_BUILDING,
                              engine::Vec2(x(rng), y(rng)));
      CUnitMgrPeer::add(mgr, b);
      buildings.push_back(b);
    }
    for (int i = 0; i < kUnits; ++i) {
      auto* u = new BenchUnit(kMe, 10 + i % 4, i % 5 == 0 ? UNIT_AIR : UNIT_TANK,
                              engine::Vec2(x(rng), y(rng)));
      CUnitMgrPeer::add(mgr, u);
      units.push_back(u);
    }
    all = buildings;
    all.insert(all.end(), units.begin(), units.end());
  }
};

Battle& battle() {
  static Battle* b = new Battle();
  return *b;
}

// The same choice by a plain scan of every entity (no side sets).
CEntity* nearestByScan(const std::vector<CEntity*>& all, CEntity* e, float maxDist) {
  float best = maxDist;
  CEntity* result = nullptr;
  for (CEntity* c : all) {
    if (c == e || c->isDead() || c->getType() == UNIT_WALL || c->getType() == 101) continue;
    if (!CUnitMgr::IsEnemy(e->getCamp(), c->getCamp())) continue;
    if (!CUnitMgr::MatchTargetType(c->getType(), e->getTargetType())) continue;
    const float d = e->getPosition().distance(c->getPosition());
    if (d < best && d > 0) {
      result = c;
      best = d;
    }
  }
  return result;
}

constexpr double kGoalUsPerTick = 800;

// The bucket search and the plain scan choose the same target for every
// query the tick makes.
bool sameTargets(Battle& b) {
  for (CEntity* u : b.units) {
    if (b.mgr->getUnitNearest(u, 1e9f, true, 0, false) != nearestByScan(b.all, u, 1e9f)) return false;
  }
  for (CEntity* t : b.buildings) {
    if (b.mgr->getUnitNearest(t, kTurretRange, true, 0, false) !=
        nearestByScan(b.all, t, kTurretRange)) {
      return false;
    }
  }
  return true;
}

void BM_BattleTickTargetSearch(benchmark::State& state) {
  Battle& b = battle();
  if (!sameTargets(b)) {
    state.SkipWithError("the bucket search and the plain scan chose different targets");
    return;
  }
  long queries = 0;
  const long before = g_allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    for (CEntity* u : b.units) {
      benchmark::DoNotOptimize(b.mgr->getUnitNearest(u, 1e9f, true, 0, false));
    }
    for (CEntity* t : b.buildings) {
      benchmark::DoNotOptimize(b.mgr->getUnitNearest(t, kTurretRange, true, 0, false));
    }
    queries += kUnits + kBuildings;
  }
  state.counters["allocs_per_query"] =
      static_cast<double>(g_allocations.load() - before) / static_cast<double>(queries);
  state.counters["us_per_tick"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double usPerTick =
      1e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
      static_cast<double>(state.iterations());
  state.counters["goal_us_per_tick"] = kGoalUsPerTick;
  state.counters["of_goal"] = usPerTick / kGoalUsPerTick;
}
BENCHMARK(BM_BattleTickTargetSearch)->Unit(benchmark::kMicrosecond);

void BM_BattleTickTargetSearchPlainScan(benchmark::State& state) {
  Battle& b = battle();
  for (auto _ : state) {
    for (CEntity* u : b.units) benchmark::DoNotOptimize(nearestByScan(b.all, u, 1e9f));
    for (CEntity* t : b.buildings) {
      benchmark::DoNotOptimize(nearestByScan(b.all, t, kTurretRange));
    }
  }
}
BENCHMARK(BM_BattleTickTargetSearchPlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
