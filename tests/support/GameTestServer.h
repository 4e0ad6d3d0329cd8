#pragma once
// A game server for session tests: listens on 127.0.0.1 on a port the system
// picks and speaks the game's framing, with ways to misbehave on purpose.
//
// One client connection at a time (a new one replaces the old). A reader
// thread parses the client's frames (header lines up to the empty line, then
// content_length body bytes) with its own simple parser, records them and
// runs the responder, if one is set. The test thread writes to the client
// with push()/writeRaw()/writeByteByByte(), cuts it with dropClient(), and
// can refuse connections (no listener) for a while.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace testsupport {

class GameTestServer {
 public:
  struct Frame {
    int cmd = 0;
    std::string body;
    int connection = 0;  // 1 for the first connection accepted, then 2, ...
  };
  // Runs on the reader thread for every frame received.
  using Responder = std::function<void(const Frame&, GameTestServer&)>;

  GameTestServer();
  ~GameTestServer();
  GameTestServer(const GameTestServer&) = delete;
  GameTestServer& operator=(const GameTestServer&) = delete;

  int port() const { return port_; }

  // A server frame: "KORVA 1.0 <type>\r\ncommand:<cmd>\r\ncontent_length:<n>\r\n\r\n" + body.
  static std::string frame(int cmd, const std::string& body, const char* type = "REP");
  // A frame header alone, announcing `length` (any value, negative or huge).
  static std::string header(int cmd, long long length, const char* type = "REP");
  // `size` bytes of garbage from a fixed seed (every byte value, zero
  // included, may occur); the same seed gives the same bytes.
  static std::string garbage(size_t size, unsigned seed);

  void setResponder(Responder responder);

  // ---- what the client sent ---------------------------------------------
  std::vector<Frame> frames() const;
  // Waits until at least `n` frames arrived in all; false on timeout.
  bool waitForFrames(size_t n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // Waits until at least `n` connections were accepted; false on timeout.
  bool waitForConnections(int n, std::chrono::milliseconds timeout = std::chrono::seconds(10));
  int connections() const;
  // The raw bytes received on connection `connection`.
  std::string bytesOf(int connection) const;

  // ---- writing to the current client (false when there is none) ------------
  bool push(int cmd, const std::string& body, const char* type = "PUSH");
  bool writeRaw(const std::string& bytes);
  // One write per byte, with a short pause between, so the client sees them
  // arrive one by one.
  bool writeByteByByte(const std::string& bytes);
  // Closes the current client connection.
  void dropClient();
  // The reply `cmd` cut short: its header and the first `bodyBytes` bytes of
  // `body`, then the connection goes.
  bool cutReply(int cmd, const std::string& body, size_t bodyBytes);

  // Stops listening (connections are refused) until allowConnections().
  void refuseConnections();
  void allowConnections();

 private:
  void listenOn(int port);
  void acceptLoop();
  void readLoop(int fd, int connection);
  bool writeAll(int fd, const char* data, size_t size);

  mutable std::mutex mutex_;
  std::condition_variable changed_;
  std::atomic<bool> stop_{false};
  std::atomic<int> listener_{-1};
  int port_ = 0;
  int client_ = -1;
  int connectionCount_ = 0;
  bool refuse_ = false;
  std::vector<Frame> frames_;
  std::vector<std::string> bytes_;  // per connection
  Responder responder_;
  std::thread acceptThread_;
  std::vector<std::thread> readers_;
  std::mutex writeMutex_;
};

// A listener whose queue is full and which never accepts: a connect to it
// gets no answer at all (its attempts are dropped), like a server whose
// listen queue overflows. port() is on 127.0.0.1.
class BlackholeListener {
 public:
  BlackholeListener();
  ~BlackholeListener();
  BlackholeListener(const BlackholeListener&) = delete;
  BlackholeListener& operator=(const BlackholeListener&) = delete;
  int port() const { return port_; }

 private:
  int listener_ = -1;
  int port_ = 0;
  std::vector<int> fillers_;
};

}  // namespace testsupport
