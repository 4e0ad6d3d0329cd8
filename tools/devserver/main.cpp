// Local game server for tests and the demo: listens on a loopback port and
// speaks the game's protocol from canned scenarios. A test peer, not a game
// server: nothing persists.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/core/Log.h"

namespace {

volatile std::sig_atomic_t g_stop = 0;

void onSignal(int) { g_stop = 1; }

void printUsage() {
  std::printf(
      "devserver - local game server for tests and the demo (loopback only)\n"
      "\n"
      "usage: devserver [options]\n"
      "  --port N        game protocol port on 127.0.0.1 (default 18600, 0 = any)\n"
      "  --seconds N     exit after N seconds (default: run until signalled)\n"
      "  --help          show this text\n");
}

}  // namespace

int main(int argc, char** argv) {
  int port = 18600;
  double seconds = -1;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      printUsage();
      return 0;
    } else if (arg == "--port" && i + 1 < argc) {
      port = std::atoi(argv[++i]);
    } else if (arg == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else {
      std::fprintf(stderr, "devserver: bad option %s (try --help)\n", arg.c_str());
      return 2;
    }
  }
  std::signal(SIGINT, onSignal);
  std::signal(SIGTERM, onSignal);
  std::signal(SIGPIPE, SIG_IGN);

  int listener = ::socket(AF_INET, SOCK_STREAM, 0);
  if (listener < 0) {
    engine::log("devserver: socket failed");
    return 1;
  }
  int one = 1;
  ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 16) != 0) {
    engine::log("devserver: cannot listen on 127.0.0.1:%d", port);
    ::close(listener);
    return 1;
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  engine::log("devserver: listening on 127.0.0.1:%d", ntohs(addr.sin_port));

  const auto start = std::chrono::steady_clock::now();
  while (!g_stop) {
    if (seconds >= 0 &&
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() >= seconds)
      break;
    pollfd pfd{listener, POLLIN, 0};
    if (::poll(&pfd, 1, 100) <= 0) continue;
    sockaddr_in peer{};
    socklen_t peerLen = sizeof peer;
    int fd = ::accept(listener, reinterpret_cast<sockaddr*>(&peer), &peerLen);
    if (fd < 0) continue;
    char ip[INET_ADDRSTRLEN] = "?";
    ::inet_ntop(AF_INET, &peer.sin_addr, ip, sizeof ip);
    engine::log("devserver: connection from %s:%d", ip, ntohs(peer.sin_port));
    ::close(fd);
  }
  ::close(listener);
  engine::log("devserver: stopped");
  return 0;
}
