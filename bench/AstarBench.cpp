// Path finding on a 128 x 128 map with 20 % blocked tiles and 1,000 random
// queries (a fixed seed): the production grid against the plain reference
// search, measured in the same run. Both run the same queries and must return
// the same ends.
//
// The production grid remembers searches and replays them while the tiles
// they read stay unchanged. A search is timed through ForgetSearches before
// each query, so every timed production query searches (and stores its result,
// as in a battle); the replay of a remembered query is its own figure.
// Goals (reference time over production time, around blocks): goals reached
// >= 2.5x, all 1,000 queries >= 8x, each stated with BenchGoal.h.
// Times are the thread's CPU time.

#include <benchmark/benchmark.h>

#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <vector>

#include "BenchGoal.h"
#include "battlesim/AstarReference.h"
#include "battlesim/CAstar.h"
#include "engine/core/Log.h"

namespace {

constexpr int kSide = 128;
constexpr int kBlockPercent = 20;
constexpr int kQueries = 1000;
constexpr double kGoalReached = 2.5;
constexpr double kGoalAll = 8.0;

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

// The grids log their destruction: the bench keeps its output to its
// figures.
void quietLog() {
  static const engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  (void)previous;
}

// Which queries a run takes.
enum Kind { kReached = 0, kUnreachable = 1, kAll = 2 };
const char* const kKindNames[] = {"reached", "unreachable", "all"};

// The queries of a kind (around blocks or through them), judged by the
// reference search.
const std::vector<Query>& queriesOf(int kind, bool avoid) {
  static std::vector<Query> cache[3][2];
  static bool built[3][2] = {};
  std::vector<Query>& out = cache[kind][avoid ? 1 : 0];
  if (built[kind][avoid ? 1 : 0]) return out;
  built[kind][avoid ? 1 : 0] = true;
  astarref::ReferenceAstar ref(kSide, kSide);
  fill(ref);
  for (const Query& q : scenario().queries) {
    astarref::Node* end = ref.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    const bool reached = end->col == q.gc && end->row == q.gr;
    if (kind == kAll || reached == (kind == kReached)) out.push_back(q);
  }
  return out;
}

// CPU time of this thread: on a shared machine the wall clock also counts
// other programs.
double threadSeconds() {
  timespec ts{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
  return static_cast<double>(ts.tv_sec) + 1e-9 * static_cast<double>(ts.tv_nsec);
}

long endSum(int col, int row, int g) { return col * 131L + row + g * 7919L; }

// Runs the queries once, each a search (stored searches forgotten before it);
// returns a checksum of the end tiles.
long runProduction(CAstar& grid, const std::vector<Query>& queries, bool avoid) {
  long sum = 0;
  for (const Query& q : queries) {
    grid.ForgetSearches();
    AstarNode* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    sum += endSum(end->m_nCol, end->m_nRow, end->m_nG);
  }
  return sum;
}

// The same queries answered from the store (every one remembered before).
long runReplay(CAstar& grid, const std::vector<Query>& queries, bool avoid) {
  long sum = 0;
  for (const Query& q : queries) {
    AstarNode* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    sum += endSum(end->m_nCol, end->m_nRow, end->m_nG);
  }
  return sum;
}

long runReference(astarref::ReferenceAstar& grid, const std::vector<Query>& queries, bool avoid) {
  long sum = 0;
  for (const Query& q : queries) {
    astarref::Node* end = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    sum += endSum(end->col, end->row, end->g);
  }
  return sum;
}

// Every query's end tile and cost the same in both searches.
bool sameEnds(CAstar& grid, astarref::ReferenceAstar& ref, const std::vector<Query>& queries,
              bool avoid) {
  for (const Query& q : queries) {
    grid.ForgetSearches();
    AstarNode* a = grid.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    astarref::Node* b = ref.FindPath(q.sc, q.sr, q.gc, q.gr, avoid, true);
    for (; a != nullptr && b != nullptr; a = a->m_pParent, b = b->parent) {
      if (a->m_nCol != b->col || a->m_nRow != b->row || a->m_nG != b->g) return false;
    }
    if (a != nullptr || b != nullptr) return false;
  }
  return true;
}

// Arg 0: 0 around blocks (the connect path), 1 through them (the direct
// path); arg 1: the kind of queries. Both searches alternate in each
// iteration; "speedup" is reference time over production time.
void BM_AstarSpeedup(benchmark::State& state) {
  quietLog();
  const bool avoid = state.range(0) == 0;
  const int kind = static_cast<int>(state.range(1));
  const std::vector<Query>& queries = queriesOf(kind, avoid);
  CAstar grid(kSide, kSide);
  astarref::ReferenceAstar ref(kSide, kSide);
  fill(grid);
  fill(ref);
  if (!sameEnds(grid, ref, queries, avoid)) {
    state.SkipWithError("production and reference paths differ");
    return;
  }
  double prodSeconds = 0, refSeconds = 0;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    benchmark::DoNotOptimize(runProduction(grid, queries, avoid));
    const double t1 = threadSeconds();
    benchmark::DoNotOptimize(runReference(ref, queries, avoid));
    const double t2 = threadSeconds();
    prodSeconds += t1 - t0;
    refSeconds += t2 - t1;
  }
  const double speedup = refSeconds / prodSeconds;
  state.counters["queries"] = static_cast<double>(queries.size());
  state.counters["speedup"] = speedup;
  double n = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["prod_us_per_query"] = prodSeconds / n * 1e6;
  state.counters["ref_us_per_query"] = refSeconds / n * 1e6;
  // The goals are set for the connect path.
  benchgoal::Goals goals(state, std::string("AstarSpeedup/") + kKindNames[kind] +
                                    (avoid ? "/around blocks" : "/through blocks"));
  if (avoid && kind != kUnreachable)
    goals.add("speed-up over the reference", speedup, benchgoal::Way::AtLeast,
              kind == kReached ? kGoalReached : kGoalAll, "x");
  goals.note(kKindNames[kind]);
}
BENCHMARK(BM_AstarSpeedup)
    ->ArgsProduct({{0}, {kReached, kUnreachable, kAll}})
    ->Args({1, kAll})  // through blocks every goal is reached
    ->Unit(benchmark::kMillisecond);

// The replay of remembered searches (a unit asking again on an unchanged
// map), against the reference searching the same queries.
void BM_AstarReplay(benchmark::State& state) {
  quietLog();
  const bool avoid = state.range(0) == 0;
  const std::vector<Query>& queries = queriesOf(kAll, avoid);
  CAstar grid(kSide, kSide);
  astarref::ReferenceAstar ref(kSide, kSide);
  fill(grid);
  fill(ref);
  if (runReplay(grid, queries, avoid) != runReference(ref, queries, avoid) ||
      runReplay(grid, queries, avoid) != runReference(ref, queries, avoid)) {
    state.SkipWithError("replayed and reference ends differ");
    return;
  }
  double replaySeconds = 0;
  for (auto _ : state) {
    const double t0 = threadSeconds();
    benchmark::DoNotOptimize(runReplay(grid, queries, avoid));
    replaySeconds += threadSeconds() - t0;
  }
  double n = static_cast<double>(state.iterations()) * static_cast<double>(queries.size());
  state.counters["replay_us_per_query"] = replaySeconds / n * 1e6;
}
BENCHMARK(BM_AstarReplay)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
