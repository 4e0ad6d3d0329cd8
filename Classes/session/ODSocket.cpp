/*
 * Opens a stream connection to a host and moves bytes over it while other threads may close it.
 * Connect tries the resolved addresses in turn and publishes the descriptor with a new connection
 * number under the mutex. Send and Recv borrow the descriptor through acquire and give it back
 * through release, so the lock is not held during their system calls. Close takes the descriptor
 * out of the object and, if it is borrowed, leaves the final close to the last borrower.
 */
#include "session/ODSocket.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

std::mutex g_sendHookLock;
ODSocket::SendHook g_sendHook;

// How much of `remaining` the next send call may write; -1 to fail it.
int SendAllowance(int remaining) {
  // The hook is copied under the lock and called outside it, so a hook that is slow or calls
  // SetSendHook does not block on this mutex.
  ODSocket::SendHook hook;
  {
    std::lock_guard<std::mutex> lock(g_sendHookLock);
    hook = g_sendHook;
  }
  // The hook can lower the allowance but not raise it above `remaining`; a negative answer passes
  // through and makes Send stop.
  return hook ? std::min(hook(remaining), remaining) : remaining;
}

// Slice of a connect wait between two looks at the cancel flag.
constexpr int kCancelSliceMs = 50;

// Connects `fd` without blocking for longer than `timeout`; the descriptor is
// back in blocking mode when this returns true.
bool ConnectWithin(int fd, const sockaddr* addr, socklen_t len, std::chrono::milliseconds timeout,
                   const std::atomic<bool>* cancel) {
  const int flags = ::fcntl(fd, F_GETFL, 0);
  if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) != 0) return false;
  int rc;
  do {
    rc = ::connect(fd, addr, len);
  } while (rc != 0 && errno == EINTR);
  if (rc != 0) {
    if (errno != EINPROGRESS) return false;
    // One deadline covers the whole wait, however often the poll below wakes up; the steady clock
    // keeps changes of the system time from moving it.
    const auto end = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      if (cancel != nullptr && cancel->load()) return false;
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
          end - std::chrono::steady_clock::now());
      if (left.count() <= 0) return false;
      pollfd pfd{fd, POLLOUT, 0};
      // Short slices let the cancel flag be seen within about 50 ms: with 120 ms left the waits
      // are at most 50, 50 and 20 ms.
      const int n = ::poll(&pfd, 1, static_cast<int>(std::min<long>(left.count(), kCancelSliceMs)));
      if (n < 0 && errno != EINTR) return false;
      if (n > 0) break;
    }
    // A writable socket only means that the attempt has ended; SO_ERROR tells whether it
    // succeeded.
    int error = 0;
    socklen_t size = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0) return false;
  }
  return ::fcntl(fd, F_SETFL, flags) == 0;
}

}  // namespace

void ODSocket::SetSendHook(SendHook hook) {
  std::lock_guard<std::mutex> lock(g_sendHookLock);
  g_sendHook = std::move(hook);
}

ODSocket::~ODSocket() { Close(); }

int ODSocket::Init() { return 0; }

int ODSocket::Clean() { return 0; }

bool ODSocket::Create(int, int, int) { return true; }

bool ODSocket::IsOpen() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return sock_ >= 0;
}

uint64_t ODSocket::Connection() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return connection_;
}

int ODSocket::acquire(uint64_t connection) {
  std::lock_guard<std::mutex> lock(mutex_);
  if (sock_ < 0) return -1;
  // The number 0 accepts whichever connection is held. The comparison and the borrowing share one
  // lock, so the connection cannot change between them.
  if (connection != 0 && connection != connection_) return -1;
  // Each borrowed descriptor has one entry. With one thread in Recv and another in Send, `users`
  // is 2.
  for (Busy& b : busy_) {
    if (b.fd == sock_) {
      ++b.users;
      return sock_;
    }
  }
  busy_.push_back(Busy{sock_, 1, false});
  return sock_;
}

