// Local game server for tests and the demo: the game protocol on a loopback
// port, answered from a scenario of canned replies, and over HTTP on a second
// loopback port the server list document and the data-file list index.txt.
// A test peer, not a game server: nothing persists.

#include <httplib.h>
#include <openssl/evp.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "DevGameServer.h"
#include "DevScenario.h"
#include "engine/core/Log.h"

namespace {

// Set from the signal handler and polled by main's wait loop. The type is one that the language
// lets a handler write while other code reads it.
volatile std::sig_atomic_t g_stop = 0;

// Only raises the flag. Stopping servers and joining threads is not allowed in a signal handler,
// so main does that once it sees the flag.
void onSignal(int) { g_stop = 1; }

void printUsage() {
  // The two %s take the same build-time macros that main uses as its defaults, in this order:
  // scenario, then resources.
  std::printf(
      "devserver - local game server for tests and the demo (loopback only)\n"
      "\n"
      "usage: devserver [options]\n"
      "  --port N         game protocol port on 127.0.0.1 (default 18600, 0 = any)\n"
      "  --http-port N    HTTP port on 127.0.0.1 for /serverlist and /update/index.txt\n"
      "                   (default 18601, 0 = any)\n"
      "  --scenario FILE  canned replies (default %s)\n"
      "  --resources DIR  resource root whose config/ index.txt lists (default %s)\n"
      "  --port-file FILE write \"game=N\" and \"http=N\" lines there once listening\n"
      "  --seconds N      exit after N seconds (default: run until signalled)\n"
      "  --help           show this text\n",
      DEVSERVER_SCENARIO, GAME_RESOURCE_DIR);
}

// Lowercase hex of the MD5 digest, 32 characters for its 16 bytes. Empty input is valid and gives
// the digest of zero bytes.
std::string Md5Hex(const std::string& bytes) {
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int size = 0;
  EVP_Digest(bytes.data(), bytes.size(), digest, &size, EVP_md5(), nullptr);
  std::string hex;
  char two[3];
  for (unsigned int i = 0; i < size; ++i) {
    // Two digits per byte plus the terminator fill the buffer. The zero padding matters: byte 0x0a
    // must give "0a", or the text would come out shorter.
    std::snprintf(two, sizeof two, "%02x", digest[i]);
    hex += two;
  }
  return hex;
}

// One line "name,md5" per regular file of config/, in name order.
std::string IndexOf(const std::string& resources) {
  namespace fs = std::filesystem;
  std::vector<std::string> names;
  std::error_code ec;
  // With the error code overload, a config folder that cannot be opened gives an empty loop, and
  // so an empty index instead of an exception.
  for (const auto& entry : fs::directory_iterator(fs::path(resources) / "config", ec))
    if (entry.is_regular_file()) names.push_back(entry.path().filename().string());
  // Directory iteration has no defined order; sorting keeps the list the same from one request to
  // the next.
  std::sort(names.begin(), names.end());
  std::string index;
  for (const std::string& name : names) {
    std::ifstream in(fs::path(resources) / "config" / name, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    index += name + "," + Md5Hex(ss.str()) + "\n";
  }
  return index;
}

// Accepts a whole decimal number from 0 to 65535 and writes `port` only on success. "80x" fails
// because `end` stops at the x, and an empty string because nothing is consumed. A number too big
// for long is clamped by strtol and then fails the range check.
bool ToPort(const char* text, int& port) {
  char* end = nullptr;
  const long v = std::strtol(text, &end, 10);
  if (end == text || *end != '\0' || v < 0 || v > 65535) return false;
  port = static_cast<int>(v);
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int port = 18600;
  int httpPort = 18601;
  std::string scenarioPath = DEVSERVER_SCENARIO;
  std::string resources = GAME_RESOURCE_DIR;
  std::string portFile;
  // Negative means no time limit; 0 ends the wait loop at its first check.
  double seconds = -1;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    const bool hasValue = i + 1 < argc;
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--port" && hasValue && ToPort(argv[i + 1], port)) {
      ++i;
    } else if (arg == "--http-port" && hasValue && ToPort(argv[i + 1], httpPort)) {
      ++i;
    } else if (arg == "--scenario" && hasValue) {
      scenarioPath = argv[++i];
    } else if (arg == "--resources" && hasValue) {
      resources = argv[++i];
    } else if (arg == "--port-file" && hasValue) {
      portFile = argv[++i];
    } else if (arg == "--seconds" && hasValue) {
      seconds = std::atof(argv[++i]);
    } else {
      // Also reached when an option lacks its value or a port does not parse, since those
      // conditions fail above. Exit status 2 marks a usage error, 1 a failed start.
      std::fprintf(stderr, "devserver: bad option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  // Writing to a connection the peer has closed then returns an error instead of killing the
  // process.
  std::signal(SIGPIPE, SIG_IGN);

  DevScenario scenario;
  std::string error;
  if (!scenario.load(scenarioPath, error)) {
    engine::log("devserver: scenario %s", error.c_str());
    return 1;
  }
  DevGameServer game(scenario);
  if (!game.listen(port)) {
    engine::log("devserver: cannot listen on 127.0.0.1:%d", port);
    return 1;
  }

  httplib::Server http;
  // Read after listen(), because a requested port of 0 means any free one; the server list and
  // port file need the actual number.
  const int gamePort = game.port();
  http.Get("/serverlist", [gamePort](const httplib::Request&, httplib::Response& res) {
    engine::log("devserver: http GET /serverlist");
    res.set_content(
        "{\"serverlist\": [{\"name\": \"Local server\", \"ip\": \"127.0.0.1\", "
        "\"sid\": 1, \"port\": " +
            std::to_string(gamePort) + "}]}",
        "application/json");
  });
  // The index is rebuilt for each request, so edits under config/ show up without a restart.
  http.Get("/update/index.txt", [resources](const httplib::Request&, httplib::Response& res) {
    engine::log("devserver: http GET /update/index.txt");
    res.set_content(IndexOf(resources), "text/plain");
  });
  // Binding happens here, before any thread exists, so the chosen port is known and a failure can
  // simply return. Returning with a running, unjoined std::thread would terminate the process.
  const int boundHttp = httpPort == 0 ? http.bind_to_any_port("127.0.0.1")
                                      : (http.bind_to_port("127.0.0.1", httpPort) ? httpPort : -1);
  if (boundHttp < 0) {
    engine::log("devserver: cannot listen for HTTP on 127.0.0.1:%d", httpPort);
    return 1;
  }
  std::thread httpThread([&http] { http.listen_after_bind(); });

  engine::log("devserver: listening on 127.0.0.1:%d, http on 127.0.0.1:%d, scenario %s", gamePort,
              boundHttp, scenarioPath.c_str());
  if (!portFile.empty()) {
    const std::string tmp = portFile + ".tmp";
    {
      // The inner scope closes and flushes the stream before the rename below publishes the file.
      std::ofstream out(tmp);
      out << "game=" << gamePort << "\nhttp=" << boundHttp << "\n";
    }
    std::rename(tmp.c_str(), portFile.c_str());  // readers never see half a file
  }

  std::thread gameThread([&game] { game.run(); });
  // A steady clock keeps the time limit unaffected by changes to the system time. With --seconds 2
  // the loop ends at the first check at or past 2 s, roughly 50 ms late at most.
  const auto start = std::chrono::steady_clock::now();
  while (!g_stop) {
    if (seconds >= 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
      break;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  // Each server is told to stop before its thread is joined. Both joins must finish before main
  // returns, as the threads use `game` and `http` by reference.
  game.stop();
  gameThread.join();
  http.stop();
  httpThread.join();
  engine::log("devserver: stopped");
  return 0;
}
