// Engine core costs, each reported with a ratio against a plain reference
// loop measured in the same run ("ratio" counter):
//  - one frame of 10,000 nodes, each with a running action and a scheduled
//    callback, against a loop calling 20,000 std::functions;
//  - a custom event with 100 listeners, against calling 100 std::functions;
//  - a tap (began + ended) through a 2,000-node scene in which every tenth
//    node listens, against one visit of the same scene.
#include <benchmark/benchmark.h>

#include <chrono>
#include <functional>
#include <vector>

#include "engine/actions/ActionInterval.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/core/EngineReset.h"
#include "engine/core/GLView.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"

namespace {

using Clock = std::chrono::steady_clock;

// Every benchmark calls this first and last. The closing call runs while the counters its
// callbacks hold by reference (fired, hits, asked) are still in scope; a callback run after the
// function returned would write to a dead local.
void freshEngine() {
  engine::EngineReset::runAll();
  engine::AutoreleasePool::getInstance().drain();
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
}

// Steps one frame before returning, so callers add their nodes to a scene that has already been
// through the main loop.
engine::Scene* runningScene() {
  engine::Scene* scene = engine::Scene::create();
  engine::Director::getInstance()->runWithScene(scene);
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  return scene;
}

// Seconds per call of `fn`, over `n` calls.
template <class F>
double timePerCall(long n, F&& fn) {
  auto start = Clock::now();
  for (long i = 0; i < n; ++i) fn();
  // n is the divisor, so callers must pass at least 1. The loop's own overhead is part of the
  // result.
  return std::chrono::duration<double>(Clock::now() - start).count() / static_cast<double>(n);
}

void BM_Frame10kNodesWithActionAndTimer(benchmark::State& state) {
  freshEngine();
  engine::Scene* scene = runningScene();
  long fired = 0;
  for (int i = 0; i < 10000; ++i) {
    engine::Node* n = engine::Node::create();
    scene->addChild(n);
    // Repeats without end, so the action is still running however many iterations the library
    // picks; a finite one would finish and make later frames cheaper.
    n->runAction(engine::RepeatForever::create(engine::RotateBy::create(1, 360)));
    n->schedule([&fired](float) { ++fired; }, "tick");
  }
  auto* director = engine::Director::getInstance();
  // One untimed frame first, so that first-frame work for the 10,000 new nodes stays out of the
  // figure.
  director->mainLoop(1.0f / 60);
  // Timed by hand as well as by the library, because the ratio needs the seconds per frame inside
  // this function.
  auto start = Clock::now();
  for (auto _ : state) director->mainLoop(1.0f / 60);
  double engineSeconds = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  // Reference: the bare per-frame work of 20,000 callbacks.
  std::vector<std::function<void(float)>> calls(20000, [&fired](float) { ++fired; });
  // Takes at least 10 passes, so a short run does not rest the ratio on one or two: 3 iterations
  // give 10 passes, 500 give 500.
  double reference = timePerCall(std::max<long>(10, static_cast<long>(state.iterations())), [&] {
    for (auto& c : calls) c(1.0f / 60);
  });
  benchmark::DoNotOptimize(fired);
  // Converted to microseconds here, since the Unit set at registration does not scale counters.
  state.counters["frame_us"] = engineSeconds * 1e6;
  state.counters["ratio"] = engineSeconds / reference;
  freshEngine();
}
BENCHMARK(BM_Frame10kNodesWithActionAndTimer)->Unit(benchmark::kMicrosecond);

void BM_CustomEvent100Listeners(benchmark::State& state) {
  freshEngine();
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  long hits = 0;
  for (int i = 0; i < 100; ++i)
    dispatcher->addCustomEventListener("levelUp", [&hits](engine::EventCustom*) { ++hits; });
  auto start = Clock::now();
  for (auto _ : state) dispatcher->dispatchCustomEvent("levelUp");
  double engineSeconds = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  // The 100 copies of the lambda all refer to the same hits, as the listeners do, so both sides do
  // equal work per call.
  std::vector<std::function<void()>> calls(100, [&hits] { ++hits; });
  double reference = timePerCall(static_cast<long>(state.iterations()), [&] {
    for (auto& c : calls) c();
  });
  benchmark::DoNotOptimize(hits);
  state.counters["ratio"] = engineSeconds / reference;
  freshEngine();
}
BENCHMARK(BM_CustomEvent100Listeners);

void BM_TouchThrough2000Nodes(benchmark::State& state) {
  freshEngine();
  engine::Scene* scene = runningScene();
  auto* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  long asked = 0;
  engine::Node* parent = scene;
  for (int i = 0; i < 2000; ++i) {
    engine::Node* n = engine::Node::create();
    n->setContentSize(engine::Size(10, 10));
    // Some depth: every hundredth node starts a new branch.
    (i % 100 == 0 ? scene : parent)->addChild(n, i % 7);
    // Changed only after the add, so node 0 goes under the scene and 1 to 99 under node 0, then
    // node 100 starts again: 20 branch heads with 99 children each, two levels in all.
    if (i % 100 == 0) parent = n;
    // Gives 200 listeners, 20 of them on the branch heads.
    if (i % 10 == 0) {
      auto* l = engine::EventListenerTouchOneByOne::create();
      // Returning false claims no touch, so one listener's answer does not take the tap from the
      // others. The captured n is a plain pointer, usable only while the scene keeps the node.
      l->onTouchBegan = [&asked, n](engine::Touch* t, engine::Event*) {
        ++asked;
        benchmark::DoNotOptimize(n->hitTest(t->getLocation()));
        return false;
      };
      dispatcher->addEventListenerWithSceneGraphPriority(l, n);
    }
  }
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
  int id = 0;
  float x = 5, y = 5;
  auto start = Clock::now();
  for (auto _ : state) {
    // One iteration is a whole tap: the same id in both calls pairs the end with its begin.
    view->handleTouchesBegin(1, &id, &x, &y);
    view->handleTouchesEnd(1, &id, &x, &y);
  }
  double engineSeconds = std::chrono::duration<double>(Clock::now() - start).count() /
                         static_cast<double>(state.iterations());
  long visited = 0;
  double reference = timePerCall(static_cast<long>(state.iterations()),
                                 [&] { scene->visit([&visited](engine::Node*) { ++visited; }); });
  benchmark::DoNotOptimize(asked);
  benchmark::DoNotOptimize(visited);
  state.counters["ratio_vs_visit"] = engineSeconds / reference;
  freshEngine();
}
BENCHMARK(BM_TouchThrough2000Nodes)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
