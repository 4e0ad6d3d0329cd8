// The end record of an attack with 500 troop records, half of them dead
// (each death found by the index on entity id): microseconds per getEndCmd
// (goal: at most 2 ms), and the cost of one death record.

#include <benchmark/benchmark.h>

#include <chrono>
#include <vector>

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
constexpr int kRecords = 500;
constexpr double kGoalUs = 2000;

class BenchBattle : public battlebench::BenchBattle {
 public:
  static BenchBattle* create() { return engine::createNode<BenchBattle>(); }
  void place(int id, int entityId, const engine::Vec2& tile) {
    recordPlaced(m_vecAtkTroops, id, 1, kPlayer, entityId, tile, m_fTimer);
  }
  // The record is written once per battle; the bench writes it again.
  void freshRecord() { m_endInfo.Clear(); }

 protected:
  friend struct engine::Creator;
  BenchBattle() = default;
};

void BM_EndRecord(benchmark::State& state) {
  battlebench::BattleScene bench("end-record-bench");
  engine::Director* director = bench.director();
  auto* battle = bench.startBattle<BenchBattle>();
  battle->BattleStart();
  battle->unscheduleUpdate();
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  std::vector<CEntity*> troops;
  for (int i = 0; i < kRecords && map != nullptr && mgr != nullptr; ++i) {
    const engine::Vec2 tile(static_cast<float>(2 + i % 6), static_cast<float>(2 + (i / 6) % 30));
    if (CEntity* e = mgr->createCombatUnit(kPlayer, StartRecordBuilder::kTank, 1,
                                           map->convertTileToMapCoord(tile), 0)) {
      battle->place(StartRecordBuilder::kTank, e->getEntityID(), tile);
      troops.push_back(e);
    }
  }
  // Half of them die: each death finds its record through the index.
  const auto d0 = std::chrono::steady_clock::now();
  for (size_t i = 0; i < troops.size(); i += 2) battle->deadCallback(troops[i]);
  const auto d1 = std::chrono::steady_clock::now();

  double us = 0;
  long runs = 0;
  for (auto _ : state) {
    battle->freshRecord();
    const auto t0 = std::chrono::steady_clock::now();
    battle->getEndCmd();
    const auto t1 = std::chrono::steady_clock::now();
    us += std::chrono::duration<double, std::micro>(t1 - t0).count();
    ++runs;
  }
  const int written = battle->getEndRecord().replay().troops_size();
  battle->removeFromParent();
  director->mainLoop(kFrame);
  const double each = runs > 0 ? us / static_cast<double>(runs) : 0;
  state.counters["end_record_us"] = each;
  benchgoal::Goals(state, "EndRecord").add("one end record", each, benchgoal::Way::AtMost, kGoalUs,
                                           "us");
  state.counters["troop_records"] = written;
  state.counters["deaths_us_each"] =
      troops.empty() ? 0
                     : std::chrono::duration<double, std::micro>(d1 - d0).count() /
                           static_cast<double>((troops.size() + 1) / 2);
}
BENCHMARK(BM_EndRecord)->Unit(benchmark::kMicrosecond)->Iterations(200);

}  // namespace

BENCHMARK_MAIN();
