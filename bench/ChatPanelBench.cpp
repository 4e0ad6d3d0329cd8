// The chat panel's lists on the sample resources:
//
// - 1,000 mixed legion pushes (lines, support requests and updates, join
//   applications and answers) into the legion list; goal <= 100 ms, ending
//   at 30 rows with the panel's node count where the first 1,000 left it;
// - the offline fill of 500 mails; goal <= 100 ms;
// - the offline fill of 200 stored battle reports; goal <= 50 ms;
// - the offline fill of 2,000 mails (the list keeps 500 rows, so 1,500 go
//   again) beside 1,000 in the same run, the median of fifteen rounds: goal at
//   most 2.1 times as long, and at most one layout of the mail list in the
//   fill's frame.
//
// A fill is timed with the end of its frame, where the lists lay out. Each
// states its figure against its goal (BenchGoal.h) and, for the first three,
// its ratio to the bare protobuf parse of the same items measured in the
// same run. The log goes to a silent sink.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <string>
#include <vector>

#include "BenchGoal.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/ui/ListView.h"
#include "messages/msg.pb.h"
#include "social/CChatLayer.h"
#include "SampleSceneBenchKit.h"

namespace {

CChatLayer* panel() {
  samplescene::scene();
  IPublicData::m_nLegion = 501;
  return CChatLayer::getChatLayer();
}

size_t nodes(const engine::Node* n) {
  size_t count = 1;
  for (const engine::Node* child : n->getChildren()) count += nodes(child);
  return count;
}

double msSince(std::chrono::steady_clock::time_point t0) {
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

template <class Message>
double bareParseMs(const std::vector<std::string>& bodies) {
  const auto t0 = std::chrono::steady_clock::now();
  size_t n = 0;
  for (const std::string& body : bodies) {
    Message m;
    n += m.ParseFromString(body);
  }
  benchmark::DoNotOptimize(n);
  return msSince(t0);
}

void report(benchmark::State& state, const char* bench, double ms, double bare, double goal) {
  state.counters["panel_ms"] = ms;
  state.counters["bare_parse_ms"] = bare;
  state.counters["ratio_to_parse"] = bare > 0 ? ms / bare : 0;
  benchgoal::Goals(state, bench).add("the fill", ms, benchgoal::Way::AtMost, goal, "ms");
}

// Empties the lists and lets their layout and the rows' release pass.
void emptied(CChatLayer* chat) {
  chat->clearListViewItems();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
}

// The main thread's own time in ms: on a shared, loaded machine the wall
// clock counts the turns other processes take.
double threadMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

// One fill and the end of its frame, in ms; its thread time in `cpuMs`.
double fillAndFrame(CChatLayer* chat, void (CChatLayer::*fill)(), double* cpuMs = nullptr) {
  const double c0 = threadMs();
  const auto t0 = std::chrono::steady_clock::now();
  (chat->*fill)();
  engine::Director::getInstance()->mainLoop(1.0f / 60);
  if (cpuMs != nullptr) *cpuMs = threadMs() - c0;
  return msSince(t0);
}

// Each iteration empties the lists, then times one fill; the last one's ms.
double timedFills(benchmark::State& state, CChatLayer* chat, void (CChatLayer::*fill)()) {
  double ms = 0;
  for (auto _ : state) {
    state.PauseTiming();
    emptied(chat);
    state.ResumeTiming();
    ms = fillAndFrame(chat, fill);
  }
  return ms;
}

std::vector<msg::msg_info> legionPushes() {
  const int kinds[] = {2, 5, 7, 6, 8, 2, 2, 5};
  std::vector<msg::msg_info> out;
  for (int i = 0; i < 1000; ++i) {
    msg::msg_info m;
    const int kind = kinds[i % 8];
    // Updates follow the request before them.
    m.set_id(kind == 7 ? i - 1 : i + 1);
    m.set_type(kind);
    m.set_time(1700000000 + i);
    m.set_uid(2000 + i % 7);
    m.set_name("Mate " + std::to_string(i % 7));
    m.set_content("Hold the line at the northern gate until the relief arrives.");
    m.set_num_cur(i % 5);
    m.set_num_max(5);
    m.set_result(i % 2);
    out.push_back(m);
  }
  return out;
}

void BM_LegionPushes(benchmark::State& state) {
  CChatLayer* chat = panel();
  const std::vector<msg::msg_info> pushes = legionPushes();
  std::vector<std::string> bodies;
  for (const auto& m : pushes) bodies.push_back(m.SerializeAsString());
  for (const auto& m : pushes) chat->insertMsg(m);  // the list at its limit
  engine::AutoreleasePool::getInstance().drain();
  const size_t settled = nodes(chat);
  double ms = 0;
  for (auto _ : state) {
    const auto t0 = std::chrono::steady_clock::now();
    for (const auto& m : pushes) chat->insertMsg(m);
    ms = msSince(t0);
    engine::AutoreleasePool::getInstance().drain();
  }
  engine::ui::ListView* list = chat->getViewListByTag(CHAT_LEGION_CHAT);
  state.counters["rows"] = list != nullptr ? static_cast<double>(list->getItems().size()) : -1;
  state.counters["node_growth"] = static_cast<double>(nodes(chat)) - static_cast<double>(settled);
  report(state, "LegionPushes", ms, bareParseMs<msg::msg_info>(bodies), 100);
}
BENCHMARK(BM_LegionPushes)->Unit(benchmark::kMillisecond);

// `n` stored mails, one in ten a legion notice; their wire bodies.
std::vector<std::string> storeMails(int n) {
  IPublicData::m_mail_list.clear();
  std::vector<std::string> bodies;
  for (int i = 0; i < n; ++i) {
    msg::mail_info m;
    m.set_id(i + 1);
    m.set_type(i % 10 == 0 ? 2 : 1);
    m.set_title("Supplies " + std::to_string(i));
    m.set_content("Your share of the legion's spoils.");
    m.set_time(1700000000 + i);
    if (i % 3 == 0) m.mutable_item()->set_gold(100 + i);
    IPublicData::m_mail_list.push_back(m);
    bodies.push_back(m.SerializeAsString());
  }
  return bodies;
}

void BM_OfflineMailFill(benchmark::State& state) {
  CChatLayer* chat = panel();
  const std::vector<std::string> bodies = storeMails(500);
  report(state, "OfflineMailFill", timedFills(state, chat, &CChatLayer::showOffLineMail),
         bareParseMs<msg::mail_info>(bodies), 100);
}
BENCHMARK(BM_OfflineMailFill)->Unit(benchmark::kMillisecond);

double median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t mid = v.size() / 2;
  return v.size() % 2 != 0 ? v[mid] : (v[mid - 1] + v[mid]) / 2;
}

// Both sides get the same work around the fill: the mails stored, the lists
// emptied and their frame passed, untimed; then the fill and its frame. One
// untimed round first (the first fill after login finds every mail new,
// makes the lists and grows the allocator's pools), then rounds of one fill
// of each size, the order swapped every round. A round's ratio compares two
// fills made side by side, so a change of the machine's speed between
// rounds falls out of it; the goal reads the median of the rounds' ratios.
void BM_MailFillPastTheCap(benchmark::State& state) {
  CChatLayer* chat = panel();
  constexpr double kGoalRatio = 2.1;
  constexpr int kRounds = 15;
  const int sizes[] = {1000, 2000};
  std::vector<double> cpu[2], wall[2], ratios;
  unsigned long mostPerFrame = 0;
  size_t rows = 0;
  for (auto _ : state) {
    for (int round = -1; round < kRounds; ++round) {
      double roundCpu[2] = {0, 0};
      for (int turn = 0; turn < 2; ++turn) {
        const int side = round % 2 == 0 ? turn : 1 - turn;
        state.PauseTiming();
        storeMails(sizes[side]);
        emptied(chat);
        engine::ui::ListView* list = chat->getViewListByTag(CHAT_MAIL_LIST);
        const unsigned long before = list != nullptr ? list->getRelayoutCount() : 0;
        state.ResumeTiming();
        const double ms = fillAndFrame(chat, &CChatLayer::showOffLineMail, &roundCpu[side]);
        list = chat->getViewListByTag(CHAT_MAIL_LIST);
        if (list != nullptr) {
          mostPerFrame = std::max(mostPerFrame, list->getRelayoutCount() - before);
          rows = list->getItems().size();
        }
        if (round >= 0) {
          cpu[side].push_back(roundCpu[side]);
          wall[side].push_back(ms);
        }
      }
      if (round >= 0 && roundCpu[0] > 0) ratios.push_back(roundCpu[1] / roundCpu[0]);
    }
  }
  // The goal reads the thread times; the wall times are shown beside.
  const double ratio = median(ratios);
  state.counters["fill_1000_ms"] = median(wall[0]);
  state.counters["fill_2000_ms"] = median(wall[1]);
  state.counters["fill_1000_cpu_ms"] = median(cpu[0]);
  state.counters["fill_2000_cpu_ms"] = median(cpu[1]);
  state.counters["ratio_2000_to_1000"] = ratio;
  state.counters["relayouts_per_frame"] = static_cast<double>(mostPerFrame);
  state.counters["rows"] = static_cast<double>(rows);
  benchgoal::Goals goals(state, "MailFillPastTheCap");
  goals.add("2,000 mails over 1,000", ratio, benchgoal::Way::AtMost, kGoalRatio, "x");
  goals.add("mail list layouts in the frame", static_cast<double>(mostPerFrame),
            benchgoal::Way::AtMost, 1, "");
}
BENCHMARK(BM_MailFillPastTheCap)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_StoredReports(benchmark::State& state) {
  CChatLayer* chat = panel();
  IPublicData::m_defend_report_list.clear();
  IPublicData::m_attacek_report_list.clear();
  std::vector<std::string> bodies;
  for (int i = 0; i < 200; ++i) {
    msg::battle_report_info r;
    r.set_id(i + 1);
    r.set_type(i % 2);
    r.set_time(1700000000 + i);
    r.set_revenge(i % 4 == 0 ? 1 : 0);
    msg::battle_end_info* info = r.mutable_info();
    info->mutable_atk_user()->set_uid(3000 + i % 9);
    info->mutable_atk_user()->set_nickname("Raider");
    info->mutable_atk_user()->set_rank(1 + i % 17);
    info->mutable_def_user()->set_uid(10001);
    info->mutable_def_user()->set_nickname("Commander");
    info->mutable_def_user()->set_rank(3);
    info->set_star(i % 4);
    info->mutable_resource()->set_gold(100 * i);
    info->mutable_resource()->set_steel(50 * i);
    for (int t = 0; t < 4; ++t) {
      msg::troop_info* troop = info->add_troop_unit();
      troop->set_id(1001 + t % 2);
      troop->set_lv(1);
      troop->set_num(3);
    }
    (r.type() == 0 ? IPublicData::m_defend_report_list : IPublicData::m_attacek_report_list).push_back(r);
    bodies.push_back(r.SerializeAsString());
  }
  report(state, "StoredReports", timedFills(state, chat, &CChatLayer::showOffLineBattleReport),
         bareParseMs<msg::battle_report_info>(bodies), 50);
}
BENCHMARK(BM_StoredReports)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
