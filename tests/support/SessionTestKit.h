#pragma once
// Helpers for tests that run the real session (ComService with its socket
// threads) against a GameTestServer on loopback.
//
// SessionTestKit installs a pause hook that shortens every socket pause (1 s
// becomes `scale` of it) and records the nominal pauses asked for, sets the
// player's identity to uid 0 / empty session, and stops the session when it
// goes. RecordingReceiver is an IMsgProcess that keeps what it was offered.

#include <google/protobuf/message_lite.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "session/IMsgProcess.h"
#include "support/GameTestServer.h"

namespace testsupport {

class SessionTestKit {
 public:
  // Real wait = nominal * scale (at least 1 ms).
  explicit SessionTestKit(double scale = 0.02);
  ~SessionTestKit();
  SessionTestKit(const SessionTestKit&) = delete;
  SessionTestKit& operator=(const SessionTestKit&) = delete;

  // Replaces the mapping from nominal to real pauses (still recorded).
  void setPause(std::function<std::chrono::milliseconds(std::chrono::milliseconds)> map);
  // Nominal pauses asked for so far, in milliseconds.
  std::vector<long> pauses() const;
  size_t pausesOf(long nominalMs) const;

 private:
  mutable std::mutex mutex_;
  std::vector<long> pauses_;
  std::function<std::chrono::milliseconds(std::chrono::milliseconds)> map_;
};

// Steps frames of `dt` game seconds (running the dispatch pass) until `done`
// holds or `timeout` of real time passed; returns `done()`. Main thread.
// A `dt` of 0 waits for the loopback without letting game time pass, so how
// long it takes on a loaded machine fires no timer between two checks.
bool pumpUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10),
               float dt = 1.0f / 60);
// Sleeps `ms` of real time while stepping frames.
void pumpFor(std::chrono::milliseconds ms);

// The requests (heartbeats left out) the server has got so far, in order.
std::vector<GameTestServer::Frame> requestsOf(const GameTestServer& server);
// The requests `act` made, in order, as the server got them: a marker
// request (81, the arena pick) before and after `act` proves the session had
// sent everything up to it. The markers' wait is lifted, so that taps after
// this land. Main thread; the session must be connected to `server`.
// The waits step frames of `dt` game seconds (see pumpUntil): 0 when what
// `act` started runs on game time the test then steps exactly.
std::vector<GameTestServer::Frame> requestsSentBy(const GameTestServer& server,
                                                  const std::function<void()>& act,
                                                  float dt = 1.0f / 60);
std::vector<int> commandsSentBy(const GameTestServer& server, const std::function<void()>& act,
                                float dt = 1.0f / 60);

class RecordingReceiver : public IMsgProcess {
 public:
  struct Msg {
    int cmd;
    std::string body;
  };
  // Runs inside msgRecvCallbacks, after recording.
  std::function<void(int cmd, const std::string& body)> onMsg;

  void msgRecvCallbacks(int cmd, void* data, int len) override;
  std::vector<Msg> msgs;
  std::vector<int> cmds() const;
  // How many messages `cmd` this receiver was offered.
  size_t count(int cmd) const;
  // Steps frames until this receiver was offered `n` messages `cmd` in all;
  // the dispatch pass that offered the last one has then ended, so every
  // receiver has had it. False on timeout.
  bool awaitCount(int cmd, size_t n,
                  std::chrono::milliseconds timeout = std::chrono::seconds(10));
  // `server` sends `body` as message `cmd` (a reply or a push) and frames run
  // until it has been dispatched. False when it was not.
  bool serve(GameTestServer& server, int cmd, const std::string& body);
  // Sends `request` as command `cmd` over the running session, pumps it
  // until this receiver has the reply and lifts the wait overlay for it.
  // The reply's body; "" (and a test failure with what `context` says then)
  // when none came.
  std::string ask(int cmd, const google::protobuf::MessageLite& request,
                  const std::function<std::string()>& context = nullptr);
};

}  // namespace testsupport
