// The memory of the real home base: the desktop host, against the devserver
// and its default scenario, logs in, loads and stays on the home base with the
// full-size tables (FullTableSet.h). The figure is the host process's peak
// RSS, the maximum getrusage reports for that child once it has ended; the
// goal is at most 32 MiB.
//
// The kernel counts into a new program's peak the peak of the process that
// started it (the memory it replaced at exec), and this program holds the
// generated tables: so the host is started by a fresh, small run of this
// program (--peak-of), whose own peak is reported beside the figure and must
// stay below it.
//
// Reference, measured in the same run: the same host, server and presses over
// the sample resources; "tables_mib" is what the full-size tables add to it.
// A run that does not end on the home base with every press made counts as
// failed, never as a figure.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "BenchGoal.h"
#include "FullTableSet.h"

extern char** environ;

namespace {

constexpr double kGoalMaxRssMiB = 32;

// Game time the host runs for: it makes its last press after some 3 s and
// its memory is flat from then on.
constexpr const char* kHostSeconds = "8";

// What the desktop demo presses to reach the home base: the permission
// prompt (a fresh writable folder is a first run), enter the game, confirm
// the server, close the login notices and the attack notice.
const char* const kPresses[] = {"acceptBtn", "btn_login", "ok_btn", "clost_btn", "AttackLayer"};

// The folder for the logs and the hosts' writable folders, removed at exit.
struct WorkDir {
  std::string path;
  WorkDir() {
    char pattern[] = "/tmp/bench-home-base-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) std::abort();
    path = std::string(pattern) + "/";
  }
  ~WorkDir() {
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
  }
};

const WorkDir& workDir() {
  static const WorkDir dir;
  return dir;
}

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Starts `args` with its output in `out` and `err` and XDG_DATA_HOME set to
// `dataHome` when given; -1 when it cannot start.
pid_t spawn(const std::vector<std::string>& args, const std::string& out, const std::string& err,
            const std::string& dataHome) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) {
    if (!dataHome.empty() && std::strncmp(*e, "XDG_DATA_HOME=", 14) == 0) continue;
    env.emplace_back(*e);
  }
  if (!dataHome.empty()) env.push_back("XDG_DATA_HOME=" + dataHome);
  std::vector<char*> argv, envp;
  for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
  envp.push_back(nullptr);
  posix_spawn_file_actions_t files;
  posix_spawn_file_actions_init(&files);
  posix_spawn_file_actions_addopen(&files, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&files, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&files, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  pid_t pid = -1;
  if (posix_spawn(&pid, argv[0], &files, nullptr, argv.data(), envp.data()) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&files);
  return pid;
}

// The devserver the host talks to, stopped when this goes.
class Server {
 public:
  bool start(const std::string& resources, const std::string& name, std::string* failure) {
    const std::string dir = workDir().path;
    const std::string ports = dir + name + ".ports";
    pid_ = spawn({GAME_DEVSERVER_BINARY, "--port", "0", "--http-port", "0", "--port-file", ports,
                  "--resources", resources, "--seconds", "300"},
                 dir + name + ".devserver.out", dir + name + ".devserver.err", "");
    if (pid_ < 0) {
      *failure = "the devserver did not start";
      return false;
    }
    // It writes the file whole once both ports listen.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < give_up) {
      std::istringstream lines(readAll(ports));
      std::string line;
      while (std::getline(lines, line)) {
        if (line.compare(0, 5, "game=") == 0) game_ = std::atoi(line.c_str() + 5);
        if (line.compare(0, 5, "http=") == 0) http_ = std::atoi(line.c_str() + 5);
      }
      if (game_ > 0 && http_ > 0) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    *failure = "the devserver did not listen: " + readAll(dir + name + ".devserver.err");
    return false;
  }
  ~Server() {
    if (pid_ <= 0) return;
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
  }
  int game() const { return game_; }
  int http() const { return http_; }

 private:
  pid_t pid_ = -1;
  int game_ = 0;
  int http_ = 0;
};

constexpr const char* kPeakOfFlag = "--peak-of";

// This process's own peak (VmHWM, KiB): of the memory it has mapped since
// its exec, what a program it starts inherits into its figure.
long ownPeakKib() {
  std::istringstream status(readAll("/proc/self/status"));
  std::string line;
  while (std::getline(status, line)) {
    if (line.compare(0, 6, "VmHWM:") == 0) return std::atol(line.c_str() + 6);
  }
  return -1;
}

