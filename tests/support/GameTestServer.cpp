/*
 * Runs a loopback TCP server on two kinds of threads: one accepts connections, and each accepted
 * connection gets a reader that splits the byte stream into frames. Readers store raw bytes and
 * frames under mutex_ and signal changed_, which the wait methods sleep on. Writes from the test
 * or a responder go to the current client under writeMutex_; where both locks are needed,
 * writeMutex_ is taken first. Only a connection's reader closes its descriptor once reading has
 * begun; other code shuts the socket down to wake that reader. A second class offers a port whose
 * connection queue is kept full.
 */
#include "support/GameTestServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <random>
#include <cstring>
#include <stdexcept>

namespace testsupport {
namespace {

// The leading line break in the search keeps the key from matching inside another name; the 3
// skips that break and the colon. In "KORVA 1.0 REP\r\ncommand:7\r\n" the match is at 13, so the
// number is read from 13 + 7 + 3 = 23. A missing key gives 0, which makes a frame without
// content_length one with an empty body.
int headerValue(const std::string& header, const std::string& key) {
  const size_t at = header.find("\r\n" + key + ":");
  if (at == std::string::npos) return 0;
  return std::atoi(header.c_str() + at + key.size() + 3);
}

}  // namespace

// Listening starts before the thread does, so port() is valid once the constructor returns, and a
// failed bind throws while there is no thread to join.
GameTestServer::GameTestServer() {
  listenOn(0);
  acceptThread_ = std::thread(&GameTestServer::acceptLoop, this);
}

GameTestServer::~GameTestServer() {
  stop_.store(true);
  // The accept thread goes first: after this join nobody adds to readers_ or uses the listener.
  acceptThread_.join();
  const int l = listener_.exchange(-1);
  if (l >= 0) ::close(l);
  {
    std::lock_guard<std::mutex> lock(mutex_);
    if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
  }
  // Joined without mutex_, because each reader takes it on its way out.
  for (std::thread& t : readers_) t.join();
}

void GameTestServer::listenOn(int port) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) throw std::runtime_error("GameTestServer: socket failed");
  int one = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  addr.sin_port = htons(static_cast<uint16_t>(port));
  // Re-binding a port just given up can take a moment.
  for (int attempt = 0;; ++attempt) {
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0) break;
    // Port 0 names no port worth waiting for, so its failure is final. A fixed port is retried
    // every 10 ms, for about 2 s in all.
    if (port == 0 || attempt > 200) {
      ::close(fd);
      throw std::runtime_error("GameTestServer: bind failed");
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (::listen(fd, 8) != 0) {
    ::close(fd);
    throw std::runtime_error("GameTestServer: listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len);
  // With port 0 the number is known only after the bind. It is kept so that allowConnections() can
  // come back on the same port.
  port_ = ntohs(addr.sin_port);
  listener_.store(fd);
}

void GameTestServer::refuseConnections() {
  // The accept thread closes the listener itself: a descriptor closed while
  // another thread polls it keeps listening until that poll returns.
  std::unique_lock<std::mutex> lock(mutex_);
  refuse_ = true;
  const int l = listener_.load();
  // Wakes the accept thread's poll, so it needn't run to its timeout.
  if (l >= 0) ::shutdown(l, SHUT_RDWR);
  // The wait releases mutex_, which the accept thread needs to close the listener. With no
  // listener open it returns at once.
  changed_.wait(lock, [&] { return listener_.load() < 0; });
}

void GameTestServer::allowConnections() {
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Cleared before the new listener appears, or the accept loop would close that one too.
    refuse_ = false;
  }
  if (listener_.load() < 0) listenOn(port_);
}

void GameTestServer::acceptLoop() {
  while (!stop_.load()) {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (refuse_ && listener_.load() >= 0) {
        ::close(listener_.exchange(-1));
        changed_.notify_all();
      }
    }
    const int l = listener_.load();
    if (l < 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
      continue;
    }
    pollfd pfd{l, POLLIN, 0};
    // The 20 ms limit bounds how long a change of stop_ or refuse_ can go unnoticed.
    if (::poll(&pfd, 1, 20) <= 0) continue;
    const int fd = ::accept4(l, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    int connection;
    {
      std::lock_guard<std::mutex> lock(mutex_);
      if (refuse_) {
        ::close(fd);  // slipped in before the listener went
        continue;
      }
      // The old client is only shut down here; its own reader then sees the end of the stream and
      // closes the descriptor.
      if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
      client_ = fd;
      // The count and bytes_ grow under one lock, so connection n always has its bytes at index n
      // - 1.
      connection = ++connectionCount_;
      bytes_.emplace_back();
    }
    changed_.notify_all();
    readers_.emplace_back(&GameTestServer::readLoop, this, fd, connection);
  }
}

void GameTestServer::readLoop(int fd, int connection) {
  std::string pending;
  char buf[4096];
  for (;;) {
    const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
    if (n <= 0) break;
    pending.append(buf, static_cast<size_t>(n));
    {
      std::lock_guard<std::mutex> lock(mutex_);
      bytes_[static_cast<size_t>(connection - 1)].append(buf, static_cast<size_t>(n));
    }
    // One recv may bring several frames or just part of one, so whole frames are taken off the
    // front and the rest waits in pending.
    for (;;) {
      const size_t end = pending.find("\r\n\r\n");
      if (end == std::string::npos) break;
      const std::string header = pending.substr(0, end + 2);
      const int length = headerValue(header, "content_length");
      // With the empty line found at 40 and a content_length of 5, the frame is complete at 40 + 4
      // + 5 = 49 bytes.
      if (pending.size() < end + 4 + static_cast<size_t>(length)) break;
      Frame f;
      f.cmd = headerValue(header, "command");
      f.body = pending.substr(end + 4, static_cast<size_t>(length));
      f.connection = connection;
      pending.erase(0, end + 4 + static_cast<size_t>(length));
      Responder responder;
      {
        std::lock_guard<std::mutex> lock(mutex_);
        frames_.push_back(f);
        responder = responder_;
      }
      changed_.notify_all();
      // Called on a copy with no lock held, so the responder may itself use push(), frames() or
      // setResponder(). The frame is already recorded, so waitForFrames() can return before the
      // reply is written.
      if (responder) responder(f, *this);
    }
  }
  // Under the write lock, so a writer never reaches a closed descriptor.
  std::lock_guard<std::mutex> w(writeMutex_);
  std::lock_guard<std::mutex> lock(mutex_);
  // A newer connection may have taken client_ over already; it must not be cleared then.
  if (client_ == fd) client_ = -1;
  ::close(fd);
}

std::string GameTestServer::frame(int cmd, const std::string& body, const char* type) {
  return "KORVA 1.0 " + std::string(type) + "\r\ncommand:" + std::to_string(cmd) +
         "\r\ncontent_length:" + std::to_string(body.size()) + "\r\n\r\n" + body;
}

void GameTestServer::setResponder(Responder responder) {
  std::lock_guard<std::mutex> lock(mutex_);
  responder_ = std::move(responder);
}

std::vector<GameTestServer::Frame> GameTestServer::frames() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return frames_;
}

