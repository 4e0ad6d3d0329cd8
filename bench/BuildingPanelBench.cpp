// A building panel opened to its page content: the headquarters' panel on
// the sample layout ("ui/BaseInfoLayer_1.ExportJson"), stepped by frames past
// its opening (0.34 s), then its attached list filled with 20 dressed items,
// then closed. Twice, on the same work: with the layout's parsed description
// cached (BaseInfoLayout, LayoutReader::widgetFromDescription), as panels
// open, and with the file read and parsed again for every panel. Reports the
// milliseconds of a cached open (goal: at most 3 ms) and x_uncached, the
// cached open over the uncached one.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "PanelBenchKit.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/BaseInfoLayout.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ListView.h"
#include "widgets/CNodeButton.h"
#include "widgets/SheetSprites.h"

namespace {

constexpr double kGoalMs = 3.0;
constexpr int kItems = 20;
constexpr int kHeadquarters = 10000;

// One panel, opened to its page content with its list of 20, then gone;
// false when the panel did not open or did not hold its 20 items.
bool openToContent(bool cached) {
  panelbench::PanelWorld& w = panelbench::world(kHeadquarters);
  if (!cached) BaseInfoLayout::forget();
  BaseInfoLayer* panel =
      BaseInfoLayer::createWithType(w.building->getEntityID(), BaseInfoLayer::VIEW_INFO);
  if (panel == nullptr) return false;
  panel->retain();
  panelbench::stepFor(0.34f);
  std::vector<engine::Node*> items;
  items.reserve(kItems);
  for (int i = 0; i < kItems; ++i) {
    CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_xbgk_n.png"), nullptr, nullptr);
    if (item == nullptr) continue;
    panel->setIcon(item, "dwzs_tb_20001.png", i + 1, 1 + i % 5);
    items.push_back(item);
  }
  panel->initAttachListView(items);
  const bool whole = panel->getRootNode() != nullptr && panel->getListView() != nullptr &&
                     panel->getListView()->getItems().size() == static_cast<size_t>(kItems);
  panel->removeFromParent();
  panel->release();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  return whole;
}

void BM_BuildingPanelOpen(benchmark::State& state) {
  panelbench::PanelWorld& w = panelbench::world(kHeadquarters);
  if (w.building == nullptr) {
    state.SkipWithError("no headquarters on the sample map");
    return;
  }
  // The first parse fills the cache; both ways must build the whole panel.
  if (!openToContent(true) || !openToContent(false)) {
    state.SkipWithError("the panel did not open to its list of 20");
    return;
  }
  double cachedUs = 0;
  double uncachedUs = 0;
  for (auto _ : state) {
    cachedUs = panelbench::bestUs(3, 10, [] { openToContent(true); });
    uncachedUs = panelbench::bestUs(3, 10, [] { openToContent(false); });
  }
  const double ms = cachedUs / 1000;
  state.counters["open_ms"] = ms;
  state.counters["uncached_open_ms"] = uncachedUs / 1000;
  state.counters["x_uncached"] = uncachedUs > 0 ? cachedUs / uncachedUs : 0;
  benchgoal::Goals(state, "BuildingPanelOpen").add("a cached open", ms, benchgoal::Way::AtMost,
                                                   kGoalMs, "ms");
}
BENCHMARK(BM_BuildingPanelOpen)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
