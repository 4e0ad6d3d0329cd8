// The session against a server that misbehaves: garbage in the stream (a
// blank line in it, a megabyte of it, zero bytes), headers that can never be
// used, bodies cut mid-way, a listen queue that drops connects, and a server
// that accepts and never answers. Every fault is logged with its byte count,
// the next valid frame is read, and the player's data comes back after a
// connection was lost with replies in flight.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "messages/msg.pb.h"
#include "session/CArmorRealmScene.h"
#include "session/CSyncSocket.h"
#include "session/ComService.h"
#include "session/ODSocket.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

using testsupport::BlackholeListener;
using testsupport::GameTestServer;
using testsupport::pumpUntil;
using testsupport::RecordingReceiver;

namespace {

std::vector<int> CmdsOn(const GameTestServer& server, int connection) {
  std::vector<int> out;
  for (const auto& f : server.frames())
    if (f.connection == connection) out.push_back(f.cmd);
  return out;
}

ComService* service() { return ComService::ShareComService(); }

class HostileServerTest : public testsupport::EngineTest {
 protected:
  void SetUp() override { IPublicData::setSessionIdentity(7, "hostile-session"); }
  void TearDown() override {
    ComService::StopComm();
    ODSocket::SetSendHook(nullptr);
  }

  ComService* Start(int port) {
    ComService* service = ComService::ShareComService();
    EXPECT_TRUE(service->StartComm("127.0.0.1", port));
    return service;
  }

  GameTestServer server;
  testsupport::SessionTestKit kit;  // after the server: the session stops first
  testsupport::LogCapture log;
};

// Bytes in front of a valid frame that must neither make a frame of their own
// nor cost the frame behind them; each is said once in the log.
TEST_F(HostileServerTest, GarbageBeforeAFrameIsSkippedAndTheFrameRead) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  const std::string longHead = "KORVA 1.0 REP\r\ncommand:13\r\n" + std::string(200, 'x');
  const Case cases[] = {
      {"blank line", "xx\r\n\r\n", "skipped 6 bytes before the header of command 13"},
      {"header never completed", longHead, "dropped 129 header bytes that made no header"},
      {"megabyte, seed 1", GameTestServer::garbage(1 << 20, 1), "bytes before the header"},
      {"megabyte, seed 2", GameTestServer::garbage(1 << 20, 2), "bytes before the header"},
      {"megabyte of zero bytes", std::string(1 << 20, '\0'),
       "skipped 1048576 bytes before the header of command 13"},
      {"zero byte inside a header", std::string("KORVA 1.0 REP\r\n\0", 16),
       "dropped 16 header bytes ended by a zero byte"},
      {"frame of an unknown command", GameTestServer::frame(9999, "zz"),
       "dropped a frame of unknown command 9999 (2 body bytes)"},
  };
  RecordingReceiver receiver;
  Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    log.clear();
    receiver.msgs.clear();
    ASSERT_TRUE(server.writeRaw(c.bytes + GameTestServer::frame(13, c.name) +
                                GameTestServer::frame(14, "behind")));
    ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 2; }, std::chrono::seconds(60)));
    ASSERT_EQ(receiver.cmds(), (std::vector<int>{13, 14}));
    EXPECT_EQ(receiver.msgs[0].body, c.name);
    EXPECT_EQ(log.count(c.logged), 1u);
  }
  EXPECT_EQ(server.connections(), 1);
}

// Headers that can never be used: one log line each, a new connection, and
// the next frame is read; nothing is allocated for the announced body.
TEST_F(HostileServerTest, UnusableHeadersReconnectWithOneLogLine) {
  struct Case {
    const char* name;
    std::string bytes;
    const char* logged;
  };
  const Case cases[] = {
      {"content_length 2147483647", GameTestServer::header(13, 2147483647LL),
       "frame header rejected: content_length 2147483647 outside"},
      {"content_length -1", GameTestServer::header(13, -1),
       "frame header rejected: content_length -1 outside"},
      {"command of 100 digits", "KORVA 1.0 REP\r\ncommand:" + std::string(100, '1'),
       "frame header rejected: command value of 100 characters or more"},
  };
  RecordingReceiver receiver;
  Start(server.port());
  int connection = 1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitForConnections(connection));
    log.clear();
    receiver.msgs.clear();
    ASSERT_TRUE(server.writeRaw(c.bytes + "body bytes that are never read"));
    ASSERT_TRUE(server.waitForConnections(++connection));
    EXPECT_EQ(log.count(c.logged), 1u);
    ASSERT_TRUE(pumpUntil([&] { return service()->client()->IsConnected(); }));
    ASSERT_TRUE(server.push(14, c.name));
    ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
    EXPECT_EQ(receiver.cmds(), (std::vector<int>{14}));
  }
}

