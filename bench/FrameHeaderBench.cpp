// Recognising a typical reply header the way the socket reader does: one byte
// appended to the header buffer and one decoder call per byte. The reference,
// measured in the same run, does the same appends and looks only for the empty
// line after every byte, the least any per-byte recogniser has to do; the
// ratio of the two is the figure to compare across machines.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "session/CSyncSocket.h"

namespace {

const char kReplyHeader[] = "KORVA 1.0 REP\r\ncommand:13\r\ncontent_length:345\r\n\r\n";
constexpr size_t kReplyHeaderBytes = sizeof kReplyHeader - 1;

void BM_EmptyLineScanReference(benchmark::State& state) {
  char header[CSyncSocket::kMaxHeadBytes + 1];
  for (auto _ : state) {
    size_t kept = 0;
    for (size_t i = 0; i < kReplyHeaderBytes; ++i) {
      header[kept++] = kReplyHeader[i];
      header[kept] = '\0';
      if (std::strstr(header, "\r\n\r\n") != nullptr) break;
    }
    benchmark::DoNotOptimize(kept);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("headers");
}
BENCHMARK(BM_EmptyLineScanReference);

void BM_DecodeReplyHeaderByteByByte(benchmark::State& state) {
  char header[CSyncSocket::kMaxHeadBytes + 1];
  for (auto _ : state) {
    size_t kept = 0;
    PDU_HEAD_STRUCT head;
    for (size_t i = 0; i < kReplyHeaderBytes; ++i) {
      header[kept++] = kReplyHeader[i];
      header[kept] = '\0';
      head = PDU_HEAD_STRUCT();
      if (CSyncSocket::DecodePDUHead(header, head)) break;
    }
    benchmark::DoNotOptimize(head);
  }
  state.SetItemsProcessed(state.iterations());
  state.SetLabel("headers");
}
BENCHMARK(BM_DecodeReplyHeaderByteByByte);

// Prints the console table, then ns per header and the ratio to the reference.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  RatioReporter() : ConsoleReporter(isatty(fileno(stdout)) ? OO_Defaults : OO_Tabular) {}

  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.iterations == 0) continue;
      nsPerHeader_[run.run_name.function_name] =
          run.GetAdjustedRealTime() * 1e9 / benchmark::GetTimeUnitMultiplier(run.time_unit);
    }
  }
  void Finalize() override {
    ConsoleReporter::Finalize();
    const double reference = nsPerHeader_["BM_EmptyLineScanReference"];
    const double decode = nsPerHeader_["BM_DecodeReplyHeaderByteByByte"];
    if (reference <= 0 || decode <= 0) return;
    std::printf(
        "reply header, one decoder call per byte: %.0f ns per header, %.2fx the reference\n",
        decode, decode / reference);
  }

 private:
  std::map<std::string, double> nsPerHeader_;
};

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
