#pragma once
// The client's TCP connection to the game server, with its three threads.
//
//  - The receive thread connects (each attempt bounded by kConnectTimeout),
//    reconnects about once a second while the connection is down, and reads
//    frames: the header byte by byte into a zero-terminated buffer that always
//    begins at the protocol word (bytes before it are skipped and counted),
//    decoding after every byte (a header that does not become decodable
//    within kMaxHeadBytes is dropped and the search goes on from its second
//    byte), then the body whole. A frame of a command the command table does
//    not know is read and dropped. Every skip, dropped header, cut body and
//    lost connection is logged once with its byte count. Each complete
//    message goes to the owner's inbox (ComService::AddMsg). A message that
//    arrives kIdleLogoutSeconds or more after the last counted reply logs the
//    player out once and ends the application.
//  - The send thread sleeps until frames are queued, then writes everything
//    queued as one batch. After every reconnect and every failed send the next
//    batch goes out behind a heartbeat frame of its own (the handshake).
//    Frames of a batch that were not completely written go back to the front
//    of the queue, so no request is written twice and none is reordered.
//  - The heartbeat thread, once started, queues a heartbeat every 30 s.
//
// Every pause of these threads goes through the pause seam (SetPauseHook), and
// every clock reading through engine::Clock, so tests can run the 1-s, 30-s
// and idle rules without waiting. StopComm cuts every pause short.
//
// Threads: StartComm, StartHB, ShutDown and StopComm belong to the main
// thread; SendData may be called from any thread.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "session/ODSocket.h"
#include "session/PduStructs.h"

class ComService;

class CSyncSocket {
 public:
  // Pause between a failed receive or send and the next attempt.
  static constexpr std::chrono::milliseconds kRetryPause{1000};
  // Interval of the heartbeat thread.
  static constexpr std::chrono::milliseconds kHeartbeatInterval{30000};
  // A message arriving this many seconds or more after the last counted reply
  // logs the player out.
  static constexpr int kIdleLogoutSeconds = 9301;
  // Bound of the send queue while the connection is down; beyond it the oldest
  // queued requests are dropped, one log line each.
  static constexpr size_t kMaxQueuedBytes = 1024 * 1024;
  static constexpr int kHeartbeatCmd = 16;
  static constexpr int kLogoutCmd = 11;
  // Longest wait for one connect attempt (per address the name resolves to).
  static constexpr std::chrono::milliseconds kConnectTimeout{5000};

  // How long a nominal pause really lasts: given the pause the protocol asks
  // for, returns the time to wait. The default waits the nominal time. Tests
  // install a hook that shortens the wait (and may move a fake clock on).
  // Called on the socket threads; an empty function restores the default.
  using PauseHook = std::function<std::chrono::milliseconds(std::chrono::milliseconds nominal)>;
  static void SetPauseHook(PauseHook hook);

  // `owner` receives the messages and builds the heartbeat and logout
  // requests; it outlives the client.
  explicit CSyncSocket(ComService* owner);
  // Stops the threads first.
  ~CSyncSocket();
  CSyncSocket(const CSyncSocket&) = delete;
  CSyncSocket& operator=(const CSyncSocket&) = delete;

  // Stops threads of an earlier start (heartbeat included), stores the
  // address and starts the receive and send threads; the receive thread makes
  // the first connection (so the caller never waits for a connect) and keeps
  // trying about once a second. Returns true. Main thread.
  bool StartComm(const char* host, int port);
  // If connected, closes first; then connects, waiting at most
  // kConnectTimeout per address (cut short by StopComm). Logs
  // "m_odsSock.Connect %d". Receive thread.
  bool InitNetwork();
  // Closes a connection that is up, so the receive thread connects anew
  // (behind a handshake) after its pause. Any thread.
  void Reconnect();
  // Marks the connection down and closes the socket. Any thread.
  void Close();
  // Queues one complete request frame (header and body) for command `cmd` and
  // wakes the send thread. Any thread.
  void SendData(int cmd, std::vector<char> frame);
  // Drops every queued, unsent request, including a failed batch that waits
  // to go back in front of the queue. A batch being written is not affected.
  // Main thread.
  void ShutDown();
  // Starts the heartbeat thread unless one runs. Main thread.
  void StartHB();
  // Ends all three threads and waits for them; does nothing when already
  // stopped. Main thread.
  void StopComm();

