// The attack screen's own work per frame once the battle runs (the rating
// of the targets, the nothing-left check, the countdown and resource
// labels) with 300 entities on the map, 80 of them targets, beside the cost
// of the simulation's frame in the same run (the screen's update taken out
// of it). Reports microseconds per frame of each; the screen's goal is at
// most 50 us a frame.

#include <benchmark/benchmark.h>

#include <chrono>

#include "BenchGoal.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/core/Director.h"

#include "BattleScreenBenchKit.h"
// The bench links no test support library: the builder's sources come along.
#include "support/StartRecordBuilder.cpp"
#include "support/TempDir.cpp"

namespace {

using testsupport::StartRecordBuilder;

using battlebench::kFrame;
using battlebench::kPlayer;
constexpr int kTroops = 220;
constexpr double kGoalUs = 50;

using battlebench::BenchBattle;

void BM_BattleScreenFrame(benchmark::State& state) {
  battlebench::BattleScene bench("battle-screen-bench");
  engine::Director* director = bench.director();
  auto* battle = bench.startBattle<BenchBattle>();
  battle->BattleStart();
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  for (int i = 0; i < kTroops && map != nullptr && mgr != nullptr; ++i) {
    const engine::Vec2 tile(static_cast<float>(2 + i % 6), static_cast<float>(2 + i / 6));
    if (CEntity* e = mgr->createCombatUnit(kPlayer, StartRecordBuilder::kTank, 1,
                                           map->convertTileToMapCoord(tile), 0)) {
      e->setPropValue(CEntity::PROP_TOTAL_HP, engine::Value(1000000));
    }
  }
  // The screen's step is timed on its own; the frame loop runs the rest.
  battle->unscheduleUpdate();

  double screenUs = 0;
  double frameUs = 0;
  long frames = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    director->mainLoop(kFrame);
    const auto t1 = std::chrono::steady_clock::now();
    battle->update(kFrame);
    const auto t2 = std::chrono::steady_clock::now();
    frameUs += std::chrono::duration<double, std::micro>(t1 - t0).count();
    screenUs += std::chrono::duration<double, std::micro>(t2 - t1).count();
    ++frames;
  }
  const bool running = battle->isInBattle();
  const int targets = static_cast<int>(battle->getTargets().size());
  battle->removeFromParent();
  director->mainLoop(kFrame);
  const double screen = frames > 0 ? screenUs / static_cast<double>(frames) : 0;
  const double frame = frames > 0 ? frameUs / static_cast<double>(frames) : 0;
  state.counters["screen_us"] = screen;
  state.counters["simulation_frame_us"] = frame;
  benchgoal::Goals(state, "BattleScreenFrame").add("the screen's frame", screen,
                                                   benchgoal::Way::AtMost, kGoalUs, "us");
  state.counters["screen_share"] = frame > 0 ? screen / frame : 0;
  state.counters["targets"] = targets;
  state.counters["still_running"] = running ? 1 : 0;
}
BENCHMARK(BM_BattleScreenFrame)->Unit(benchmark::kMicrosecond)->Iterations(2000);

}  // namespace

BENCHMARK_MAIN();