TEST_F(HostileServerTest, ACutBodyIsLoggedWithItsByteCount) {
  RecordingReceiver receiver;
  Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(server.cutReply(13, "0123456789", 6));
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(pumpUntil([&] {
    return log.count("connection lost after 6 of 10 body bytes of command 13") == 1;
  }));
  ASSERT_TRUE(server.push(14, "next"));
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{14}));
}

// A listen queue that drops connection attempts: the connect runs on the
// receive thread and gives up after its timeout, the frames keep running, and
// stopping in the middle of a connect returns at once. (Without the timeout a
// connect waits for the system's retries, well over a minute.)
TEST_F(HostileServerTest, AConnectThatGetsNoAnswerNeitherFreezesFramesNorTheStop) {
  BlackholeListener blackhole;
  const auto before = std::chrono::steady_clock::now();
  ComService* service = Start(blackhole.port());
  EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(3));
  testsupport::FrameStepper frames;
  EXPECT_TRUE(frames.stepFrames(30));
  EXPECT_FALSE(service->client()->IsConnected());
  // One attempt gives up after the connect timeout and the next begins.
  ASSERT_TRUE(pumpUntil([&] { return log.contains("m_odsSock.Connect 0"); },
                        std::chrono::seconds(10)));
  ASSERT_TRUE(pumpUntil([&] { return kit.pausesOf(1000) >= 1; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));  // inside the next connect
  const auto stopAt = std::chrono::steady_clock::now();
  ComService::StopComm();
  EXPECT_LT(std::chrono::steady_clock::now() - stopAt, std::chrono::seconds(3));
}

// What the home base keeps of the player's data, from the server's answer.
std::string PlayerReply(int lv, int gold) {
  msg::user_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_lv(lv);
  reply.mutable_resource()->set_gold(gold);
  return reply.SerializeAsString();
}

class HostileServerSceneTest : public HostileServerTest {
 protected:
  void SetUp() override {
    HostileServerTest::SetUp();
    engine::Director::getInstance()->runWithScene(CArmorRealmScene::create());
    frames.step();
    IPublicData::m_nLv = 0;
    IPublicData::m_nGold = 0;
  }
  void TearDown() override {
    HostileServerTest::TearDown();
    IPublicData::m_nLv = 0;
    IPublicData::m_nGold = 0;
  }
  // Steps frames of the fixed step until `done`, for at most `seconds` of
  // game time, giving the socket threads a moment of real time per frame.
  bool stepUntil(const std::function<bool()>& done, double seconds) {
    for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
      if (done()) return true;
      frames.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(3));
    }
    return done();
  }
  void SendPlayerRequest() {
    msg::user_info_send request;
    request.set_uid(IPublicData::m_nUID);
    request.set_session(IPublicData::m_sSession);
    ASSERT_TRUE(ComService::ShareComService()->SendRequest(13, request));
  }
};

// The player reply is cut mid-way and the connection goes: the reply is lost
// with it. The reconnect finds the request still awaiting its reply and leads
// the game through the session restart, whose new home base asks again.
TEST_F(HostileServerSceneTest, RepliesLostAtAReconnectAreAskedForAgainByTheRestart) {
  std::atomic<int> asked{0};
  server.setResponder([&](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd != 13) return;
    if (asked.fetch_add(1) == 0) {
      s.cutReply(13, PlayerReply(12, 3456), 3);
    } else {
      s.push(13, PlayerReply(12, 3456), "REP");
    }
  });
  Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(pumpUntil([&] { return service()->client()->IsConnected(); }));
  SendPlayerRequest();
  // Well within the wait overlay's 30 s, which would restart on its own.
  ASSERT_TRUE(stepUntil([&] { return IPublicData::m_nLv == 12 && IPublicData::m_nGold == 3456; },
                        10.0));
  EXPECT_EQ(log.count("NetLoadingLayer::playAni restart"), 0u);
  EXPECT_EQ(log.count("connected anew with 1 replies lost (commands 13); restarting the session"),
            1u);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  EXPECT_GE(server.connections(), 2);
}

// A request that was queued while the connection was down leaves on the new
// connection: nothing was lost and nothing restarts.
TEST_F(HostileServerSceneTest, ARequestQueuedWhileDisconnectedIsNotTakenForLost) {
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 13) s.push(13, PlayerReply(5, 50), "REP");
  });
  RecordingReceiver receiver;
  server.refuseConnections();
  Start(server.port());
  SendPlayerRequest();
  server.allowConnections();
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
  frames.advance(1.0);
  EXPECT_EQ(log.count("restarting the session"), 0u);
  EXPECT_TRUE(service()->AwaitedReplies().empty());
}

