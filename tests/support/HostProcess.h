#pragma once
// Runs the desktop host binary (host/) as a child process to its end, with
// its standard output and error in one file, for tests of the host's own
// behaviour and end-to-end runs against the devserver.

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

struct HostRun {
  int exitCode = -1;  // -1: killed (it overran the limit) or did not start
  std::string output;
};

// Runs GAME_HOST_PATH with `args`, its settings folder under `dataHome`
// (XDG_DATA_HOME), waiting at most `limitSeconds` of real time before
// killing it by its pid. The host caps its own run in frames of game time
// (--seconds); this limit only stops a host that hangs, and leaves room for
// a loaded machine, where a frame takes many times its step.
HostRun runHost(const std::vector<std::string>& args, const std::string& dataHome,
                double limitSeconds = 900);

}  // namespace testsupport
