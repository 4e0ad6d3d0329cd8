// The socket client and its threads against a real loopback server: framing
// of the incoming stream, resynchronisation, reconnects with the handshake
// heartbeat, re-queued batches, the send-queue bound, the heartbeat thread and
// the idle logout.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "messages/msg.pb.h"
#include "session/CSyncSocket.h"
#include "session/ComService.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

using testsupport::GameTestServer;
using testsupport::pumpFor;
using testsupport::pumpUntil;
using testsupport::RecordingReceiver;

namespace {

// Keeps the order in which the server recorded the frames. Connections are numbered from 1, and a
// test that reconnects asks for 2 to see only what came after.
std::vector<int> CmdsOn(const GameTestServer& server, int connection) {
  std::vector<int> out;
  for (const auto& f : server.frames())
    if (f.connection == connection) out.push_back(f.cmd);
  return out;
}

// Sleeps between checks and steps no frames, so waiting here never runs the dispatch pass itself.
// The deadline is real steady time, which advancing the test clock does not move. The condition is
// tested before the deadline, so one that already holds succeeds at once.
bool WaitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(10)) {
  const auto end = std::chrono::steady_clock::now() + timeout;
  while (!done()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

class SessionSocketTest : public testsupport::EngineTest {
 protected:
  // The session text is distinctive on purpose: TearDown searches the whole log for it.
  void SetUp() override { IPublicData::setSessionIdentity(7, "s3cr3t-session"); }

  // Returns once the server has the first connection, so a test may write to the client straight
  // away. The checks are EXPECT because gtest's fatal assertions cannot be used in a function that
  // returns a value.
  ComService* Start() {
    ComService* service = ComService::ShareComService();
    EXPECT_TRUE(service->StartComm("127.0.0.1", server.port()));
    EXPECT_TRUE(server.waitForConnections(1));
    return service;
  }

  void TearDown() override {
    // Stopping comes before the count, so lines logged while the session ends are searched too.
    ComService::StopComm();
    EXPECT_EQ(log.count("s3cr3t-session"), 0u) << "the session text reached the log";
  }

  GameTestServer server;
  testsupport::SessionTestKit kit;  // after the server: the session stops first
  testsupport::LogCapture log;
};

TEST_F(SessionSocketTest, FramesByteByByteAndTwoInOneWriteArriveInOrder) {
  IPublicData::setSessionIdentity(7, "s3cr3t-session");
  RecordingReceiver receiver;
  Start();
  // Cuts the frame at every possible place, so the reader has to keep partial headers and bodies
  // between reads. The next write is the opposite case, two frames in one piece, the second with
  // an empty body.
  ASSERT_TRUE(server.writeByteByByte(GameTestServer::frame(13, "abc")));
  ASSERT_TRUE(server.writeRaw(GameTestServer::frame(20, "x", "PUSH") +
                              GameTestServer::frame(21, "", "REP")));
  ASSERT_TRUE(pumpUntil([&] { return receiver.msgs.size() >= 3; }));
  ASSERT_EQ(receiver.cmds(), (std::vector<int>{13, 20, 21}));
  EXPECT_EQ(receiver.msgs[0].body, "abc");
  EXPECT_EQ(receiver.msgs[1].body, "x");
  EXPECT_EQ(receiver.msgs[2].body, "");
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(SessionSocketTest, GarbageOfOneHeaderBoundIsDroppedAndTheNextFrameRead) {
  RecordingReceiver receiver;
  Start();
  // 129 bytes that never make a header, one of them a protocol word that is
  // never completed, then a frame.
  std::string garbage = "KORVA 1.0 NOPE\r\n" + std::string(CSyncSocket::kMaxHeadBytes - 16, 'g');
  // The first line is 14 characters plus CR LF, 16 bytes, hence the filler of kMaxHeadBytes - 16.
  // This fails if either part changes length and the garbage no longer meets the bound exactly.
  ASSERT_EQ(garbage.size(), CSyncSocket::kMaxHeadBytes);
  ASSERT_TRUE(server.writeRaw(garbage + GameTestServer::frame(13, "after")));
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
  // Gives a wrongly parsed extra message time to turn up before the exact list is compared.
  pumpFor(std::chrono::milliseconds(50));
  ASSERT_EQ(receiver.cmds(), (std::vector<int>{13}));
  EXPECT_EQ(receiver.msgs[0].body, "after");
  // Still the first connection: the reader found the next frame within the stream and did not
  // reconnect.
  EXPECT_EQ(server.connections(), 1);
}

TEST_F(SessionSocketTest, CutMidBodyDispatchesNothingAndReconnectsAfterOnePause) {
  RecordingReceiver receiver;
  Start();
  const std::string whole = GameTestServer::frame(13, "0123456789");
  // Holds back the last 4 bytes, so the 10-byte body stops after "012345".
  ASSERT_TRUE(server.writeRaw(whole.substr(0, whole.size() - 4)));
  // Lets the client read the partial frame before the connection goes.
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  server.dropClient();
  ASSERT_TRUE(server.waitForConnections(2));
  EXPECT_GE(kit.pausesOf(1000), 1u);
  ASSERT_TRUE(server.push(14, "next"));
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
  // Only 14 arrives: the six bytes of the cut body neither became a message nor spoiled the first
  // frame of the new connection.
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{14}));
}

TEST_F(SessionSocketTest, BodyLengthOverTheCapReconnectsWithOneLogLine) {
  RecordingReceiver receiver;
  Start();
  // Written out by hand so the declared length can be one over the cap while only a few body bytes
  // follow.
  const std::string head = "KORVA 1.0 REP\r\ncommand:13\r\ncontent_length:" +
                           std::to_string(CSyncSocket::kMaxContentLength + 1) + "\r\n\r\n";
  ASSERT_TRUE(server.writeRaw(head + "body bytes that are never read"));
  ASSERT_TRUE(server.waitForConnections(2));
  EXPECT_EQ(log.count("frame header rejected: content_length"), 1u);
  ASSERT_TRUE(server.push(14, "ok"));
  ASSERT_TRUE(pumpUntil([&] { return !receiver.msgs.empty(); }));
  EXPECT_EQ(receiver.cmds(), (std::vector<int>{14}));
}

TEST_F(SessionSocketTest, UnreachableServerThenRequestsLeaveBehindOneHeartbeat) {
  IPublicData::setSessionIdentity(0, "");
  server.refuseConnections();
  ComService* service = ComService::ShareComService();
  // True although the server refuses: the result of the connect itself shows only in the log, as
  // waited for below.
  EXPECT_TRUE(service->StartComm("127.0.0.1", server.port()));
  // The receive thread makes the first connect.
  EXPECT_TRUE(WaitFor([&] { return log.contains("m_odsSock.Connect 0"); }));
  service->SendCmd(13, "a");
  service->SendCmd(14, "bb");
  ASSERT_TRUE(WaitFor([&] { return kit.pausesOf(1000) >= 2; }));
  service->SendCmd(15, "ccc");  // queued behind the batch that failed
  server.allowConnections();
  // Four frames are one handshake heartbeat and the three requests; the sleep after it leaves room
  // for a surplus heartbeat to show.
  ASSERT_TRUE(server.waitForFrames(4));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  const auto got = server.frames();
  // The refused attempts do not count as connections, so the first accepted one is number 1.
  // However many attempts failed, it opens with a single 16, and the failed batch 13, 14 goes out
  // ahead of the later 15.
  ASSERT_EQ(CmdsOn(server, 1), (std::vector<int>{16, 13, 14, 15}));
  msg::hb_send hb;
  ASSERT_TRUE(hb.ParseFromString(got[0].body));
  EXPECT_EQ(hb.uid(), 0);  // before the first login
  EXPECT_EQ(hb.session(), "");
  EXPECT_EQ(got[1].body, "a");
  EXPECT_EQ(got[3].body, "ccc");
}

TEST_F(SessionSocketTest, AfterAReconnectQueuedRequestsFollowExactlyOneHeartbeat) {
  ComService* service = Start();
  service->SendCmd(13, "first");
  ASSERT_TRUE(server.waitForFrames(1));
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{13}));  // the first connection: no handshake

  server.refuseConnections();
  server.dropClient();
  // Without this wait the next request could be written to the dying connection instead of being
  // queued.
  ASSERT_TRUE(WaitFor([&] { return !service->client()->IsConnected(); }));
  service->SendCmd(14, "x");
  service->SendCmd(15, "y");
  ASSERT_TRUE(WaitFor([&] { return kit.pausesOf(1000) >= 3; }));
  service->SendCmd(17, "z");
  server.allowConnections();
  // Counts both connections: 13 on the first, then 16, 14, 15 and 17 on the second.
  ASSERT_TRUE(server.waitForFrames(5));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(CmdsOn(server, 2), (std::vector<int>{16, 14, 15, 17}));
  msg::hb_send hb;
  // Index 1 because frames() spans connections: index 0 is the 13 sent on the first one.
  ASSERT_TRUE(hb.ParseFromString(server.frames()[1].body));
  EXPECT_EQ(hb.uid(), 7);
  EXPECT_EQ(hb.session(), "s3cr3t-session");
}

