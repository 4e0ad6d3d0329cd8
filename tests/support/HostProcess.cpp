/*
 * Forks a child that points its output at a log file and becomes the host through execv, while the
 * parent polls for its exit until a deadline. Past it the parent kills and reaps the child. In
 * both cases the log is read back afterwards.
 */
#include "support/HostProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

HostRun runHost(const std::vector<std::string>& args, const std::string& dataHome,
                double limitSeconds) {
  TempDir dir("host");
  const std::string logFile = dir.file("log");
  std::vector<std::string> argv = {GAME_HOST_PATH};
  argv.insert(argv.end(), args.begin(), args.end());
  HostRun run;
  const pid_t pid = ::fork();
  if (pid == 0) {
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    ::setenv("XDG_DATA_HOME", dataHome.c_str(), 1);
    std::vector<char*> raw;
    for (std::string& a : argv) raw.push_back(a.data());
    raw.push_back(nullptr);
    ::execv(raw[0], raw.data());
    ::_exit(127);
  }
  if (pid < 0) return run;
  const auto end = std::chrono::steady_clock::now() +
                   std::chrono::milliseconds(static_cast<long>(limitSeconds * 1000));
  int status = 0;
  bool done = false;
  while (!done && std::chrono::steady_clock::now() < end) {
    // WNOHANG makes waitpid return 0 while the child still runs, so getting its pid back is what
    // ends the polling.
    done = ::waitpid(pid, &status, WNOHANG) == pid;
    if (!done) std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  // A failed execv arrives here as exit code 127; a child ended by a signal keeps -1.
  if (!done) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, &status, 0);
  } else if (WIFEXITED(status)) {
    run.exitCode = WEXITSTATUS(status);
  }
  run.output = dir.exists("log") ? dir.read("log") : std::string();
  return run;
}

}  // namespace testsupport
