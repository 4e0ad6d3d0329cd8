// The per-frame dispatch pass: 10,000 queued replies offered to 50 receivers
// in one pass, against the bare protobuf parse of the same bodies measured in
// the same run. Goal: ratio <= 1.9.
//
// Receivers, as the game's screens are: one parses each body (the screen that
// asked); the other 49 are screens of their own commands, each switching on
// the command and ignoring this one (BM_DispatchPassAgainstBareParse).
// BM_DispatchPassSameCommandReceivers keeps the earlier model, where all 50
// take the command as theirs and 49 then drop it by a flag; it costs more per
// receiver in the receiver's own code, not in the pass.
//
// The pass writes one log line per message; its cost is measured in the same
// run too (the same lines to the same silent sink), and ratio_beyond_log
// leaves it out.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "BenchGoal.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "messages/msg.pb.h"
#include "session/ComService.h"
#include "session/IMsgProcess.h"

namespace {

constexpr int kReplies = 10000;
constexpr int kReceivers = 50;
constexpr int kCmd = 13;
constexpr double kGoalRatio = 1.9;

std::string SampleBody() {
  msg::user_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_gold(5000);
  reply.mutable_resource()->set_oil(3000);
  reply.mutable_resource()->set_diamond(500);
  reply.set_worker(2);
  reply.set_vip_level(3);
  reply.set_map_index(1);
  return reply.SerializeAsString();
}

class Receiver : public IMsgProcess {
 public:
  explicit Receiver(bool parses) : parses_(parses) {}
  void msgRecvCallbacks(int cmd, void* data, int len) override {
    switch (cmd) {
      case kCmd:
        if (parses_) {
          msg::user_info_reply reply;
          if (reply.ParseFromArray(data, len)) gold += reply.resource().gold();
        }
        break;
      default:
        break;
    }
  }
  long gold = 0;

 private:
  bool parses_;
};

// A screen of another command: this bench's replies are not its own.
template <int kOwnCmd>
class OtherScreen : public IMsgProcess {
 public:
  void msgRecvCallbacks(int cmd, void* data, int len) override {
    switch (cmd) {
      case kOwnCmd: {
        msg::user_info_reply reply;
        if (reply.ParseFromArray(data, len)) workers += reply.worker();
        break;
      }
      default:
        break;
    }
  }
  long workers = 0;
};

template <int... kOffsets>
void AddOtherScreens(std::vector<std::unique_ptr<IMsgProcess>>& out,
                     std::integer_sequence<int, kOffsets...>) {
  (out.push_back(std::make_unique<OtherScreen<100 + kOffsets>>()), ...);
}

// The receivers in registration order: the parsing one first.
std::vector<std::unique_ptr<IMsgProcess>> MakeReceivers(bool otherCommands) {
  std::vector<std::unique_ptr<IMsgProcess>> receivers;
  receivers.push_back(std::make_unique<Receiver>(true));
  if (otherCommands) {
    AddOtherScreens(receivers, std::make_integer_sequence<int, kReceivers - 1>());
  } else {
    for (int i = 1; i < kReceivers; ++i) receivers.push_back(std::make_unique<Receiver>(false));
  }
  return receivers;
}

void Queue(ComService* service, const std::string& body) {
  for (int i = 0; i < kReplies; ++i) {
    char* data = static_cast<char*>(std::calloc(body.size() + 1, 1));
    std::memcpy(data, body.data(), body.size());
    service->AddMsg(kCmd, data, static_cast<int>(body.size()));
  }
}

void RunDispatchPass(benchmark::State& state, bool otherCommands) {
  engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  IPublicData::setSessionIdentity(1, "bench");
  ComService* service = ComService::ShareComService();
  std::vector<std::unique_ptr<IMsgProcess>> receivers = MakeReceivers(otherCommands);
  const std::string body = SampleBody();
  // The reference reads the same bodies from the same kind of heap blocks.
  std::vector<char*> blocks;
  for (int i = 0; i < kReplies; ++i) {
    blocks.push_back(static_cast<char*>(std::calloc(body.size() + 1, 1)));
    std::memcpy(blocks.back(), body.data(), body.size());
  }
  double passSeconds = 0;
  double parseSeconds = 0;
  double logSeconds = 0;
  long sink = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Queue(service, body);
    state.ResumeTiming();
    auto t0 = std::chrono::steady_clock::now();
    service->ProcessMsg(0);
    auto t1 = std::chrono::steady_clock::now();
    for (char* b : blocks) {
      msg::user_info_reply reply;
      if (reply.ParseFromArray(b, static_cast<int>(body.size()))) sink += reply.resource().gold();
    }
    auto t2 = std::chrono::steady_clock::now();
    for (int i = 0; i < kReplies; ++i) engine::logLine("ProcessMsg cmd = 13");
    auto t3 = std::chrono::steady_clock::now();
    passSeconds += std::chrono::duration<double>(t1 - t0).count();
    parseSeconds += std::chrono::duration<double>(t2 - t1).count();
    logSeconds += std::chrono::duration<double>(t3 - t2).count();
  }
  benchmark::DoNotOptimize(sink);
  state.counters["pass_ms"] = 1e3 * passSeconds / static_cast<double>(state.iterations());
  state.counters["parse_ms"] = 1e3 * parseSeconds / static_cast<double>(state.iterations());
  state.counters["log_ms"] = 1e3 * logSeconds / static_cast<double>(state.iterations());
  state.counters["ratio"] = parseSeconds > 0 ? passSeconds / parseSeconds : 0;
  state.counters["ratio_beyond_log"] =
      parseSeconds > 0 ? (passSeconds - logSeconds) / parseSeconds : 0;
  benchgoal::Goals(state, "DispatchPass")
      .add("the pass over a bare parse", parseSeconds > 0 ? passSeconds / parseSeconds : 0,
           benchgoal::Way::AtMost, kGoalRatio, "x");
  for (char* b : blocks) std::free(b);
  receivers.clear();
  ComService::StopComm();
  engine::setLogSink(previous);
}

void BM_DispatchPassAgainstBareParse(benchmark::State& state) { RunDispatchPass(state, true); }
BENCHMARK(BM_DispatchPassAgainstBareParse)->Unit(benchmark::kMillisecond);

void BM_DispatchPassSameCommandReceivers(benchmark::State& state) {
  RunDispatchPass(state, false);
}
BENCHMARK(BM_DispatchPassSameCommandReceivers)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
