// The legion defence-base editor on a 44 x 44 base: the placement of a
// store building on the nearest spot where it fits (placeBuild), once with
// the first fit at ring 10 and once on a full base with no fit at all, each
// beside the plain search that scans every ring's whole square and moves
// the building for each candidate (both must end on the same tile); and one
// touch-move event dragging a selected run of 40 wall pieces, beside the
// home base's handler dragging the same run over the same map. Goals: the
// first fit at ring 10 under 1 ms, no fit under 16 ms, a drag event under
// 0.5 ms creating no node (the objects and the scene's nodes made during the
// events are counted; the building area's one flash per event makes three
// actions). Each states its figure against its goal (BenchGoal.h) with the
// reference's time over it.
// Times are the thread's CPU time.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "BaseMapBenchKit.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/base/Ref.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/SpriteFrameCache.h"
#include "legionbattle/RBBaseLayer.h"
#include "messages/msg.pb.h"
#include "support/TmxFile.h"
#include "support/TileScreen.h"

namespace {

constexpr int kPlayer = 7;
constexpr int kYard = 10002;
constexpr int kWall = 30000;
constexpr int kSide = 44;
constexpr int kRowY = 40;
constexpr int kRing = 10;
const engine::Vec2 kCentre(22, 22);
constexpr int kStoreEntries = 400;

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

bool inBuildingArea(int x, int y) { return x >= 2 && x <= kSide - 3 && y >= 2 && y <= kSide - 3; }

struct World {
  basebench::BaseMap base;
  RBBaseLayer* editor = nullptr;
  std::vector<CBuildingUnit*> row;
  int nextId = 20000;
};

// The editor's own base: every building tile nearer the centre than ring
// 10 taken, and the wall run on row kRowY; a store of many yards.
World& world() {
  static World w = [] {
    World out;
    out.base = basebench::makeBaseMap(
        "defence-edit-bench", kPlayer, kEntities, kBuildings,
        [](CTileMap*, const engine::Vec2&) { return 0; }, nullptr,
        testsupport::squareBaseTmx(kSide, GAME_RESOURCE_DIR "/map_ground@1.png"));
    // The editor's sheets, as the legion battle's screens have them loaded
    // when they open it; its set-up's log goes to a silent sink.
    for (const char* sheet : {"ui/battle@1.plist", "ui/baseinfo@1.plist"})
      engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(sheet);
    const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
    out.editor = RBBaseLayer::createWithUid(kPlayer);
    msg::get_rb_base_build_reply reply;
    reply.mutable_reply()->set_err_no(0);
    reply.set_target_uid(kPlayer);
    reply.set_map_index(1);
    int id = 1000;
    for (int x = 0; x < kSide; ++x) {
      for (int y = 0; y < kSide; ++y) {
        const bool near = std::abs(x - static_cast<int>(kCentre.x)) < kRing &&
                          std::abs(y - static_cast<int>(kCentre.y)) < kRing;
        const bool wall = y == kRowY;
        if (!inBuildingArea(x, y) || (!near && !wall)) continue;
        msg::build_info* b = reply.add_build_place_list();
        b->set_id(++id);
        b->set_type(wall ? kWall : kYard);
        b->set_lv(1);
        b->set_posx(x);
        b->set_posy(y);
      }
    }
    for (int i = 0; i < kStoreEntries; ++i) {
      auto* e = reply.add_build_store_list();
      e->set_id(50000 + i);
      e->set_type(kYard);
      e->set_lv(1);
    }
    const std::string body = reply.SerializeAsString();
    out.editor->msgRecvCallbacks(144, const_cast<char*>(body.data()), static_cast<int>(body.size()));
    CTileMap* map = out.editor->getTileMap();
    for (int x = 2; x <= kSide - 3; ++x) {
      out.row.push_back(CUnitMgr::getUnitMgr()->getBuildingByTile(
          engine::Vec2(static_cast<float>(x), static_cast<float>(kRowY))));
    }
    (void)map;
    engine::setLogSink(previousSink);
    return out;
  }();
  return w;
}

// Every other building tile taken too: no spot fits anywhere.
void fillTheBase(World& w) {
  static bool filled = false;
  if (filled) return;
  filled = true;
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  CTileMap* map = w.editor->getTileMap();
  for (int x = 2; x <= kSide - 3; ++x) {
    for (int y = 2; y <= kSide - 3; ++y) {
      const engine::Vec2 tile(static_cast<float>(x), static_cast<float>(y));
      if (map->isOccupy(tile, nullptr)) continue;
      w.editor->getUnitMgr()->createBuildingUnit(kPlayer, kYard, 1, map->convertTileToMapCoord(tile),
                                                 ++w.nextId, true);
    }
  }
  engine::setLogSink(previousSink);
}

double cpuMs(std::clock_t from) {
  return 1e3 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

// The plain search's work: the building made and lifted, every candidate of
// every whole square tried, the request encoded. Its end tile.
engine::Vec2 plainPlacement(World& w, const engine::Vec2& point) {
  CTileMap* map = w.editor->getTileMap();
  auto* b = dynamic_cast<CBuildingUnit*>(
      w.editor->getUnitMgr()->createBuildingUnit(kPlayer, kYard, 1, point, ++w.nextId, true));
  b->moveStart(false);
  const engine::Vec2 t = map->convertMapToTileCoord(point);
  const float rings = map->getTileSize().height;
  bool found = false;
  for (int r = 0; !found && static_cast<float>(r) < rings; ++r)
    for (int dx = -r; !found && dx <= r; ++dx)
      for (int dy = -r; dy <= r; ++dy) {
        b->moveBuilding(map->convertTileToMapCoord(engine::Vec2(
                            std::trunc(t.x + static_cast<float>(dx)),
                            std::trunc(t.y + static_cast<float>(dy)))),
                        false);
        if (b->canBerth()) {
          b->moveEnd(false);
          found = true;
          break;
        }
      }
  const engine::Vec2 end = map->convertMapToTileCoord(b->getPosition());
  msg::rb_build_place_send request;
  request.set_uid(kPlayer);
  request.set_session("s");
  request.set_legion_id(0);
  request.set_id(b->getEntityID());
  request.set_posx(static_cast<int>(end.x));
  request.set_posy(static_cast<int>(end.y));
  benchmark::DoNotOptimize(request.SerializeAsString());
  w.editor->getUnitMgr()->removeUnit(b);
  return end;
}

void placementBench(benchmark::State& state, const char* bench, double goalMs, const char* what) {
  World& w = world();
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  CTileMap* map = w.editor->getTileMap();
  const engine::Vec2 point = map->convertTileToMapCoord(kCentre);
  double editorMs = 0;
  double plainMs = 0;
  bool same = true;
  engine::Vec2 fit;
  for (auto _ : state) {
    std::clock_t c0 = std::clock();
    const engine::Vec2 plainEnd = plainPlacement(w, point);
    plainMs += cpuMs(c0);
    c0 = std::clock();
    w.editor->placeBuild(kYard, point);
    editorMs += cpuMs(c0);
    const std::vector<int> placed = w.editor->getSelectIds();
    CBuildingUnit* b = placed.empty() ? nullptr : CUnitMgr::buildingById(placed.front());
    if (b == nullptr) {
      same = false;
      continue;
    }
    fit = map->convertMapToTileCoord(b->getPosition());
    same = same && fit == plainEnd;
    w.editor->setUnitSelect(nullptr);
    w.editor->getUnitMgr()->removeUnit(b);
  }
  engine::setLogSink(previousSink);
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_ms"] = editorMs / n;
  state.counters["plain_ms"] = plainMs / n;
  state.counters["plain_over_editor"] = editorMs > 0 ? plainMs / editorMs : 0;
  state.counters["same_tile"] = same ? 1 : 0;
  benchgoal::Goals goals(state, bench);
  goals.add(what, editorMs / n, benchgoal::Way::AtMost, goalMs, "ms");
  char where[96];
  std::snprintf(where, sizeof where, "ends on (%.0f, %.0f), %s", fit.x, fit.y,
                same ? "the plain search's tile" : "NOT the plain search's tile");
  goals.note(where);
}

void BM_PlaceFirstFitAtRing10(benchmark::State& state) {
  placementBench(state, "PlaceFirstFitAtRing10", 1.0, "the placement");
}
BENCHMARK(BM_PlaceFirstFitAtRing10)->Unit(benchmark::kMillisecond)->Iterations(20);

engine::Vec2 screenOf(CTileMap* map, engine::Vec2 tile) {
  return testsupport::screenOfTile(map, tile);
}

// Grabs the run at its first piece and moves the finger a tile up and back
// `events` times through `screen`'s handlers; CPU ms per move event, and the
// objects made meanwhile in `made`.
size_t treeSize(engine::Node* node) {
  size_t n = 1;
  for (engine::Node* child : node->getChildren()) n += treeSize(child);
  return n;
}

template <class Screen>
double dragMs(Screen* screen, World& w, int events, long* made, long* nodes) {
  CTileMap* map = w.editor->getTileMap();
  screen->setMultiSelect(w.row);
  const engine::Vec2 tile = map->convertMapToTileCoord(w.row.front()->getPosition());
  const engine::Vec2 home = screenOf(map, tile);
  const engine::Vec2 above = screenOf(map, tile + engine::Vec2(0, -1));
  engine::Touch touch;
  touch.setTouchInfo(0, home);
  screen->onTouchBegan(&touch, nullptr);
  touch.moveTo(above);
  screen->onTouchMoved(&touch, nullptr);  // the first lift, outside the count
  const long before = engine::Ref::liveCount();
  const size_t treeBefore = treeSize(w.base.scene);
  const std::clock_t c0 = std::clock();
  for (int i = 0; i < events; ++i) {
    touch.moveTo(i % 2 == 0 ? home : above);
    screen->onTouchMoved(&touch, nullptr);
  }
  const double ms = cpuMs(c0) / events;
  *made += engine::Ref::liveCount() - before;
  *nodes += static_cast<long>(treeSize(w.base.scene)) - static_cast<long>(treeBefore);
  touch.moveTo(home);
  screen->onTouchMoved(&touch, nullptr);
  screen->onTouchEnded(&touch, nullptr);
  screen->setUnitSelect(nullptr);
  return ms;
}

void BM_DragRunOfForty(benchmark::State& state) {
  World& w = world();
  constexpr double kGoalMs = 0.5;
  constexpr int kEvents = 20;
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  double editorMs = 0;
  double homeMs = 0;
  long made = 0;
  long nodes = 0;
  long homeMade = 0;
  long homeNodes = 0;
  for (auto _ : state) {
    editorMs += dragMs(w.editor, w, kEvents, &made, &nodes);
    homeMs += dragMs(w.base.base, w, kEvents, &homeMade, &homeNodes);
  }
  const double events = static_cast<double>(state.iterations()) * kEvents;
  engine::setLogSink(previousSink);
  const double n = static_cast<double>(state.iterations());
  state.counters["editor_ms"] = editorMs / n;
  state.counters["home_ms"] = homeMs / n;
  state.counters["objects_per_event"] = static_cast<double>(made) / events;
  state.counters["nodes_made"] = static_cast<double>(nodes);
  state.counters["home_over_editor"] = editorMs > 0 ? homeMs / editorMs : 0;
  benchgoal::Goals goals(state, "DragRunOfForty");
  goals.add("one move event", editorMs / n, benchgoal::Way::AtMost, kGoalMs, "ms");
  goals.add("nodes made", static_cast<double>(nodes), benchgoal::Way::AtMost, 0, "");
}
BENCHMARK(BM_DragRunOfForty)->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_PlaceNoFit(benchmark::State& state) {
  fillTheBase(world());
  placementBench(state, "PlaceNoFit", 16.0, "the placement");
}
BENCHMARK(BM_PlaceNoFit)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

BENCHMARK_MAIN();
