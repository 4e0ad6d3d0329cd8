// The building shop opened over a base of 400 buildings with 60 building
// kinds in the table (20 per tab), all three tabs filled once create()
// returns. Goal: the opening under 8 ms. Beside it, measured in the same run
// and the same way, the bare walk of the same data: each of the 60 kinds'
// table rows looked up and its own living buildings counted over the unit
// manager. The shop's time over the bare walk is shown beside its goal.
// Times are the thread's CPU time; the log goes to a silent sink.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <string>

#include "BenchGoal.h"
#include "BaseMapBenchKit.h"
#include "battlesim/CEntity.h"
#include "buildings/ShopUILayer.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Log.h"
#include "engine/ui/ListView.h"

namespace {

constexpr double kGoalMs = 8.0;
constexpr int kPlayer = 7;
constexpr int kKinds = 60;
constexpr int kEntities = 400;
constexpr int kFirstKind = 10001;

std::string entities() {
  std::string xml = "<EntityConfig path=\"5.0\">";
  for (int k = 0; k <= kKinds; ++k)
    xml += "<Entity id=\"" + std::to_string(10000 + k) +
           "\" type=\"0\"><Tile value=\"0,0\"/><Part name=\"body\" num=\"1\"><Status type=\"1\" "
           "path=\"yard.png\"/></Part></Entity>";
  return xml + "</EntityConfig>";
}

std::string field(const char* name, const std::string& value) {
  return std::string("<field name=\"") + name + "\">" + value + "</field>";
}

// The headquarters at level 5 and 60 kinds over the three tabs.
std::string buildings() {
  std::string xml =
      "<?xml version=\"1.0\"?>\n<mysqldump><database name=\"game\">\n"
      "<table_structure name=\"t\"><field Field=\"Fid\"/></table_structure>\n<table_data name=\"t\">";
  xml += "<row>" + field("Fid", "10000") + field("Ftype", "1") + field("Flevel", "5") +
         field("Fname", "HQ") + field("Fbuild_max", "1,1,1,1,1") + field("Fhead_level", "9") +
         field("Fblood", "100") + "</row>\n";
  for (int k = 0; k < kKinds; ++k)
    xml += "<row>" + field("Fid", std::to_string(kFirstKind + k)) +
           field("Ftype", std::to_string(1 + k % 3)) + field("Flevel", "1") +
           field("Fname", "Kind " + std::to_string(k)) + field("Fhead_level", std::to_string(1 + k % 7)) +
           field("Fbuild_max", "2,4,6,8,10") + field("Fconsume_time", "90") + field("Fblood", "100") +
           (k % 11 == 5 ? field("Flock", "1") : std::string()) + "</row>\n";
  return xml + "</table_data></database></mysqldump>\n";
}

using World = basebench::BaseMap;

World& world() {
  static int placed = 0;
  static World w = basebench::makeBaseMap(
      "shop-bench", kPlayer, entities().c_str(), buildings().c_str(),
      [](CTileMap* map, const engine::Vec2& tile) {
        if (placed >= kEntities || !map->isBuildingArea(tile)) return 0;
        const int kind = placed == 0 ? 10000 : kFirstKind + placed % kKinds;
        ++placed;
        return kind;
      });
  static bool once = [] {
    static UIConfig* ui = new UIConfig();  // kept to the end: its destructor logs
    ui->init();
    w.scene->addChild(CMsgTxt::create());
    w.scene->addChild(CSoundConfig::create());
    w.scene->addChild(CSysParam::create());
    IPublicData::m_nCurWorker = 1;
    return true;
  }();
  (void)once;
  return w;
}

// The shop's data without its widgets: each kind's row and its own count.
int bareWalk() {
  CBuildingData* table = CBuildingData::getBuildingData();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  int total = 0;
  for (int k = 0; k < kKinds; ++k) {
    const int kind = kFirstKind + k;
    if (table != nullptr) total += table->findInfo(kind, 1) != nullptr ? 1 : 0;
    if (units == nullptr) continue;
    for (CEntity* e : units->getEntityByNameID(kind))
      if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) ++total;
  }
  return total;
}

double cpuMs(std::clock_t from) {
  return 1e3 * static_cast<double>(std::clock() - from) / CLOCKS_PER_SEC;
}

void BM_ShopOpening(benchmark::State& state) {
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  world();
  double shopMs = 0;
  double bareMs = 0;
  size_t cards = 0;
  for (auto _ : state) {
    std::clock_t c0 = std::clock();
    benchmark::DoNotOptimize(bareWalk());
    bareMs += cpuMs(c0);

    c0 = std::clock();
    ShopUILayer* shop = ShopUILayer::create();
    shopMs += cpuMs(c0);
    if (shop == nullptr) {
      state.SkipWithError("no shop");
      break;
    }
    cards = 0;
    for (int type = 1; type <= 3; ++type)
      if (auto* list = shop->getList(type)) cards += list->getItems().size();
    shop->removeFromParent();
    engine::AutoreleasePool::getInstance().drain();
  }
  engine::setLogSink(previousSink);
  const double n = static_cast<double>(state.iterations());
  state.counters["shop_ms"] = shopMs / n;
  state.counters["bare_ms"] = bareMs / n;
  state.counters["shop_over_bare"] = bareMs > 0 ? shopMs / bareMs : 0;
  state.counters["cards"] = static_cast<double>(cards);
  size_t standing = 0;
  if (CUnitMgr* units = CUnitMgr::getUnitMgr())
    for (int k = 0; k <= kKinds; ++k) standing += units->getEntityByNameID(10000 + k).size();
  state.counters["entities"] = static_cast<double>(standing);
  benchgoal::Goals(state, "ShopOpening")
      .add("the opening", shopMs / n, benchgoal::Way::AtMost, kGoalMs, "ms");
}
BENCHMARK(BM_ShopOpening)->Unit(benchmark::kMillisecond)->Iterations(20);

}  // namespace

BENCHMARK_MAIN();
