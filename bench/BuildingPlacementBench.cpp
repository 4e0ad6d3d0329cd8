// The free-spot search of a newly bought building on a full 40 x 40 base
// (every building tile taken, so no spot fits): the home base's search,
// which tries each tile once and skips tiles off the map, against the plain
// search that scans every ring's whole square and moves the building for
// each candidate, measured in the same run. Both must leave the building on
// the same tile. Goal: the home base's search under 10 ms; the plain
// search's time over the home base's is shown beside it.
// Times are the thread's CPU time.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>

#include "BenchGoal.h"
#include "BaseMapBenchKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"

namespace {

constexpr double kGoalMs = 10.0;
constexpr int kPlayer = 7;
constexpr int kKind = 10002;

const char kEntities[] =
    "<EntityConfig path=\"5.0\"><Entity id=\"10002\" type=\"0\"><Tile value=\"0,0\"/>"
    "<SpriteFrame path=\"building@%d.plist\"/><Part name=\"body\" num=\"1\">"
    "<Status type=\"1\" lv=\"1\" path=\"jz_10002_%d.png\"/></Part></Entity>"
    "</EntityConfig>";
const char kBuildings[] =
    "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
    "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
    "<table_data name=\"t\"><row><field name=\"Fid\">10002</field><field name=\"Ftype\">2</field>"
    "<field name=\"Flevel\">1</field><field name=\"Fblood\">100</field></row>\n"
    "</table_data></database></mysqldump>\n";

using World = basebench::BaseMap;

// A full base: every building tile taken.
World& world() {
  static World w = basebench::makeBaseMap("placement-bench", kPlayer, kEntities, kBuildings,
                                          [](CTileMap* map, const engine::Vec2& tile) {
                                            return map->isBuildingArea(tile) ? kKind : 0;
                                          });
  return w;
}

CBuildingUnit* newBuilding(World& w) {
  return dynamic_cast<CBuildingUnit*>(w.units->createBuildingUnit(
      kPlayer, kKind, 0, w.map->convertTileToMapCoord(engine::Vec2(20, 20)), 0, false));
}

// Every candidate of every ring, the building moved for each.
void plainSearch(World& w, CBuildingUnit* b) {
  const engine::Vec2 t = w.map->convertMapToTileCoord(b->getPosition());
  const float rings = w.map->getTileSize().height;
  for (int r = 0; static_cast<float>(r) < rings; ++r)
    for (int dx = -r; dx <= r; ++dx)
      for (int dy = -r; dy <= r; ++dy) {
        const engine::Vec2 q = w.map->convertTileToMapCoord(engine::Vec2(
            std::trunc(t.x + static_cast<float>(dx)), std::trunc(t.y + static_cast<float>(dy))));
        b->moveBuilding(q, false);
        if (b->canBerth()) return;
      }
}

double cpuMs(std::clock_t from) {
  return 1e3 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

void BM_NoFreeSpot(benchmark::State& state) {
  World& w = world();
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  double homeMs = 0;
  double plainMs = 0;
  bool same = true;
  for (auto _ : state) {
    CBuildingUnit* plain = newBuilding(w);
    std::clock_t c0 = std::clock();
    plainSearch(w, plain);
    plainMs += cpuMs(c0);
    const engine::Vec2 plainEnd = plain->getPosition();
    w.units->removeUnit(plain);

    CBuildingUnit* b = newBuilding(w);
    c0 = std::clock();
    w.base->setBuildingUnit(b);
    homeMs += cpuMs(c0);
    same = same && b->getPosition() == plainEnd;
  }
  engine::setLogSink(previousSink);
  const double n = static_cast<double>(state.iterations());
  state.counters["home_ms"] = homeMs / n;
  state.counters["plain_ms"] = plainMs / n;
  state.counters["plain_over_home"] = homeMs > 0 ? plainMs / homeMs : 0;
  state.counters["same_tile"] = same ? 1 : 0;
  benchgoal::Goals goals(state, "NoFreeSpot");
  goals.add("the home base's search", homeMs / n, benchgoal::Way::AtMost, kGoalMs, "ms");
  goals.note(same ? "same tile as the plain search" : "NOT the plain search's tile");
}
BENCHMARK(BM_NoFreeSpot)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
