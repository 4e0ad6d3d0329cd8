// One simulated minute of a battle with 300 tanks and 150 buildings (140
// plain buildings, 10 turrets) on the sample map, stepped at 0.05 s frames
// in the battle screens' fixed steps: every unit searches, walks, turns and
// fires, every turret aims and fires, bullets fly and hit. Hit points are
// high enough that the minute is full. Reports ms per simulated minute and
// the CPU ms per simulated second, with the shots fired, which must not
// change with any speed-up: the same minute is fought once more at speeds 2
// and 4 (outside the count of instructions), "shots_speed_2" and
// "shots_speed_4" beside "shots", and "shots_differ" is 1 when any of them
// is not "shots".
//
// The goal is on the instructions of one simulated minute (at most 1.0 G),
// counted when callgrind is installed: the bench runs itself once more under
// it, counting only inside this benchmark (the battles' set-up, runs and
// teardown, not the program's start), and reads the total from its file.
// Instructions do not move with the load of the machine; the time does, so
// the time is shown without a goal.

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <string>

#include "BenchGoal.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/storage/FileUtils.h"
#include "support/HeadlessBattle.h"
// The bench links no test support library: the fixture's sources come along.
#include "support/FakeClock.cpp"
#include "support/FrameStepper.cpp"
#include "support/HeadlessBattle.cpp"

namespace {

using testsupport::HeadlessBattle;

constexpr double kGoalInstructionsPerMinute = 1.0e9;
constexpr int kIterations = 2;
constexpr const char* kChildMark = "BATTLE_MINUTE_UNDER_CALLGRIND";

// Instructions of all the battle runs of this bench run under callgrind, or
// -1 (no valgrind, or this is the run under it, or its file is unreadable).
double callgrindInstructions() {
  if (std::getenv(kChildMark) != nullptr) return -1;
  if (std::system("command -v valgrind >/dev/null 2>&1") != 0) return -1;
  char self[4096];
  const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) return -1;
  self[n] = '\0';
  const char* tmp = std::getenv("TMPDIR");
  const std::string out = std::string(tmp != nullptr ? tmp : "/tmp") + "/battle_minute." +
                          std::to_string(getpid()) + ".callgrind";
  const std::string cmd = std::string(kChildMark) +
                          "=1 valgrind --tool=callgrind --collect-atstart=no "
                          "--toggle-collect='*BM_BattleMinute*' "
                          "--callgrind-out-file=" + out + " '" + self +
                          "' --benchmark_filter=BM_BattleMinute >/dev/null 2>&1";
  double total = -1;
  if (std::system(cmd.c_str()) == 0) {
    std::ifstream in(out);
    std::string line;
    while (std::getline(in, line)) {
      // "summary: <Ir>" (older files: "totals: <Ir>").
      for (const char* key : {"summary: ", "totals: "}) {
        if (line.rfind(key, 0) == 0) total = std::strtod(line.c_str() + std::strlen(key), nullptr);
      }
    }
  }
  std::remove(out.c_str());
  return total;
}

HeadlessBattle::Scenario bigBattle() {
  HeadlessBattle::Scenario s;
  s.seed = 11;
  s.timeLimit = 60;
  for (int i = 0; i < 150; ++i) {
    HeadlessBattle::Unit b;
    b.nameId = i % 15 == 0 ? HeadlessBattle::kTurret : HeadlessBattle::kBuilding;
    b.tile = engine::Vec2(static_cast<float>(22 + (i % 15)), static_cast<float>(5 + (i / 15) * 3));
    b.hp = 1000000;
    b.attack = 5;
    b.fireRadius = 200;
    b.fireRate = 1.0f;
    (b.nameId == HeadlessBattle::kTurret ? s.turrets : s.buildings).push_back(b);
  }
  for (int i = 0; i < 300; ++i) {
    HeadlessBattle::Unit u;
    u.tile = engine::Vec2(static_cast<float>(2 + (i % 15)), static_cast<float>(2 + (i / 15) % 36));
    u.hp = 1000000;
    u.attack = 5;
    u.fireRadius = 80;
    u.fireRate = 1.0f;
    u.moveSpeed = 1.0f;
    s.wave.push_back(u);
  }
  return s;
}

