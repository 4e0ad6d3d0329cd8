/*
 * Starts the server binary in a forked child and learns its ports from a file written into the
 * temporary folder. The constructor polls that file and returns once both ports are known, the
 * child has exited or 20 seconds have passed. The destructor stops and reaps a child still held in
 * pid_.
 */
#include "support/DevServerProcess.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <thread>

namespace testsupport {

DevServerProcess::DevServerProcess(const std::vector<std::string>& extra) : dir_("devserver") {
  const std::string portFile = dir_.file("ports");
  const std::string logFile = dir_.file("log");
  std::vector<std::string> args = {GAME_DEVSERVER_PATH, "--port", "0", "--http-port", "0",
                                   "--port-file",       portFile};
  args.insert(args.end(), extra.begin(), extra.end());
  pid_ = ::fork();
  if (pid_ == 0) {
    const int fd = ::open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd >= 0) {
      ::dup2(fd, 1);
      ::dup2(fd, 2);
    }
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (std::chrono::steady_clock::now() < end) {
    if (dir_.exists("ports")) {
      const std::string ports = dir_.read("ports");
      const size_t g = ports.find("game=");
      const size_t h = ports.find("http=");
      if (g != std::string::npos && h != std::string::npos) {
        // Both keys are five characters long and atoi stops at the first non-digit, so "game=4100"
        // gives 4100.
        gamePort_ = std::atoi(ports.c_str() + g + 5);
        httpPort_ = std::atoi(ports.c_str() + h + 5);
        return;
      }
    }
    int status;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
      // The child is already reaped, so the destructor must not signal this pid, which the system
      // may reuse.
      pid_ = -1;
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
}

DevServerProcess::~DevServerProcess() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status;
    ::waitpid(pid_, &status, 0);
  }
}

std::string DevServerProcess::output() const {
  return dir_.exists("log") ? dir_.read("log") : std::string();
}

}  // namespace testsupport