  bool IsConnected() const { return connected_.load(); }
  bool IsLoggedOut() const { return loggedOut_.load(); }
  // Successful connects since the client was made; grows by one with every
  // reconnect. Any thread.
  uint64_t ConnectionsMade() const { return connectionsMade_.load(); }
  size_t QueuedFrameCount() const;

  // The reader gives up on a header that is not complete within this many bytes.
  static constexpr size_t kMaxHeadBytes = 129;
  // A header value (after its key, before its CR LF) holds at most 99 characters.
  static constexpr size_t kMaxValueChars = 99;
  // Largest body a header may announce. Bodies are far smaller; a larger or
  // negative length is a corrupt header, and accepting it would have the
  // reader allocate whatever the stream says.
  static constexpr int32_t kMaxContentLength = 4 * 1024 * 1024;

  // `buffer`: the zero-terminated header bytes received so far. The header
  // begins at the first "KORVA "; only the bytes from there to its first empty
  // line count (a type word, key or empty line before it belongs to no
  // header). Returns true once a complete, usable header has been recognised;
  // `head` then holds its values. Returns false while the header is
  // incomplete (no "KORVA ", no type word with its CR LF after it, no empty
  // line after it, or a command or length value not yet ended by CR LF) and
  // for a header that can never be used: a value of 100 characters or more
  // (told as soon as it is that long), or a content_length outside
  // 0..kMaxContentLength. Such a header is logged once, at the byte that made
  // it unusable. Any thread; no state is kept.
  static bool DecodePDUHead(const char* buffer, PDU_HEAD_STRUCT& head);

  // The characters between the first occurrence of `key` in `buffer` and the
  // next CR LF, spaces kept. Empty when `key` does not occur, when no CR LF
  // follows it yet, and when the value would exceed kMaxValueChars.
  static std::string GetValue(const char* buffer, const char* key);

  // DecodePDUHead with the third outcome told apart: Rejected is a header
  // that is complete but can never be used (see DecodePDUHead); `why` then
  // says what was wrong. Logs nothing.
  enum class HeadState { Incomplete, Complete, Rejected };
  static HeadState ClassifyPDUHead(const char* buffer, PDU_HEAD_STRUCT& head, std::string* why);

 private:
  struct QueuedFrame {
    int cmd;
    std::vector<char> bytes;
  };

  void RecvFunc();
  void SendFunc();
  void HBFunc();
  // Reads one frame; false when the connection failed (it is then closed).
  bool ReadFrame();
  void IdleLogout();
  // Waits `nominal` (through the pause hook) or until a stop is requested;
  // false when stopped.
  bool Pause(std::chrono::milliseconds nominal);
  // Under queueLock_: drops the oldest frames while the queue is over its bound.
  void TrimQueueLocked();
  void StopThreads();

  ComService* const owner_;
  std::string host_;
  int port_ = 0;
  std::atomic<bool> connected_{false};
  std::atomic<bool> loggedOut_{false};
  std::atomic<bool> stopRequested_{false};
  std::atomic<bool> needHandshake_{false};
  std::atomic<uint64_t> connectionsMade_{0};
  std::thread recvThread_;
  std::thread sendThread_;
  std::thread hbThread_;

  // The send queue, in queueing order; the send thread sleeps on wakeSignal_
  // with queueLock_ while it is empty, so no wake-up is missed.
  mutable std::mutex queueLock_;
  std::condition_variable wakeSignal_;
  std::deque<QueuedFrame> sendQueue_;
  size_t queuedBytes_ = 0;
  uint64_t shutDowns_ = 0;  // ShutDown calls so far

  // Pauses wait here so that StopComm can cut them short.
  std::mutex pauseLock_;
  std::condition_variable pauseSignal_;

  ODSocket m_odsSock;
};