// Counts frames since the server started, over all connections; to wait for one more, pass the
// present count plus one.
bool GameTestServer::waitForFrames(size_t n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return frames_.size() >= n; });
}

bool GameTestServer::waitForConnections(int n, std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex_);
  return changed_.wait_for(lock, timeout, [&] { return connectionCount_ >= n; });
}

int GameTestServer::connections() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connectionCount_;
}

std::string GameTestServer::bytesOf(int connection) const {
  std::lock_guard<std::mutex> lock(mutex_);
  if (connection < 1 || connection > static_cast<int>(bytes_.size())) return std::string();
  return bytes_[static_cast<size_t>(connection - 1)];
}

bool GameTestServer::writeAll(int fd, const char* data, size_t size) {
  while (size > 0) {
    // send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a vanished peer into
    // an error return instead of a SIGPIPE that would end the test process.
    const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return true;
}

bool GameTestServer::push(int cmd, const std::string& body, const char* type) {
  return writeRaw(frame(cmd, body, type));
}

bool GameTestServer::writeRaw(const std::string& bytes) {
  // Held for the whole send, so that writes from the test and from a responder don't mix. mutex_
  // is held just to read client_, which lets readers go on recording while a send blocks.
  std::lock_guard<std::mutex> w(writeMutex_);
  int fd;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    fd = client_;
  }
  return fd >= 0 && writeAll(fd, bytes.data(), bytes.size());
}

// The write lock is taken anew for each byte, so another writer can get in between two of them.
bool GameTestServer::writeByteByByte(const std::string& bytes) {
  for (char c : bytes) {
    if (!writeRaw(std::string(1, c))) return false;
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

std::string GameTestServer::header(int cmd, long long length, const char* type) {
  return "KORVA 1.0 " + std::string(type) + "\r\ncommand:" + std::to_string(cmd) +
         "\r\ncontent_length:" + std::to_string(length) + "\r\n\r\n";
}

std::string GameTestServer::garbage(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string out(size, '\0');
  for (char& c : out) c = static_cast<char>(random() & 0xff);
  return out;
}

// The header announces the full body: with a body of 10 bytes and bodyBytes 4, the client is told
// 10 and gets 4. A bodyBytes beyond the body sends all of it.
bool GameTestServer::cutReply(int cmd, const std::string& body, size_t bodyBytes) {
  const bool ok = writeRaw(header(cmd, static_cast<long long>(body.size())) +
                           body.substr(0, std::min(bodyBytes, body.size())));
  // The client must have the bytes before the connection goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  dropClient();
  return ok;
}

BlackholeListener::BlackholeListener() {
  listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (listener_ < 0) throw std::runtime_error("BlackholeListener: socket failed");
  sockaddr_in addr{};
  addr.sin_family = AF_INET;
  addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(listener_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener_, 0) != 0) {
    ::close(listener_);
    throw std::runtime_error("BlackholeListener: bind or listen failed");
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len);
  port_ = ntohs(addr.sin_port);
  // Fill the queue with connections that are never accepted; later attempts
  // are dropped by the system.
  for (int i = 0; i < 4; ++i) {
    // Non-blocking, so that connect returns at once even when the queue is full. The sockets stay
    // open until the destructor to keep their places.
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) continue;
    ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
    fillers_.push_back(fd);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
}

BlackholeListener::~BlackholeListener() {
  for (int fd : fillers_) ::close(fd);
  ::close(listener_);
}

void GameTestServer::dropClient() {
  // The reader clears client_ a little later, when its recv ends, so client_ may still be set when
  // this returns.
  std::lock_guard<std::mutex> lock(mutex_);
  if (client_ >= 0) ::shutdown(client_, SHUT_RDWR);
}

}  // namespace testsupport
