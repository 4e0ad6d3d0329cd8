// Frames per second from the local game server to the session's inbox: the
// real session sends heartbeats to a devserver whose scenario answers each
// with a 200-byte body; timed until every reply has reached AddMsg. The
// reference, measured in the same run, reads the same reply frames from
// memory the way the receive thread does (header byte by byte, body whole).
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/core/Log.h"
#include "messages/msg.pb.h"
#include "session/CSyncSocket.h"
#include "session/ComService.h"

namespace {

constexpr int kFrames = 2000;
// Must be set before a DevServer is made; main does so ahead of running the benchmarks.
std::string g_devserver;

std::string ReplyBody() {
  msg::hb_reply reply;
  reply.mutable_reply()->set_err_no(0);
  // 192 characters plus 8 bytes of protobuf tags, lengths and err_no make up the 200.
  reply.mutable_reply()->set_err_msg(std::string(192, 'r'));
  return reply.SerializeAsString();  // 200 bytes
}

// Runs the server as a child process for as long as the object lives; port stays 0 when the server
// reported none.
struct DevServer {
  pid_t pid = -1;
  int port = 0;
  std::string dir;
  DevServer() {
    char pattern[] = "/tmp/bench-devserver-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    dir = pattern;
    const std::string scenario = dir + "/scenario.txt";
    // Must spell the same reply as ReplyBody, or the two timings cover different bodies. The
    // temporary stream closes at the end of this statement, so the file is complete before the
    // fork.
    std::ofstream(scenario) << "reply 16 msg.hb_reply { reply { err_no: 0 err_msg: \""
                            << std::string(192, 'r') << "\" } }\n";
    const std::string ports = dir + "/ports";
    pid = ::fork();
    if (pid == 0) {
      const int null = ::open("/dev/null", O_WRONLY);
      ::dup2(null, 1);
      ::dup2(null, 2);
      ::execl(g_devserver.c_str(), g_devserver.c_str(), "--port", "0", "--http-port", "0",
              "--scenario", scenario.c_str(), "--port-file", ports.c_str(),
              static_cast<char*>(nullptr));
      ::_exit(127);
    }
    // Polls the port file up to 2000 times, 5 ms apart, so for about 10 s; a first line
    // "game=4100" gives 4100.
    for (int i = 0; i < 2000 && port == 0; ++i) {
      std::ifstream in(ports);
      std::string line;
      if (std::getline(in, line) && line.rfind("game=", 0) == 0) port = std::atoi(line.c_str() + 5);
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
  }
  ~DevServer() {
    // A failed fork leaves pid at -1, and kill(-1) would signal every process this user may
    // signal. The child is waited for before its folder is removed.
    if (pid > 0) {
      ::kill(pid, SIGTERM);
      ::waitpid(pid, nullptr, 0);
    }
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
  }
};

void BM_DevserverToInbox(benchmark::State& state) {
  engine::LogSink previous = engine::setLogSink([](const std::string&) {});
  DevServer server;
  if (server.port == 0) {
    state.SkipWithError("devserver did not start");
    return;
  }
  engine::Director::getInstance()->setOpenGLView(engine::GLView::create("bench"));
  IPublicData::setSessionIdentity(1, "bench");
  ComService* service = ComService::ShareComService();
  service->StartComm("127.0.0.1", server.port);

  const std::string frame =
      "KORVA 1.0 REP\r\ncommand:16\r\ncontent_length:" + std::to_string(ReplyBody().size()) +
      "\r\n\r\n" + ReplyBody();
  double loopSeconds = 0;
  double refSeconds = 0;
  long sink = 0;
  for (auto _ : state) {
    auto t0 = std::chrono::steady_clock::now();
    for (int i = 0; i < kFrames; ++i) service->SendHeartbeat();
    while (service->PendingMsgCount() < static_cast<size_t>(kFrames)) std::this_thread::yield();
    auto t1 = std::chrono::steady_clock::now();
    // The reference: the same frames decoded from memory.
    for (int i = 0; i < kFrames; ++i) {
      // Zero-filled, so the prefix copied so far ends in a NUL each time DecodePDUHead reads it.
      // The header text is 49 bytes here; n then marks where the body starts.
      char head[1024] = {};
      size_t n = 0;
      PDU_HEAD_STRUCT pdu;
      while (!CSyncSocket::DecodePDUHead(head, pdu)) head[n] = frame[n], ++n;
      std::string body = frame.substr(n, static_cast<size_t>(pdu.content_length));
      sink += static_cast<long>(body.size());
    }
    auto t2 = std::chrono::steady_clock::now();
    loopSeconds += std::chrono::duration<double>(t1 - t0).count();
    refSeconds += std::chrono::duration<double>(t2 - t1).count();
    state.PauseTiming();
    // Dispatches the batch outside the timing: replies left in the inbox would count towards the
    // next iteration's 2000 and end its wait early.
    service->ProcessMsg(0);
    state.ResumeTiming();
  }
  benchmark::DoNotOptimize(sink);
  // Uses the hand-taken times, since the benchmark's own time also includes the reference loop. 5
  // iterations in 0.5 s would give 10,000 / 0.5 = 20,000 frames per second.
  state.counters["frames_per_s"] =
      loopSeconds > 0 ? kFrames * static_cast<double>(state.iterations()) / loopSeconds : 0;
  state.counters["ratio_to_memory_decode"] = refSeconds > 0 ? loopSeconds / refSeconds : 0;
  // The session stops while the server still runs; server is destroyed only on return.
  ComService::StopComm();
  engine::setLogSink(previous);
}
BENCHMARK(BM_DevserverToInbox)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
  char self[PATH_MAX] = {};
  // readlink adds no terminator, so the length it returns bounds the string.
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string(argv[0]);
  dir = dir.substr(0, dir.rfind('/'));
  g_devserver = dir + "/../tools/devserver/devserver";
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
