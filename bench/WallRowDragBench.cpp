// One touch-move event of the home base dragging a selected row of 40 wall
// pieces on a full 40 x 40 base (every other building tile taken): each move
// shifts the whole row by a tile and back, every piece is moved, tested for
// its place and the group shown unplaceable when a piece cannot stand.
// Measured beside the same event dragging one selected piece, in the same
// run. Goal: <= 1 ms per event (BenchGoal.h), with the row's time over the
// single piece's. Times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <string>
#include <vector>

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
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/TileScreen.h"

namespace {

constexpr double kGoalMs = 1.0;
constexpr int kPlayer = 7;
constexpr int kYard = 10002;
constexpr int kWall = 30000;
constexpr float kRow = 10;

const char kEntities[] =
    "<EntityConfig path=\"5.0\"><Entity id=\"10002\" type=\"0\"><Tile value=\"0,0\"/>"
    "<SpriteFrame path=\"building@%d.plist\"/><Part name=\"body\" num=\"1\">"
    "<Status type=\"1\" lv=\"1\" path=\"jz_10002_%d.png\"/></Part></Entity>"
    "<Entity id=\"30000\" type=\"1\"><Tile value=\"0,0\"/>"
    "<SpriteFrame path=\"building@%d.plist\"/><Part name=\"body\" num=\"1\">"
    "<Status type=\"1\" lv=\"1\" path=\"jz_30000_%d.png\"/></Part></Entity>"
    "</EntityConfig>";
const char kBuildings[] =
    "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
    "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n"
    "<table_data name=\"t\"><row><field name=\"Fid\">10002</field><field name=\"Ftype\">2</field>"
    "<field name=\"Flevel\">1</field><field name=\"Fblood\">100</field></row>\n"
    "<row><field name=\"Fid\">30000</field><field name=\"Ftype\">3</field>"
    "<field name=\"Flevel\">1</field><field name=\"Fblood\">50</field></row>\n"
    "</table_data></database></mysqldump>\n";

struct World : basebench::BaseMap {
  std::vector<CBuildingUnit*> row;
};

// Every other building tile taken, the wall row on row kRow.
World& world() {
  static World w = [] {
    World out;
    std::vector<CBuildingUnit*>& row = out.row;
    static_cast<basebench::BaseMap&>(out) = basebench::makeBaseMap(
        "wall-drag-bench", kPlayer, kEntities, kBuildings,
        [](CTileMap* map, const engine::Vec2& tile) {
          if (tile.y == kRow) return kWall;
          return map->isBuildingArea(tile) ? kYard : 0;
        },
        [&row](const engine::Vec2& tile, CBuildingUnit* b) {
          if (tile.y == kRow) row.push_back(b);
        });
    return out;
  }();
  return w;
}

engine::Vec2 screenOf(CTileMap* map, engine::Vec2 tile) {
  return testsupport::screenOfTile(map, tile);
}

double cpuMs(std::clock_t from) {
  return 1e3 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

// Grabs the selection at its first piece and moves the finger a tile down
// and back `events` times; CPU milliseconds per move event.
double dragMs(World& w, const std::vector<CBuildingUnit*>& selection, int events) {
  w.base->setMultiSelect(selection);
  const engine::Vec2 tile = w.map->convertMapToTileCoord(selection.front()->getPosition());
  const engine::Vec2 home = screenOf(w.map, tile);
  const engine::Vec2 below = screenOf(w.map, tile + engine::Vec2(0, 1));
  engine::Touch touch;
  touch.setTouchInfo(0, home);
  w.base->onTouchBegan(&touch, nullptr);
  const std::clock_t c0 = std::clock();
  for (int i = 0; i < events; ++i) {
    touch.moveTo(i % 2 == 0 ? below : home);
    w.base->onTouchMoved(&touch, nullptr);
  }
  const double ms = cpuMs(c0) / events;
  // Released where it started: the pieces stand again on their own tiles.
  touch.moveTo(home);
  w.base->onTouchMoved(&touch, nullptr);
  w.base->onTouchEnded(&touch, nullptr);
  w.base->setUnitSelect(nullptr);
  return ms;
}

void BM_DragRowOfForty(benchmark::State& state) {
  World& w = world();
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  constexpr int kEvents = 20;
  double rowMs = 0;
  double oneMs = 0;
  for (auto _ : state) {
    rowMs += dragMs(w, w.row, kEvents);
    oneMs += dragMs(w, {w.row.front()}, kEvents);
  }
  engine::setLogSink(previousSink);
  const double n = static_cast<double>(state.iterations());
  state.counters["row_ms"] = rowMs / n;
  state.counters["one_piece_ms"] = oneMs / n;
  state.counters["pieces"] = static_cast<double>(w.row.size());
  state.counters["row_over_one_piece"] = oneMs > 0 ? rowMs / oneMs : 0.0;
  benchgoal::Goals(state, "DragRowOfForty")
      .add("one move event", rowMs / n, benchgoal::Way::AtMost, kGoalMs, "ms");
}
BENCHMARK(BM_DragRowOfForty)->Unit(benchmark::kMillisecond)->Iterations(10);

}  // namespace

BENCHMARK_MAIN();
