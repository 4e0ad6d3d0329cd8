#pragma once
// A thin wrapper over one operating-system stream socket and name resolution.
//
// The descriptor is shared by the session's receive and send threads: either
// may close the connection while the other is blocked in a receive or a send.
// Close() takes the descriptor out of the wrapper at once (later calls fail
// immediately) and shuts the connection down so a blocked call returns; the
// descriptor itself is released only when no call is using it any more, so a
// thread never reaches a descriptor number that the process has reused.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

class ODSocket {
 public:
  ODSocket() = default;
  ~ODSocket();
  ODSocket(const ODSocket&) = delete;
  ODSocket& operator=(const ODSocket&) = delete;

  // Per-thread set-up and tear-down of the socket library; nothing to do on
  // this system. Both return 0.
  static int Init();
  static int Clean();

  // Creates nothing (Connect makes the descriptor) and returns true.
  bool Create(int family, int type, int protocol);
  // Resolves `host` (a name or a numeric IPv4 or IPv6 address) and connects to
  // the first answer that accepts, trying IPv4 and IPv6 answers in the
  // resolver's order. A connection held before is closed first. Each answer
  // gets at most `timeout`: a server whose listen queue drops the attempt
  // would otherwise hold the caller for minutes. The wait ends early (false)
  // once `cancel` (when given) becomes true. Name resolution itself is the
  // system's and is not bounded here.
  bool Connect(const char* host, uint16_t port,
               std::chrono::milliseconds timeout = kDefaultConnectTimeout,
               const std::atomic<bool>* cancel = nullptr);
  static constexpr std::chrono::milliseconds kDefaultConnectTimeout{5000};
  // Writes all `len` bytes, calling the system as often as needed. Returns
  // `len` (0 for `len` 0), or -1 when a call fails or writes nothing; then
  // `sent` (when given) holds the bytes that were written before the failure.
  // With `connection` not 0, fails at once unless the connection held is the
  // one that Connection() named, so bytes meant for one connection never
  // reach the next.
  int Send(const char* buf, int len, int flags, int* sent = nullptr, uint64_t connection = 0);
  // One receive call; its result unchanged (bytes read, 0 when the peer
  // closed, -1 on error or when there is no connection).
  int Recv(char* buf, int len, int flags);
  // Shuts the connection down in both directions and forgets the descriptor.
  // Any thread; a second Close does nothing.
  void Close();
  // Close() if the connection held is `connection`; false (and nothing done)
  // otherwise.
  bool Close(uint64_t connection);
  // Test seam over the system's send: called before every send call with the
  // bytes still to write; returns how many this call may write (at most that),
  // or -1 to make the call fail as a broken connection would. An empty
  // function (the default) writes whatever the system takes.
  using SendHook = std::function<int(int remaining)>;
  static void SetSendHook(SendHook hook);

  // The last system error number of this thread.
  int GetError();
  bool IsOpen() const;
  // A number naming the connection held (each successful Connect makes a new
  // one); 0 when there is none.
  uint64_t Connection() const;

 private:
  // Borrows the descriptor for one system call; -1 when there is none.
  int acquire(uint64_t connection = 0);
  void release(int fd);

  mutable std::mutex mutex_;
  int sock_ = -1;
  uint64_t connection_ = 0;  // of sock_; 0 with no descriptor
  uint64_t connections_ = 0;
  // Descriptors that were closed while a call was using them, with the count
  // of calls still inside; released by the last of those calls.
  struct Busy {
    int fd;
    int users;
    bool closed;
  };
  std::vector<Busy> busy_;
};
