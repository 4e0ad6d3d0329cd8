#pragma once
// Runs the local game server (tools/devserver) as a child process on ports
// the system picks, for end-to-end tests; stops it when the object goes.

#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

class DevServerProcess {
 public:
  // Extra command-line arguments are appended (such as "--scenario" FILE).
  explicit DevServerProcess(const std::vector<std::string>& extra = {});
  ~DevServerProcess();
  DevServerProcess(const DevServerProcess&) = delete;
  DevServerProcess& operator=(const DevServerProcess&) = delete;

  // False when the server did not come up (ports stay 0).
  bool running() const { return gamePort_ > 0; }
  int gamePort() const { return gamePort_; }
  int httpPort() const { return httpPort_; }
  // Everything the server logged so far.
  std::string output() const;

 private:
  TempDir dir_;
  pid_t pid_ = -1;
  int gamePort_ = 0;
  int httpPort_ = 0;
};

}  // namespace testsupport
