// The general building's panel (10020) on its function page, on the sample
// resources:
//
// - reply 184 with 300 generals (four skill slots each, one locked) through
//   the home base's reply switch, which parses it and redraws the open
//   panel (GeneralInfoLayer::resfreshUI): roster, card and tab; goal at most
//   10 ms; x_parse is its ratio to the bare parse of the same body in the
//   same run;
// - the panel's one-second timer (updateCD) over those 300 generals, every
//   one with blessing time left; goal at most 50 us; x_plain_loop is its
//   ratio to a plain loop that runs the same 300 records down in the same
//   run.
//
// Each states its figure against its goal (BenchGoal.h).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "BenchGoal.h"
#include "PanelBenchKit.h"
#include "base/CBaseLayer.h"
#include "generals/GeneralInfoLayer.h"
#include "messages/msg.pb.h"
#include "support/GeneralRecords.h"

namespace {

constexpr double kGoalReplyMs = 10.0;
constexpr double kGoalTimerUs = 50.0;
constexpr int kGenerals = 300;
constexpr int kGeneralHall = 10020;

// 300 generals of the test records, of varied grades, stars and levels, a
// tenth of them unrecruited (stat 37), every one with blessing time that
// outlasts any run.
msg::get_general_info_reply roster() {
  msg::get_general_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  for (int i = 0; i < kGenerals; ++i) {
    msg::general_info* g = reply.add_general_list();
    *g = testsupport::General(1000 + i, 1 + i % 40, i % 10 == 0 ? 37 : 100 + i % 3);
    g->set_type(1 + i % 3);
    g->set_star(i % 4);
    g->set_free_point(i % 4);
    g->set_bless_cd(1 << 30);
    g->set_bless_percent(0.5f);
  }
  return reply;
}

// The open function page, past its opening.
GeneralInfoLayer* panel() {
  static GeneralInfoLayer* open = nullptr;
  if (open != nullptr) return open;
  panelbench::PanelWorld& w = panelbench::world(kGeneralHall);
  if (w.building == nullptr) return nullptr;
  open = GeneralInfoLayer::createWithType(w.building->getEntityID(), BaseInfoLayer::VIEW_FUNCTION);
  if (open == nullptr) return nullptr;
  open->retain();
  panelbench::stepFor(0.4f);
  return open;
}

// The roster `body` handed to the open panel through the home base's reply
// switch; false (the bench skipped) when the panel is missing or did not
// take the 300.
bool deliverRoster(benchmark::State& state, std::string& body) {
  GeneralInfoLayer* layer = panel();
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  if (layer == nullptr || base == nullptr) {
    state.SkipWithError("no general panel on the sample map");
    return false;
  }
  base->msgRecvCallbacks(184, body.data(), static_cast<int>(body.size()));
  if (layer->getGenerals().size() != static_cast<size_t>(kGenerals)) {
    state.SkipWithError("the panel did not take the 300 generals");
    return false;
  }
  return true;
}

void BM_GeneralRoster184(benchmark::State& state) {
  std::string body = roster().SerializeAsString();
  if (!deliverRoster(state, body)) return;
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  auto deliver = [&] {
    base->msgRecvCallbacks(184, body.data(), static_cast<int>(body.size()));
  };
  double replyUs = 0;
  for (auto _ : state) replyUs = panelbench::bestUs(3, 5, deliver);
  const double parseUs = panelbench::bestUs(3, 5, [&] {
    msg::get_general_info_reply r;
    benchmark::DoNotOptimize(r.ParseFromString(body));
  });
  const double ms = replyUs / 1000;
  state.counters["reply_ms"] = ms;
  state.counters["bare_parse_ms"] = parseUs / 1000;
  state.counters["x_parse"] = parseUs > 0 ? replyUs / parseUs : 0;
  benchgoal::Goals(state, "GeneralsReply").add("the reply", ms, benchgoal::Way::AtMost, kGoalReplyMs, "ms");
}
BENCHMARK(BM_GeneralRoster184)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_GeneralTimer(benchmark::State& state) {
  const msg::get_general_info_reply reply = roster();
  std::string body = reply.SerializeAsString();
  if (!deliverRoster(state, body)) return;
  GeneralInfoLayer* layer = panel();
  const int before = layer->getGenerals().front().bless_cd();
  double timerUs = 0;
  for (auto _ : state) timerUs = panelbench::bestUs(5, 200, [&] { layer->updateCD(1.0f); });
  if (layer->getGenerals().front().bless_cd() >= before) {
    state.SkipWithError("the timer ran nothing down");
    return;
  }
  std::vector<msg::general_info> plain(reply.general_list().begin(), reply.general_list().end());
  const double plainUs = panelbench::bestUs(5, 200, [&] {
    for (msg::general_info& g : plain) {
      if (g.bless_cd() <= 0) continue;
      g.set_bless_cd(g.bless_cd() - 1);
      if (g.bless_cd() == 0) g.set_bless_percent(0);
    }
    benchmark::DoNotOptimize(plain.data());
  });
  state.counters["timer_us"] = timerUs;
  state.counters["plain_loop_us"] = plainUs;
  state.counters["x_plain_loop"] = plainUs > 0 ? timerUs / plainUs : 0;
  benchgoal::Goals(state, "GeneralsTimer")
      .add("one second's timer", timerUs, benchgoal::Way::AtMost, kGoalTimerUs, "us");
}
BENCHMARK(BM_GeneralTimer)->Unit(benchmark::kMicrosecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
