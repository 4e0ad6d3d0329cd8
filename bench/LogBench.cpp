// Cost of one engine log line into a sink that keeps nothing, formatted and
// made by the caller, against a bare snprintf of the same line measured in
// the same run.
#include <benchmark/benchmark.h>

#include <cstdio>

#include "engine/core/Log.h"

static void BM_SnprintfReference(benchmark::State& state) {
  char buf[128];
  for (auto _ : state) {
    int n = std::snprintf(buf, sizeof buf, "reply %d took %d ms", 13, 42);
    benchmark::DoNotOptimize(n);
  }
}
BENCHMARK(BM_SnprintfReference);

static void BM_EngineLog(benchmark::State& state) {
  engine::LogSink previous = engine::setLogSink([](const std::string& line) {
    benchmark::DoNotOptimize(line.data());
  });
  for (auto _ : state) engine::log("reply %d took %d ms", 13, 42);
  engine::setLogSink(std::move(previous));
}
BENCHMARK(BM_EngineLog);

// A fixed line made by the caller (the dispatch's per-message line).
static void BM_EngineLogLine(benchmark::State& state) {
  engine::LogSink previous = engine::setLogSink([](const std::string& line) {
    benchmark::DoNotOptimize(line.data());
  });
  for (auto _ : state) engine::logLine("ProcessMsg cmd = 13");
  engine::setLogSink(std::move(previous));
}
BENCHMARK(BM_EngineLogLine);

BENCHMARK_MAIN();