TEST_F(SessionSocketTest, SendQueueIsBoundedWhileDisconnected) {
  server.refuseConnections();
  ComService* service = ComService::ShareComService();
  service->StartComm("127.0.0.1", server.port());
  ASSERT_TRUE(WaitFor([&] { return log.contains("m_odsSock.Connect 0"); }));
  // Each body is 307200 bytes. Three make 921600 and fit under 1048576, a fourth makes 1228800 and
  // does not, so six requests are sure to pass the bound.
  const std::string big(300 * 1024, 'b');
  for (int cmd = 30; cmd < 36; ++cmd) service->SendCmd(cmd, big);
  const char kDropped[] = "CSyncSocket: send queue over 1048576 bytes, dropped the oldest request";
  ASSERT_TRUE(WaitFor([&] { return log.count(kDropped) >= 1; }));
  EXPECT_LE(service->client()->QueuedFrameCount(), 4u);
  server.allowConnections();
  // 35 is the newest request, so once it is last the surviving requests have been delivered.
  ASSERT_TRUE(WaitFor([&] {
    auto cmds = CmdsOn(server, 1);
    return !cmds.empty() && cmds.back() == 35;
  }));
  const auto cmds = CmdsOn(server, 1);
  ASSERT_GE(cmds.size(), 2u);
  EXPECT_EQ(cmds.front(), 16);
  // The newest requests survive, in order; every one dropped was logged.
  for (size_t i = 2; i < cmds.size(); ++i) EXPECT_EQ(cmds[i], cmds[i - 1] + 1);
  // The size less the heartbeat is the number delivered. If 33, 34 and 35 arrive, the size is 4
  // and three drops were logged: 3 + 4 - 1 = 6.
  EXPECT_EQ(log.count(kDropped) + cmds.size() - 1, 6u);
}

