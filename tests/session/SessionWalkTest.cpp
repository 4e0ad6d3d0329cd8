// Walks the real session over loopback through its states, as docs/session.md
// describes them: disconnected, connecting, connected, logged in, (connection
// lost, connecting, connected again), winding down.
#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "messages/MsgBody.h"
#include "messages/msg.pb.h"
#include "session/CSyncSocket.h"
#include "session/ComService.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/LogCapture.h"
#include "support/SessionTestKit.h"

using testsupport::GameTestServer;
using testsupport::pumpUntil;

namespace {

const char kSession[] = "walk-session-7f3a";

// What the home base does with the login and player replies, reduced to the
// session's side of it.
class HomeBaseDouble : public IMsgProcess {
 public:
  void msgRecvCallbacks(int cmd, void* data, int len) override {
    if (cmd == 10) {
      msg::login_reply reply;
      if (!reply.ParseFromArray(data, len) || reply.reply().err_no() != 0) return;
      IPublicData::setSessionIdentity(reply.uid(), reply.session());
      ComService::ShareComService()->StartHB();
      msg::user_info_send info;
      info.set_uid(reply.uid());
      info.set_session(reply.session());
      std::string body;
      ASSERT_TRUE(MsgBody::EncodeBody(info, body));
      ComService::ShareComService()->SendCmd(13, body);
    } else if (cmd == 13) {
      ++infoReplies;
    }
  }
  int infoReplies = 0;
};

std::string LoginReply() {
  msg::login_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.set_uid(7001);
  reply.set_session(kSession);
  return reply.SerializeAsString();
}

std::string OkReply(int) {
  msg::user_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  return reply.SerializeAsString();
}

TEST(SessionWalkTest, ThroughEveryState) {
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  GameTestServer server;
  testsupport::SessionTestKit kit;
  testsupport::LogCapture log;
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 10) s.push(10, LoginReply(), "REP");
    if (f.cmd == 13) s.push(13, OkReply(13), "REP");
    if (f.cmd == 16) s.push(16, OkReply(16), "REP");
  });
  HomeBaseDouble base;
  ComService* service = ComService::ShareComService();

  // Disconnected: no client yet; a request goes nowhere.
  EXPECT_EQ(service->client(), nullptr);

  // Connecting: the server refuses; StartComm still succeeds and the receive
  // thread retries about once a second.
  server.refuseConnections();
  EXPECT_TRUE(service->StartComm("127.0.0.1", server.port()));
  EXPECT_FALSE(service->client()->IsConnected());
  // The receive thread makes the first attempt; once it failed, the next
  // connection is a reconnect and owes a handshake.
  ASSERT_TRUE(pumpUntil([&] { return log.contains("m_odsSock.Connect 0"); }));
  msg::login_send login;
  login.set_channel(1);
  login.set_pid(2);
  login.set_puid("platform-user");
  login.set_sid(3);
  std::string body;
  ASSERT_TRUE(MsgBody::EncodeBody(login, body));
  service->SendCmd(10, body);  // waits in the queue

  // Connected: the queued login leaves behind the handshake heartbeat.
  server.allowConnections();
  ASSERT_TRUE(pumpUntil([&] { return service->client()->IsConnected(); }));

  // Logged in: the login reply stores the session, starts the heartbeat and
  // the player information follows.
  ASSERT_TRUE(pumpUntil([&] { return base.infoReplies == 1; }));
  EXPECT_EQ(IPublicData::m_nUID, 7001);
  ASSERT_TRUE(pumpUntil([&] {
    int hb = 0;
    for (const auto& f : server.frames()) hb += f.cmd == 16;
    return hb >= 2;  // the handshake and the heartbeat thread's first
  }));
  const auto first = server.frames();
  ASSERT_GE(first.size(), 3u);
  EXPECT_EQ(first[0].cmd, 16);
  EXPECT_EQ(first[1].cmd, 10);

  // Connection lost: connecting again; the next batch leaves behind a
  // handshake that carries the session.
  server.dropClient();
  ASSERT_TRUE(server.waitForConnections(2));
  ASSERT_TRUE(pumpUntil([&] { return service->client()->IsConnected(); }));
  service->SendCmd(13, body);
  ASSERT_TRUE(pumpUntil([&] {
    for (const auto& f : server.frames())
      if (f.connection == 2 && f.cmd == 13) return true;
    return false;
  }));
  bool handshakeFirst = false;
  for (const auto& f : server.frames()) {
    if (f.connection != 2) continue;
    msg::hb_send hb;
    handshakeFirst = f.cmd == 16 && hb.ParseFromString(f.body) && hb.session() == kSession;
    break;
  }
  EXPECT_TRUE(handshakeFirst);

  // Winding down: 9301 s without a counted reply; the next message logs out
  // and the application ends at its next frame.
  ASSERT_TRUE(pumpUntil([&] { return base.infoReplies == 2; }));
  env.clock().advance(CSyncSocket::kIdleLogoutSeconds);
  ASSERT_TRUE(server.push(52, ""));
  ASSERT_TRUE(pumpUntil([&] { return service->client()->IsLoggedOut(); }));
  EXPECT_TRUE(pumpUntil([&] {
    for (const auto& f : server.frames())
      if (f.cmd == 11) return true;
    return false;
  }));
  // The end is asked for right after the logout is queued; the next frame acts on it.
  EXPECT_TRUE(pumpUntil([] { return engine::Director::getInstance()->hasEnded(); }));
  ComService::StopComm();
  EXPECT_EQ(ComService::ExistingComService(), nullptr);
  EXPECT_EQ(log.count(kSession), 0u);
}

}  // namespace