void ODSocket::release(int fd) {
  bool closeNow = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = std::find_if(busy_.begin(), busy_.end(), [fd](const Busy& b) { return b.fd == fd; });
    if (it == busy_.end()) return;
    // The last user drops the entry and closes the descriptor only if Close marked it meanwhile;
    // otherwise the connection stays open for the next call.
    if (--it->users == 0) {
      closeNow = it->closed;
      busy_.erase(it);
    }
  }
  if (closeNow) ::close(fd);
}

bool ODSocket::Connect(const char* host, uint16_t port, std::chrono::milliseconds timeout,
                       const std::atomic<bool>* cancel) {
  // The old connection goes first, so a failed attempt leaves the object with no connection at
  // all.
  Close();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  addrinfo* answers = nullptr;
  // No service name is passed, so the answers carry no port; it is written into each address
  // below, in network byte order.
  if (host == nullptr || ::getaddrinfo(host, nullptr, &hints, &answers) != 0) return false;
  bool ok = false;
  for (addrinfo* a = answers; a != nullptr && !ok; a = a->ai_next) {
    if (cancel != nullptr && cancel->load()) break;
    if (a->ai_family == AF_INET) {
      reinterpret_cast<sockaddr_in*>(a->ai_addr)->sin_port = htons(port);
    } else if (a->ai_family == AF_INET6) {
      reinterpret_cast<sockaddr_in6*>(a->ai_addr)->sin6_port = htons(port);
    } else {
      continue;
    }
    const int fd = ::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol);
    if (fd < 0) continue;
    if (ConnectWithin(fd, a->ai_addr, a->ai_addrlen, timeout, cancel)) {
      // The lock is taken only to publish the finished connection, not during the wait, so other
      // threads can still call in. `connections_` only counts up, which gives each connection its
      // own number.
      std::lock_guard<std::mutex> lock(mutex_);
      sock_ = fd;
      connection_ = ++connections_;
      ok = true;
    } else {
      ::close(fd);
    }
  }
  ::freeaddrinfo(answers);
  return ok;
}

int ODSocket::Send(const char* buf, int len, int flags, int* sent, uint64_t connection) {
  if (sent != nullptr) *sent = 0;
  if (len <= 0) return 0;
  // Borrowed once for the whole loop, so all bytes go to the same connection even if it is
  // replaced meanwhile.
  const int fd = acquire(connection);
  if (fd < 0) return -1;
  int done = 0;
  while (done < len) {
    // No SIGPIPE for a peer that went away: the failure is reported instead.
    const int allowed = SendAllowance(len - done);
    if (allowed < 0) break;
    const ssize_t n = ::send(fd, buf + done, static_cast<size_t>(allowed), flags | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    // Zero ends the loop too, so a hook that allows 0 bytes cannot make it spin.
    if (n <= 0) break;
    done += static_cast<int>(n);
  }
  release(fd);
  if (sent != nullptr) *sent = done;
  // If 60 of 100 bytes went out before a failure, `*sent` is 60 and the result is -1.
  return done == len ? len : -1;
}

int ODSocket::Recv(char* buf, int len, int flags) {
  const int fd = acquire();
  if (fd < 0) return -1;
  ssize_t n;
  do {
    n = ::recv(fd, buf, static_cast<size_t>(len), flags);
  } while (n < 0 && errno == EINTR);
  release(fd);
  return static_cast<int>(n);
}

void ODSocket::Close() { Close(0); }

bool ODSocket::Close(uint64_t connection) {
  int fd;
  bool inUse = false;
  {
    std::lock_guard<std::mutex> lock(mutex_);
    // Checked under the same lock that clears the descriptor, so a late request to close an old
    // connection leaves its successor alone.
    if (connection != 0 && connection != connection_) return false;
    fd = sock_;
    sock_ = -1;
    connection_ = 0;
    if (fd < 0) return false;
    for (Busy& b : busy_) {
      if (b.fd == fd) {
        // Hands the final close to release(), which does it when the last borrower returns.
        b.closed = true;
        inUse = true;
      }
    }
  }
  // Wakes a receive or send blocked on it in another thread.
  ::shutdown(fd, SHUT_RDWR);
  if (!inUse) ::close(fd);
  return true;
}

int ODSocket::GetError() { return errno; }