void BM_BattleMinute(benchmark::State& state) {
  RESOLUTION = 1;
  IPublicData::setSessionIdentity(HeadlessBattle::kAttacker, "s");
  auto* files = engine::FileUtils::getInstance();
  std::string root = GAME_RESOURCE_DIR;
  if (!root.empty() && root.back() != '/') root += '/';
  files->setDefaultResourceRootPath(root);
  auto* director = engine::Director::getInstance();
  if (director->getOpenGLView() == nullptr)
    director->setOpenGLView(engine::GLView::create("bench"));
  engine::Scene* scene = engine::Scene::create();
  director->runWithScene(scene);
  director->mainLoop(0.05f);
  testsupport::FrameStepper frames;
  HeadlessBattle battle(scene, frames);
  const HeadlessBattle::Scenario scenario = bigBattle();
  HeadlessBattle::Outcome outcome;
  // The battle's log lines are still made but kept nowhere: the figure is the
  // simulation's, not the terminal's.
  const engine::LogSink previousSink = engine::setLogSink([](const std::string&) {});
  double cpuSeconds = 0;
  for (auto _ : state) {
    const std::clock_t c0 = std::clock();
    outcome = battle.run(scenario);
    cpuSeconds += static_cast<double>(std::clock() - c0) / CLOCKS_PER_SEC;
    benchmark::DoNotOptimize(outcome.shotsFired);
  }
  // The same minute at the speed button's other speeds: the same steps, so
  // the same shots. Not under callgrind, whose count is the minute's at 1.
  bool spedUp = false;
  bool differ = false;
  if (std::getenv(kChildMark) == nullptr) {
    spedUp = true;
    for (float speed : {2.0f, 4.0f}) {
      HeadlessBattle::Scenario faster = scenario;
      faster.speed = speed;
      const HeadlessBattle::Outcome o = battle.run(faster);
      state.counters["shots_speed_" + std::to_string(static_cast<int>(speed))] = o.shotsFired;
      differ = differ || o.shotsFired != outcome.shotsFired;
    }
    state.counters["shots_differ"] = differ ? 1 : 0;
  }
  engine::setLogSink(previousSink);
  state.counters["shots"] = outcome.shotsFired;
  state.counters["simulated_s"] = outcome.elapsed;
  // Wall time per simulated second (seconds; the table shows it scaled).
  state.counters["s_per_simulated_s"] = benchmark::Counter(
      outcome.elapsed, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
  const double cpuMsPerSimulatedS =
      outcome.elapsed > 0
          ? 1e3 * cpuSeconds / static_cast<double>(state.iterations()) / outcome.elapsed
          : 0;
  state.counters["cpu_ms_per_simulated_s"] = cpuMsPerSimulatedS;
  const double instructions = callgrindInstructions();
  benchgoal::Goals goals(state, "BattleMinute");
  if (instructions > 0 && outcome.elapsed > 0) {
    const double perMinute = instructions / kIterations * 60.0 / outcome.elapsed;
    state.counters["instructions_per_minute"] = perMinute;
    goals.add("instructions a simulated minute", perMinute / 1e9, benchgoal::Way::AtMost,
              kGoalInstructionsPerMinute / 1e9, "G");
  } else {
    goals.note("no instruction count (callgrind is not installed)");
  }
  if (spedUp)
    goals.add("speeds 2 and 4 firing other shots", differ ? 1 : 0, benchgoal::Way::AtMost, 0, "");
}
BENCHMARK(BM_BattleMinute)->Unit(benchmark::kMillisecond)->Iterations(kIterations);

}  // namespace

BENCHMARK_MAIN();
