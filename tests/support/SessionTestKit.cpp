/*
 * Drives a live session from the test's own thread: every wait is a loop that steps frames until a
 * condition holds. The pause list and the pause mapping are shared with whichever threads call the
 * pause hook, so one mutex guards both, while a receiver's message list has no lock and belongs to
 * the pumping thread. What an action sent is read on the server's side, by cutting out the
 * requests that lie between two markers.
 */
#include "support/SessionTestKit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "base/BaseRequests.h"
#include "data/IPublicData.h"
#include "session/CCommonHandleMsg.h"
#include "session/CSyncSocket.h"
#include "session/ComService.h"
#include "session/NetLoadingLayer.h"
#include "support/FrameStepper.h"

namespace testsupport {

SessionTestKit::SessionTestKit(double scale) {
  // At scale 0.02 a nominal 1000 ms becomes 20 ms; 10 ms gives 0.2, which the cast cuts to 0 and
  // the lower bound raises to 1 ms.
  map_ = [scale](std::chrono::milliseconds nominal) {
    return std::max(std::chrono::milliseconds(1),
                    std::chrono::milliseconds(static_cast<long>(nominal.count() * scale)));
  };
  IPublicData::setSessionIdentity(0, "");
  CSyncSocket::SetPauseHook([this](std::chrono::milliseconds nominal) {
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> map;
    {
      // The mapping is copied under the lock but called after it is released, so a mapping that
      // itself calls pauses() or setPause() does not block on this non-recursive mutex.
      std::lock_guard<std::mutex> lock(mutex_);
      pauses_.push_back(static_cast<long>(nominal.count()));
      map = map_;
    }
    return map(nominal);
  });
}

SessionTestKit::~SessionTestKit() {
  // The session is stopped while the hook is still installed, and the hook is removed before the
  // members it reaches through `this` are destroyed.
  ComService::StopComm();
  CSyncSocket::SetPauseHook(nullptr);
  IPublicData::setSessionIdentity(0, "");
}

// Applies from the next pause on; a hook call that has already copied the old mapping finishes
// with it. The mapping must not be empty, as the hook calls it unchecked.
void SessionTestKit::setPause(
    std::function<std::chrono::milliseconds(std::chrono::milliseconds)> map) {
  std::lock_guard<std::mutex> lock(mutex_);
  map_ = std::move(map);
}

std::vector<long> SessionTestKit::pauses() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return pauses_;
}

size_t SessionTestKit::pausesOf(long nominalMs) const {
  std::lock_guard<std::mutex> lock(mutex_);
  return static_cast<size_t>(std::count(pauses_.begin(), pauses_.end(), nominalMs));
}

// `done` is tested before the deadline, so a condition that already holds returns true without a
// frame, and the result of the last frame still counts when that frame overran the timeout.
bool pumpUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout, float dt) {
  FrameStepper frames;
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    frames.step(dt);
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

void pumpFor(std::chrono::milliseconds ms) {
  const auto end = std::chrono::steady_clock::now() + ms;
  // The condition turns true at `ms`, a second ahead of pumpUntil's own deadline, so the elapsed
  // time ends the loop and not the timeout.
  pumpUntil([&] { return std::chrono::steady_clock::now() >= end; }, ms + std::chrono::seconds(1));
}

void RecordingReceiver::msgRecvCallbacks(int cmd, void* data, int len) {
  msgs.push_back(Msg{cmd, std::string(static_cast<const char*>(data), static_cast<size_t>(len))});
  // The callback gets a reference into `msgs`, so it must not clear or grow the list while it
  // still uses the body.
  if (onMsg) onMsg(cmd, msgs.back().body);
}

std::vector<int> RecordingReceiver::cmds() const {
  std::vector<int> out;
  for (const Msg& m : msgs) out.push_back(m.cmd);
  return out;
}

size_t RecordingReceiver::count(int cmd) const {
  size_t n = 0;
  for (const Msg& m : msgs) n += m.cmd == cmd;
  return n;
}

bool RecordingReceiver::awaitCount(int cmd, size_t n, std::chrono::milliseconds timeout) {
  return pumpUntil([&] { return count(cmd) >= n; }, timeout);
}

bool RecordingReceiver::serve(GameTestServer& server, int cmd, const std::string& body) {
  // Counted before the push, so older messages don't satisfy the wait: with two already recorded,
  // it waits for the third.
  const size_t n = count(cmd) + 1;
  return server.push(cmd, body) && awaitCount(cmd, n);
}

std::vector<GameTestServer::Frame> requestsOf(const GameTestServer& server) {
  std::vector<GameTestServer::Frame> out;
  for (const auto& f : server.frames())
    if (f.cmd != ComService::kHeartbeatCmd) out.push_back(f);
  return out;
}

std::vector<GameTestServer::Frame> requestsSentBy(const GameTestServer& server,
                                                  const std::function<void()>& act, float dt) {
  auto flush = [&] {
    const size_t at = requestsOf(server).size();
    CCommonHandleMsg::getInstance()->sendPickArenaRandom();
    EXPECT_TRUE(pumpUntil([&] {
      const auto r = requestsOf(server);
      // Both tests are needed: growth alone could come from an earlier request arriving late, and
      // a last command of 81 alone could be an older marker.
      return r.size() > at && r.back().cmd == 81;
    }, std::chrono::seconds(10), dt));
    if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(81);
  };
  flush();  // what earlier steps sent is in before `act` starts
  const size_t before = requestsOf(server).size();
  act();
  flush();
  const auto r = requestsOf(server);
  // With 5 requests up to the first marker, two from `act` and the closing marker make 8; the
  // range from index 5 to 7 keeps just the two.
  return std::vector<GameTestServer::Frame>(r.begin() + static_cast<long>(before), r.end() - 1);
}

std::vector<int> commandsSentBy(const GameTestServer& server, const std::function<void()>& act,
                                float dt) {
  std::vector<int> out;
  for (const auto& f : requestsSentBy(server, act, dt)) out.push_back(f.cmd);
  return out;
}

}  // namespace testsupport

namespace testsupport {

std::string RecordingReceiver::ask(int cmd, const google::protobuf::MessageLite& request,
                                   const std::function<std::string()>& context) {
  // Only messages from this index on count as the reply, so an earlier one with the same command
  // is passed over.
  const size_t before = msgs.size();
  auto replied = [&]() -> const Msg* {
    for (size_t i = before; i < msgs.size(); ++i) {
      if (msgs[i].cmd == cmd) return &msgs[i];
    }
    return nullptr;
  };
  baserequests::Send(cmd, request);
  const bool arrived = pumpUntil([&] { return replied() != nullptr; });
  EXPECT_TRUE(arrived) << "no reply " << cmd << "\n" << (context ? context() : std::string());
  // Reached after a timeout too, since EXPECT_TRUE records the failure and carries on; the overlay
  // is lifted either way.
  if (NetLoadingLayer* wait = NetLoadingLayer::existingNetLoadingLayer()) wait->setCmdRecv(cmd);
  const Msg* reply = replied();
  return reply != nullptr ? reply->body : std::string();
}

}  // namespace testsupport
