// What the home base's login reply starts and remembers, through the real
// session against a loopback game server: an accepted login starts the
// heartbeat and stores the chosen server as the last one used; a refused one
// does neither.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "data/CLoginConfig.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"

namespace startuptest {
namespace {

using testsupport::GameTestServer;

constexpr int kChosenSid = 4;

class LoginReplyTest : public StartupTest {
 protected:
  ~LoginReplyTest() override {
    app.reset();  // it stores its closing time, in the test's folder
    testsupport::EngineEnvironment::resetEngine();
    IPublicData::dropSession(true);
  }

  // The application with a server list of two servers, its session on the
  // loopback game server, and the player's choice of the second server.
  void launch() {
    launchWithServers(http, app,
                      R"({"serverlist":[{"name":"North","ip":"127.0.0.1","sid":1,"port":1},)"
                      R"({"name":"South","ip":"127.0.0.1","sid":4,"port":1}]})");
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    IPublicData::m_nSid = kChosenSid;
  }
  size_t heartbeats() const {
    size_t n = 0;
    for (const auto& f : server.frames()) n += f.cmd == ComService::kHeartbeatCmd;
    return n;
  }
  static int lastSid() {
    std::vector<CLoginConfig::SERVER_STRUCT> list;
    int last = -2;
    CLoginConfig::getLoginConfig()->getServerList(list, last);
    return last;
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  testsupport::HttpTestServer http;
  std::unique_ptr<CGameApp> app;
};

TEST_F(LoginReplyTest, AnAcceptedLoginStartsTheHeartbeatAndRemembersTheServer) {
  struct Case {
    const char* what;
    int errNo;
    bool heartbeat;
    int lastSid;             // -1: none remembered
    const char* serverName;  // the last server's name afterwards ("" for none)
  };
  const Case cases[] = {
      {"refused", 7, false, -1, ""},
      {"accepted", 0, true, kChosenSid, "South"},
  };
  int errNo = 0;
  server.setResponder([&errNo](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd != ComService::kLoginCmd) return;
    msg::login_reply reply;
    reply.mutable_reply()->set_err_no(errNo);
    if (errNo != 0) reply.mutable_reply()->set_err_msg("Server full");
    reply.set_uid(61);
    reply.set_session("login-reply");
    s.push(ComService::kLoginCmd, reply.SerializePartialAsString(), "REP");
  });
  launch();
  ASSERT_NE(CLoginConfig::getLoginConfig(), nullptr);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    errNo = c.errNo;
    ASSERT_EQ(heartbeats(), 0u) << "no heartbeat before an accepted login";
    ASSERT_EQ(lastSid(), -1);
    ASSERT_NE(CBaseLayer::create(), nullptr);
    if (c.heartbeat) {
      EXPECT_TRUE(
          testsupport::pumpUntil([&] { return heartbeats() >= 1; }, std::chrono::seconds(2)));
    } else {
      ASSERT_TRUE(testsupport::pumpUntil(
          [] {
            return engine::Director::getInstance()->getRunningScene()->getChildByTag(1026) != nullptr;
          },
          std::chrono::seconds(2)))
          << "the refusal's dialog";
      testsupport::pumpFor(std::chrono::milliseconds(300));
      EXPECT_EQ(heartbeats(), 0u);
    }
    EXPECT_EQ(lastSid(), c.lastSid);
    EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("lastsid", -1), c.lastSid);
    EXPECT_EQ(CLoginConfig::getLoginConfig()->getServerName(), c.serverName);
    if (engine::Node* dialog = engine::Director::getInstance()->getRunningScene()->getChildByTag(1026))
      dialog->removeFromParent();
    // The base is found again: a session restart may have replaced it.
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
    frames.step();
  }
}

}  // namespace
}  // namespace startuptest