// A server that takes the connection and never answers: after 30 s the wait
// overlay restarts the session, and the restart's requests leave on a new
// connection instead of the silent one.
TEST_F(HostileServerSceneTest, TheOverlayRestartAfterThirtySecondsConnectsAnew) {
  Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(pumpUntil([&] { return service()->client()->IsConnected(); }));
  SendPlayerRequest();
  ASSERT_TRUE(server.waitForFrames(1));
  frames.advance(30.2);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni restart for cmd=13"), 1u);
  ASSERT_TRUE(server.waitForConnections(2));
  // The new home base asks for the player again, on the new connection.
  ASSERT_TRUE(pumpUntil([&] {
    for (int cmd : CmdsOn(server, 2))
      if (cmd == 13) return true;
    return false;
  }));
  EXPECT_EQ(CmdsOn(server, 2).front(), 16);  // behind the handshake
}

// The global receiver of the main scene answers a heartbeat reply with error
// 2005 (the session expired) with one session restart, however many arrive.
TEST_F(HostileServerSceneTest, AHeartbeatReplyWithError2005RestartsTheSessionOnce) {
  Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(pumpUntil([&] { return service()->client()->IsConnected(); }));
  msg::msg_reply reply;
  reply.set_err_no(0);
  ASSERT_TRUE(server.push(16, reply.SerializeAsString(), "REP"));
  ASSERT_TRUE(pumpUntil([&] { return log.count("ProcessMsg cmd = 16") == 1; }));
  frames.advance(0.5);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 0u);
  reply.set_err_no(2005);
  ASSERT_TRUE(server.writeRaw(GameTestServer::frame(16, reply.SerializeAsString()) +
                              GameTestServer::frame(16, reply.SerializeAsString())));
  ASSERT_TRUE(pumpUntil([&] { return log.count("ProcessMsg cmd = 16") == 3; }));
  frames.advance(0.5);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
}

// The send thread writes everything queued as one send call, and a batch cut
// part-way goes back without the frames that were written whole.
class SendSeam {
 public:
  // The first send call waits until release(); every call's length is kept.
  void install() {
    ODSocket::SetSendHook([this](int remaining) {
      std::unique_lock<std::mutex> lock(m_);
      calls_.push_back(remaining);
      if (calls_.size() == 1) {
        open_.wait(lock, [this] { return released_; });
        return remaining;
      }
      if (limits_.empty()) return remaining;
      const int limit = limits_.front();
      limits_.erase(limits_.begin());
      return limit;
    });
  }
  // Allowances for the calls after the first, in order (-1 fails the call).
  void release(std::vector<int> limits) {
    std::lock_guard<std::mutex> lock(m_);
    limits_ = std::move(limits);
    released_ = true;
    open_.notify_all();
  }
  std::vector<int> calls() {
    std::lock_guard<std::mutex> lock(m_);
    return calls_;
  }
  size_t callCount() { return calls().size(); }

 private:
  std::mutex m_;
  std::condition_variable open_;
  bool released_ = false;
  std::vector<int> calls_;
  std::vector<int> limits_;
};

TEST_F(HostileServerTest, FramesQueuedMeanwhileLeaveTogetherInOneSend) {
  SendSeam seam;
  ComService* s = Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(pumpUntil([&] { return s->client()->IsConnected(); }));
  seam.install();
  s->SendCmd(13, "a");
  ASSERT_TRUE(pumpUntil([&] { return seam.callCount() == 1; }));  // the send thread is busy
  s->SendCmd(14, "bb");
  s->SendCmd(15, "ccc");
  s->SendCmd(17, "dddd");
  seam.release({});
  ASSERT_TRUE(server.waitForFrames(4));
  const int three = static_cast<int>(GameTestServer::frame(14, "bb").size() +
                                     GameTestServer::frame(15, "ccc").size() +
                                     GameTestServer::frame(17, "dddd").size());
  const std::vector<int> calls = seam.calls();
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_EQ(calls[1], three);
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{13, 14, 15, 17}));
}

TEST_F(HostileServerTest, APartFailedBatchSendsAgainOnlyWhatWasNotWrittenWhole) {
  SendSeam seam;
  ComService* s = Start(server.port());
  ASSERT_TRUE(server.waitForConnections(1));
  ASSERT_TRUE(pumpUntil([&] { return s->client()->IsConnected(); }));
  seam.install();
  s->SendCmd(13, "first");
  ASSERT_TRUE(pumpUntil([&] { return seam.callCount() == 1; }));
  s->SendCmd(14, "whole");
  s->SendCmd(15, "cut");
  s->SendCmd(17, "after");
  // The batch 14, 15, 17: frame 14 and three bytes of 15 are written, then
  // the connection fails.
  const int written = static_cast<int>(GameTestServer::frame(14, "whole").size()) + 3;
  seam.release({written, -1});
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(pumpUntil([&] { return CmdsOn(server, 2).size() >= 3; }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{13, 14}));
  EXPECT_EQ(CmdsOn(server, 2), (std::vector<int>{16, 15, 17}));
  EXPECT_EQ(log.count("send failed after " + std::to_string(written) +
                      " bytes of the batch; 2 requests go back to the queue"),
            1u);
}

}  // namespace