// The --peak-of run: starts `argv[0]` with `argv`, waits for it and writes
// "status <wait status> peak_kib <its peak> starter_kib <this run's peak>"
// to `result`.
int peakOf(const char* result, char** argv) {
  const long starterKib = ownPeakKib();
  pid_t child = -1;
  if (posix_spawn(&child, argv[0], nullptr, nullptr, argv, environ) != 0) return 3;
  int status = 0;
  struct rusage usage {};
  if (::wait4(child, &status, 0, &usage) != child) return 4;
  std::ofstream(result) << "status " << status << " peak_kib " << usage.ru_maxrss << " starter_kib "
                        << starterKib << "\n";
  return 0;
}

// Runs the host over `resources` to the home base; its peak RSS in MiB (and
// its starter's in *starterMiB), or a negative value with `failure` set.
double homeBasePeakMiB(const std::string& resources, const std::string& name, double* starterMiB,
                       std::string* failure) {
  Server server;
  if (!server.start(resources, name, failure)) return -1;
  const std::string dir = workDir().path;
  const std::string result = dir + name + ".peak";
  // The starter is this program, by its path: /proc/self/exe would name the
  // starter's own program once it runs.
  char self[4096] = {};
  const ssize_t n = ::readlink("/proc/self/exe", self, sizeof self - 1);
  if (n <= 0) {
    *failure = "this program's path is unknown";
    return -1;
  }
  std::vector<std::string> args = {std::string(self, static_cast<size_t>(n)),
                                   kPeakOfFlag,
                                   result,
                                   GAME_HOST_BINARY,
                                   "--server",
                                   "127.0.0.1:" + std::to_string(server.game()),
                                   "--http-port",
                                   std::to_string(server.http()),
                                   "--resources",
                                   resources,
                                   "--seconds",
                                   kHostSeconds};
  for (const char* press : kPresses) {
    args.push_back("--press");
    args.push_back(press);
  }
  const std::string out = dir + name + ".host.out", err = dir + name + ".host.err";
  const pid_t starter = spawn(args, out, err, dir + name + ".writable");
  int starterStatus = 0;
  if (starter < 0 || ::waitpid(starter, &starterStatus, 0) != starter ||
      !WIFEXITED(starterStatus) || WEXITSTATUS(starterStatus) != 0) {
    *failure = name + ": the host could not be started";
    return -1;
  }
  int status = -1;
  long peakKib = 0, starterKib = 0;
  std::istringstream line(readAll(result));
  std::string word;
  line >> word >> status >> word >> peakKib >> word >> starterKib;
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    *failure = name + ": the host failed (see its log): " + readAll(err).substr(0, 2000);
    return -1;
  }
  // The host shows its running scene at the end: the home base must be in
  // it, and every press made.
  if (readAll(out).find("\n  CBaseLayer ") == std::string::npos) {
    *failure = name + ": the host did not end on the home base";
    return -1;
  }
  if (readAll(err).find("host: never pressed") != std::string::npos) {
    *failure = name + ": the host did not make every press";
    return -1;
  }
  // ru_maxrss is in KiB. At or below the starter's own peak the figure
  // would be the starter's, not the host's.
  *starterMiB = static_cast<double>(starterKib) / 1024.0;
  if (starterKib < 0 || peakKib <= starterKib) {
    *failure = name + ": the host's peak is not above its starter's";
    return -1;
  }
  return static_cast<double>(peakKib) / 1024.0;
}

void BM_HomeBasePeakMemory(benchmark::State& state) {
  std::string failure;
  double starter = 0;
  const double sample = homeBasePeakMiB(GAME_RESOURCE_DIR, "sample", &starter, &failure);
  const double full =
      sample < 0 ? -1 : homeBasePeakMiB(fulltables::fullSet().dir, "full", &starter, &failure);
  if (full < 0) {
    state.SkipWithError(failure.c_str());
    return;
  }
  for (auto _ : state) benchmark::DoNotOptimize(full);
  state.counters["max_rss_mib"] = full;
  state.counters["sample_max_rss_mib"] = sample;
  state.counters["tables_mib"] = full - sample;
  state.counters["starter_max_rss_mib"] = starter;
  benchgoal::Goals goals(state, "HomeBasePeakMemory");
  goals.add("peak RSS", full, benchgoal::Way::AtMost, kGoalMaxRssMiB, "MiB");
  goals.note("the host process at the home base, full-size tables");
}
BENCHMARK(BM_HomeBasePeakMemory)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

int main(int argc, char** argv) {
  if (argc >= 4 && std::strcmp(argv[1], kPeakOfFlag) == 0) return peakOf(argv[2], argv + 3);
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
