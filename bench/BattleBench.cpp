// One battle tick's target searches with 150 buildings and 200 moving units:
// every unit takes a step along its heading (turning back at the map's edge),
// then every unit looks for the nearest enemy anywhere on the map and every
// building for the nearest enemy within a turret's range, as their ticks do.
// The buildings stand; the units move every tick, as troops do, so the
// searches meet the positions of a marching side. Reports the microseconds
// per tick (goal: at most 800 us) and the allocations per target query (goal:
// 0), against a plain scan of every entity in the same run over the same
// moves, which must choose the same target for every query of several moving
// ticks before anything is timed.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "BenchGoal.h"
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

constexpr float kMapWidth = 2560;
constexpr float kMapHeight = 1280;
constexpr float kStep = 1.5f;  // map points a tick: 90 a second at 60 ticks

struct Battle {
  CUnitMgr* mgr = nullptr;
  std::vector<CEntity*> buildings;
  std::vector<CEntity*> units;
  std::vector<engine::Vec2> headings;  // per unit, kStep long
  std::vector<CEntity*> all;

  Battle() {
    IPublicData::setSessionIdentity(kMe, "bench");
    mgr = CUnitMgr::create();
    mgr->retain();
    std::mt19937 rng(150200);
    std::uniform_real_distribution<float> x(0, kMapWidth), y(0, kMapHeight), turn(0, 6.2831853f);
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
      const float a = turn(rng);
      headings.emplace_back(kStep * std::cos(a), kStep * std::sin(a));
    }
    all = buildings;
    all.insert(all.end(), units.begin(), units.end());
  }
};

Battle& battle() {
  static Battle* b = new Battle();
  return *b;
}

// The tick's moves: every unit one step on, its heading turned back at an
// edge of the map. Through setPosition, as a battle moves its units.
void moveUnits(Battle& b) {
  for (size_t i = 0; i < b.units.size(); ++i) {
    engine::Vec2& h = b.headings[i];
    const engine::Vec2 at = b.units[i]->getPosition();
    if (at.x + h.x < 0 || at.x + h.x > kMapWidth) h.x = -h.x;
    if (at.y + h.y < 0 || at.y + h.y > kMapHeight) h.y = -h.y;
    b.units[i]->setPosition(at + h);
  }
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

// One tick of moves and searches by the plain scan.
void plainScanTick(Battle& b) {
  moveUnits(b);
  for (CEntity* u : b.units) benchmark::DoNotOptimize(nearestByScan(b.all, u, 1e9f));
  for (CEntity* t : b.buildings) benchmark::DoNotOptimize(nearestByScan(b.all, t, kTurretRange));
}

// Microseconds of a plain-scan tick, the best of several runs of 50 ticks:
// the reference measured in the same run.
double plainScanUsPerTick(Battle& b) {
  double best = 1e18;
  for (int run = 0; run < 5; ++run) {
    const auto t0 = std::chrono::steady_clock::now();
    for (int tick = 0; tick < 50; ++tick) plainScanTick(b);
    best = std::min(
        best,
        std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count() /
            50);
  }
  return best;
}

// The bucket search and the plain scan choose the same target for every
// query of several ticks of moving units.
bool sameTargets(Battle& b) {
  for (int tick = 0; tick < 30; ++tick) {
    moveUnits(b);
    for (CEntity* u : b.units) {
      if (b.mgr->getUnitNearest(u, 1e9f, true, 0, false) != nearestByScan(b.all, u, 1e9f)) {
        return false;
      }
    }
    for (CEntity* t : b.buildings) {
      if (b.mgr->getUnitNearest(t, kTurretRange, true, 0, false) !=
          nearestByScan(b.all, t, kTurretRange)) {
        return false;
      }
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
  const double referenceUs = plainScanUsPerTick(b);
  long queries = 0;
  const long before = g_allocations.load();
  const auto t0 = std::chrono::steady_clock::now();
  for (auto _ : state) {
    moveUnits(b);
    for (CEntity* u : b.units) {
      benchmark::DoNotOptimize(b.mgr->getUnitNearest(u, 1e9f, true, 0, false));
    }
    for (CEntity* t : b.buildings) {
      benchmark::DoNotOptimize(b.mgr->getUnitNearest(t, kTurretRange, true, 0, false));
    }
    queries += kUnits + kBuildings;
  }
  const long allocations = g_allocations.load() - before;
  state.counters["allocs_per_query"] =
      static_cast<double>(allocations) / static_cast<double>(queries);
  state.counters["us_per_tick"] = benchmark::Counter(
      1, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double usPerTick =
      1e6 * std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count() /
      static_cast<double>(state.iterations());
  state.counters["x_plain_scan"] = usPerTick / referenceUs;
  benchgoal::Goals goals(state, "BattleTickTargetSearch");
  goals.add("one tick", usPerTick, benchgoal::Way::AtMost, kGoalUsPerTick, "us");
  goals.add("allocations", static_cast<double>(allocations), benchgoal::Way::AtMost, 0,
            "in all");
}
BENCHMARK(BM_BattleTickTargetSearch)->Unit(benchmark::kMicrosecond);

void BM_BattleTickTargetSearchPlainScan(benchmark::State& state) {
  Battle& b = battle();
  for (auto _ : state) plainScanTick(b);
}
BENCHMARK(BM_BattleTickTargetSearchPlainScan)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