TEST_F(SessionSocketTest, HeartbeatThreadSendsEveryThirtySecondsAndRunsOnce) {
  ComService* service = Start();
  // Two shortened pauses give three heartbeats: send, 1 ms, send, 1 ms, send, then a real pause of
  // 60 s that the test does not wait out.
  int shortPauses = 2;
  // The pause function is called from the session's threads, so the counter needs a lock.
  std::mutex m;
  kit.setPause([&](std::chrono::milliseconds nominal) {
    std::lock_guard<std::mutex> lock(m);
    if (nominal.count() == 30000 && shortPauses > 0) {
      --shortPauses;
      return std::chrono::milliseconds(1);
    }
    return std::chrono::milliseconds(nominal.count() == 30000 ? 60000 : 20);
  });
  service->StartHB();
  service->StartHB();  // a second login: still one thread
  ASSERT_TRUE(server.waitForFrames(3));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{16, 16, 16}));
  // Two pauses finished and the third is under way. A second heartbeat thread would add pauses and
  // frames of its own.
  EXPECT_EQ(kit.pausesOf(30000), 3u);
  for (const auto& f : server.frames()) {
    msg::hb_send hb;
    ASSERT_TRUE(hb.ParseFromString(f.body));
    EXPECT_EQ(hb.uid(), 7);
  }
  // Stopping cuts the long pause short.
  ComService::StopComm();
}

TEST_F(SessionSocketTest, SecondStartCommEndsTheEarlierThreadsAndTheHeartbeat) {
  ComService* service = Start();
  // Stretches the heartbeat's pause to a minute, so its thread sends once and any further 16 would
  // have another cause.
  kit.setPause([](std::chrono::milliseconds n) {
    return std::chrono::milliseconds(n.count() == 30000 ? 60000 : 20);
  });
  service->StartHB();
  ASSERT_TRUE(server.waitForFrames(1));
  // A reconnect with nothing sent after it leaves a handshake owed to that
  // connection, not to the next start's.
  server.dropClient();
  ASSERT_TRUE(server.waitForConnections(2));
  GameTestServer other;
  EXPECT_TRUE(service->StartComm("127.0.0.1", other.port()));
  ASSERT_TRUE(other.waitForConnections(1));
  service->SendCmd(13, "on the new server");
  ASSERT_TRUE(other.waitForFrames(1));
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  // No 16 before the 13: neither the handshake owed to the old connection nor the old heartbeat
  // thread reached the new server.
  EXPECT_EQ(CmdsOn(other, 1), (std::vector<int>{13}));
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{16}));
}

