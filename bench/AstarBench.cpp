// Path finding on a 128 x 128 map with 20 % blocked tiles and 1,000 random
// queries (a fixed seed): the production grid against the plain reference
// search, measured in the same run. Goal: the production search at least 3x
// faster. Both run the same queries and must return the same ends.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "battlesim/AstarReference.h"
#include "battlesim/CAstar.h"

namespace {

constexpr int kSide = 128;
constexpr int kBlockPercent = 20;
constexpr int kQueries = 1000;

struct Query {
  int sc, sr, gc, gr;
};

struct Scenario {
  std::vector<bool> blocked;
  std::vector<Query> queries;
};

const Scenario& scenario() {
  static const Scenario s = [] {
    Scenario out;
    std::mt19937 rng(128128);
    std::uniform_int_distribution<int> percent(0, 99), tile(0, kSide - 1);
    out.blocked.resize(kSide * kSide);
    for (size_t i = 0; i < out.blocked.size(); ++i) out.blocked[i] = percent(rng) < kBlockPercent;
    while (out.queries.size() < kQueries) {
      Query q{tile(rng), tile(rng), tile(rng), tile(rng)};
      if (q.sc != q.gc || q.sr != q.gr) out.queries.push_back(q);
    }
    return out;
  }();
  return s;
}

template <typename Grid>
void fill(Grid& grid) {
  const Scenario& s = scenario();
  for (int r = 0; r < kSide; ++r) {
    for (int c = 0; c < kSide; ++c) grid.SetOccupy(c, r, s.blocked[r * kSide + c]);
  }
}

// Runs every query once; returns a checksum of the end tiles.
long runProduction(CAstar& grid, bool avoid, bool walls) {
  long sum = 0;
  for (const Query& q : scenario().queries) {
    AstarNode* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, walls);
    sum += end->m_nCol * 131 + end->m_nRow + end->m_nG;
  }
  return sum;
}

long runReference(astarref::ReferenceAstar& grid, bool avoid, bool walls) {
  long sum = 0;
  for (const Query& q : scenario().queries) {
    astarref::Node* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, walls);
    sum += end->col * 131 + end->row + end->g;
  }
  return sum;
}

void perQueryCounter(benchmark::State& state) {
  // Seconds per query (printed with an SI prefix, "u" for microseconds).
  state.counters["per_query"] = benchmark::Counter(
      kQueries, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}

// Arg 0: blocks avoided (the connect path); arg 1: blocks crossed (the direct path).
void BM_AstarProduction(benchmark::State& state) {
  bool avoid = state.range(0) == 0;
  CAstar grid(kSide, kSide);
  fill(grid);
  for (auto _ : state) benchmark::DoNotOptimize(runProduction(grid, avoid, true));
  perQueryCounter(state);
}
BENCHMARK(BM_AstarProduction)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_AstarReference(benchmark::State& state) {
  bool avoid = state.range(0) == 0;
  astarref::ReferenceAstar grid(kSide, kSide);
  fill(grid);
  for (auto _ : state) benchmark::DoNotOptimize(runReference(grid, avoid, true));
  perQueryCounter(state);
}
BENCHMARK(BM_AstarReference)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Both searches alternately in each iteration; "speedup" is reference time
// over production time (goal >= 3).
void BM_AstarSpeedup(benchmark::State& state) {
  bool avoid = state.range(0) == 0;
  CAstar grid(kSide, kSide);
  astarref::ReferenceAstar ref(kSide, kSide);
  fill(grid);
  fill(ref);
  if (runProduction(grid, avoid, true) != runReference(ref, avoid, true)) {
    state.SkipWithError("production and reference ends differ");
    return;
  }
  using Clock = std::chrono::steady_clock;
  double prodSeconds = 0, refSeconds = 0;
  for (auto _ : state) {
    auto t0 = Clock::now();
    benchmark::DoNotOptimize(runProduction(grid, avoid, true));
    auto t1 = Clock::now();
    benchmark::DoNotOptimize(runReference(ref, avoid, true));
    auto t2 = Clock::now();
    prodSeconds += std::chrono::duration<double>(t1 - t0).count();
    refSeconds += std::chrono::duration<double>(t2 - t1).count();
  }
  state.counters["speedup"] = refSeconds / prodSeconds;
  double n = static_cast<double>(state.iterations()) * kQueries;
  state.counters["prod_us_per_query"] = prodSeconds / n * 1e6;
  state.counters["ref_us_per_query"] = refSeconds / n * 1e6;
}
BENCHMARK(BM_AstarSpeedup)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// Absolute figures per kind of query around blocks (the connect path): goals
// reached, and goals that cannot be reached (blocked or walled in), where the
// search ends on the nearest node.
void BM_AstarByKind(benchmark::State& state) {
  const bool reached = state.range(0) == 0;
  CAstar grid(kSide, kSide);
  fill(grid);
  std::vector<Query> kind;
  for (const Query& q : scenario().queries) {
    AstarNode* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, true, true);
    if ((end->m_nCol == q.gc && end->m_nRow == q.gr) == reached) kind.push_back(q);
  }
  for (auto _ : state) {
    for (const Query& q : kind) {
      benchmark::DoNotOptimize(grid.FindPath(q.sc, q.sr, q.gc, q.gr, true, true));
    }
  }
  state.counters["queries"] = static_cast<double>(kind.size());
  state.counters["per_query"] = benchmark::Counter(
      static_cast<double>(kind.size()),
      benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_AstarByKind)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
