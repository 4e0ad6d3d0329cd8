// Desktop host: runs the game's native core headless on this machine, in place
// of the Android activity, with a simulated platform account.

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/core/Log.h"

namespace {

void printUsage() {
  std::printf(
      "host - runs the strategy game's native core headless on the desktop\n"
      "\n"
      "usage: host [options]\n"
      "  --server HOST:PORT   game server to use (default 127.0.0.1:18600)\n"
      "  --resources DIR      resource root (default %s)\n"
      "  --seconds N          stop after N seconds of game time (default 10)\n"
      "  --help               show this text\n",
      GAME_RESOURCE_DIR);
}

}  // namespace

int main(int argc, char** argv) {
  std::string server = "127.0.0.1:18600";
  std::string resources = GAME_RESOURCE_DIR;
  double seconds = 10;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    auto value = [&](const char* name) -> const char* {
      if (i + 1 >= argc) {
        std::fprintf(stderr, "host: %s needs a value\n", name);
        std::exit(2);
      }
      return argv[++i];
    };
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--server") {
      server = value("--server");
    } else if (arg == "--resources") {
      resources = value("--resources");
    } else if (arg == "--seconds") {
      seconds = std::atof(value("--seconds"));
    } else {
      std::fprintf(stderr, "host: unknown option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  engine::log("host: game core, server %s, resources %s, %.1f s", server.c_str(), resources.c_str(),
              seconds);
  engine::log("host: the session is not built yet; nothing more to run");
  return 0;
}