TEST_F(SessionSocketTest, IdleLogoutAt9301SecondsNotAt9300AndOnlyOnce) {
  ComService* service = Start();
  // No frames are stepped: the pass would move the reply time on.
  env.clock().advance(9300);
  // An incoming message is what makes the client look at the idle time. At exactly 9300 it logs
  // the value and sends nothing; one second more, with the same push, brings the logout.
  ASSERT_TRUE(server.push(16, ""));
  ASSERT_TRUE(WaitFor([&] { return log.contains("nLastTime: 9300"); }));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_TRUE(server.frames().empty());
  EXPECT_FALSE(service->client()->IsLoggedOut());

  env.clock().advance(1);
  ASSERT_TRUE(server.push(16, ""));
  ASSERT_TRUE(server.waitForFrames(1));
  ASSERT_TRUE(
      WaitFor([&] { return server.connections() == 1 && !service->client()->IsConnected(); }));
  EXPECT_TRUE(service->client()->IsLoggedOut());
  std::this_thread::sleep_for(std::chrono::milliseconds(150));  // several retry pauses
  const auto got = server.frames();
  ASSERT_EQ(got.size(), 1u);
  EXPECT_EQ(got[0].cmd, 11);
  msg::logout_send logout;
  ASSERT_TRUE(logout.ParseFromString(got[0].body));
  EXPECT_EQ(logout.uid(), 7);
  EXPECT_EQ(logout.session(), "s3cr3t-session");
  EXPECT_EQ(server.connections(), 1);  // never reconnects
  // The application ends at its next frame.
  EXPECT_TRUE(pumpUntil([] { return engine::Director::getInstance()->hasEnded(); }));
}

TEST_F(SessionSocketTest, NamesResolveAndEveryAnswerIsTried) {
  // "localhost" may answer ::1 first; the server listens on 127.0.0.1 only.
  ComService* service = ComService::ShareComService();
  EXPECT_TRUE(service->StartComm("localhost", server.port()));
  EXPECT_TRUE(WaitFor([&] { return log.contains("m_odsSock.Connect 1"); }));
  ASSERT_TRUE(server.waitForConnections(1));
  ComService::StopComm();
  // Otherwise the lines of the first start would still be there when the second is judged.
  log.clear();
  service = ComService::ShareComService();
  // The .invalid top-level domain is reserved and never resolves.
  EXPECT_TRUE(service->StartComm("no-such-host.invalid", server.port()));
  EXPECT_TRUE(WaitFor([&] { return log.contains("m_odsSock.Connect 0"); }));
}

TEST_F(SessionSocketTest, ShutDownDropsWhatIsQueued) {
  server.refuseConnections();
  ComService* service = ComService::ShareComService();
  service->StartComm("127.0.0.1", server.port());
  service->SendCmd(13, "dropped");
  service->SendCmd(14, "dropped too");
  // Several retries have passed by now, so the send thread has taken up the requests and failed
  // with them.
  ASSERT_TRUE(WaitFor([&] { return kit.pausesOf(1000) >= 3; }));
  service->ShutDown();  // also the failed batch the send thread holds
  // The count is cumulative, so going from 3 to 6 lets more retries pass, in which a batch still
  // held could be put back in the queue.
  ASSERT_TRUE(WaitFor([&] { return kit.pausesOf(1000) >= 6; }));
  EXPECT_EQ(service->client()->QueuedFrameCount(), 0u);
  server.allowConnections();
  ASSERT_TRUE(server.waitForConnections(1));
  // Shows that the client still works after ShutDown: it connects, sends its handshake and then
  // this request, with no trace of 13 or 14.
  service->SendCmd(15, "kept");
  ASSERT_TRUE(server.waitForFrames(2));
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_EQ(CmdsOn(server, 1), (std::vector<int>{16, 15}));
}

TEST_F(SessionSocketTest, ConnectsOverIpv6) {
  const int listener = ::socket(AF_INET6, SOCK_STREAM, 0);
  if (listener < 0) GTEST_SKIP() << "no IPv6 on this machine";
  sockaddr_in6 addr{};
  addr.sin6_family = AF_INET6;
  addr.sin6_addr = in6addr_loopback;
  // The port was left at 0, so the system picks a free one, which getsockname reads back below.
  // Nothing calls accept: the kernel completes the connection from the listen backlog, which is
  // enough for the client to count as connected.
  if (::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
      ::listen(listener, 1) != 0) {
    ::close(listener);
    GTEST_SKIP() << "no IPv6 loopback on this machine";
  }
  socklen_t len = sizeof addr;
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
  ComService* service = ComService::ShareComService();
  EXPECT_TRUE(service->StartComm("::1", ntohs(addr.sin6_port)));
  EXPECT_TRUE(WaitFor([&] { return log.contains("m_odsSock.Connect 1"); }));
  EXPECT_TRUE(service->client()->IsConnected());
  ComService::StopComm();
  ::close(listener);
}

}  // namespace
