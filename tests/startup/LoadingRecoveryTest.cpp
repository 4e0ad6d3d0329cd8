// The first loading against a game server that loses replies on the way:
// the server cuts a reply mid-way or announces a body length no frame can
// have, the client connects anew, and the replies asked for on the old
// connection are gone. With the login screen up the session restart changes
// nothing, so the recovery itself asks again for lost fetches, or goes back
// to the login screen when a lost request was not one. Also what both
// restarts do with the login screen up: they restart a shown attack lock
// and leave everything else, the armed wait overlay included.

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "base/AttackTipLayer.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/storage/UserDefault.h"
#include "messages/msg.pb.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"
#include "session/NetLoadingLayer.h"
#include "session/PlatformCallsIn.h"
#include "support/GameTestServer.h"
#include "support/HttpTestServer.h"
#include "support/SessionTestKit.h"

namespace startuptest {
namespace {

using testsupport::GameTestServer;

constexpr int kLevel = 12;
constexpr int kGold = 3456;

std::string LoginReply(int errNo = 0, int pvpCd = 0) {
  msg::login_reply reply;
  reply.mutable_reply()->set_err_no(errNo);
  reply.set_uid(42);
  reply.set_session("s-42");
  if (pvpCd > 0) {
    reply.set_pvp_cd(pvpCd);
    reply.set_pvp_type(0);
  }
  return reply.SerializePartialAsString();
}

std::string PlayerReply() {
  msg::user_info_reply reply;
  reply.mutable_reply()->set_err_no(0);
  reply.mutable_resource()->set_lv(kLevel);
  reply.mutable_resource()->set_gold(kGold);
  return reply.SerializePartialAsString();
}

// An answer with the result alone (an empty base, no troops in production).
template <class Reply>
std::string EmptyReply() {
  Reply reply;
  reply.mutable_reply()->set_err_no(0);
  return reply.SerializePartialAsString();
}

class LoadingRecoveryTest : public StartupTest {
 protected:
  ~LoadingRecoveryTest() override {
    // Both write settings: to the test's folder, before the reset lets it go.
    app.reset();
    engine::UserDefault::getInstance()->deleteValueForKey("showPermission");
    testsupport::EngineEnvironment::resetEngine();
    IPublicData::dropSession(true);
    IPublicData::m_nGold = 0;
  }

  // Launches the game with one server, the test game server, logs in on the
  // platform and confirms the server: the first loading begins.
  void confirmTheServer() {
    engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);
    launchWithServers(http, app,
                      R"({"serverlist":[{"name":"A","ip":"127.0.0.1","sid":1,"port":)" +
                          std::to_string(server.port()) + "}]}");
    scene = app ? app->getMainScene() : nullptr;
    ASSERT_NE(scene, nullptr);
    loading = confirmServer();
    ASSERT_NE(loading, nullptr);
  }
  // The requests (heartbeats left out) the server got on connection `n`.
  std::vector<int> requestsOn(int n) const {
    std::vector<int> out;
    for (const GameTestServer::Frame& f : server.frames())
      if (f.connection == n && f.cmd != 16) out.push_back(f.cmd);
    return out;
  }
  size_t framesOf(int cmd) const {
    size_t n = 0;
    for (const GameTestServer::Frame& f : server.frames()) n += f.cmd == cmd ? 1 : 0;
    return n;
  }
  // What the server answers once the trouble is over: the login, the player
  // (level 12, gold 3456), an empty base and no troop production, all the
  // loading waits for.
  static void answer(const GameTestServer::Frame& f, GameTestServer& s) {
    switch (f.cmd) {
      case 10: s.push(10, LoginReply(), "REP"); break;
      case 13: s.push(13, PlayerReply(), "REP"); break;
      case 14: s.push(14, EmptyReply<msg::base_info_reply>(), "REP"); break;
      case 17: s.push(17, EmptyReply<msg::army_produce_info_reply>(), "REP"); break;
      default: break;
    }
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  testsupport::HttpTestServer http;
  std::unique_ptr<CGameApp> app;
  CArmorRealmScene* scene = nullptr;
  CLoadingLayer* loading = nullptr;
};

// The server's ways of losing the player reply on the first connection; the
// silent one keeps the connection and answers nothing, so that the wait
// overlay's 30 s connect anew.
enum class Fault { kCutBody, kLengthIntMax, kLengthMinusOne, kSilent };

class LostFetchesTest : public LoadingRecoveryTest,
                        public ::testing::WithParamInterface<Fault> {};

// The login goes through; the five requests behind it (the player, the chat,
// battle and arena reports and the mail kept while away) are written on the
// first connection, which then breaks on a bad player reply (or goes silent
// until the wait overlay connects anew). All five are fetches: they are asked
// for again on the new connection, and the loading ends with the player's
// level and gold.
TEST_P(LostFetchesTest, AreAskedForAgainAndTheLoadingEnds) {
  const Fault fault = GetParam();
  server.setResponder([fault](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.connection > 1 || f.cmd == 10) {
      answer(f, s);
      return;
    }
    // The last of the five: every one of them left on this connection.
    if (f.cmd != 53) return;
    switch (fault) {
      case Fault::kCutBody: s.cutReply(13, PlayerReply(), 3); break;
      case Fault::kLengthIntMax: s.writeRaw(GameTestServer::header(13, 2147483647)); break;
      case Fault::kLengthMinusOne: s.writeRaw(GameTestServer::header(13, -1)); break;
      case Fault::kSilent: break;
    }
  });
  ASSERT_NO_FATAL_FAILURE(confirmTheServer());
  if (fault == Fault::kSilent) {
    ASSERT_TRUE(testsupport::pumpUntil([&] { return framesOf(53) == 1; }));
    frames.advance(30.2);
    EXPECT_EQ(log.count("NetLoadingLayer::playAni restart for cmd=53"), 1u);
  }
  ASSERT_TRUE(testsupport::pumpUntil(
      [&] { return CLoadingLayer::getLoadingLayer() == nullptr; }, std::chrono::seconds(30)))
      << "the loading never ended; level " << IPublicData::m_nLv;
  EXPECT_EQ(IPublicData::m_nLv, kLevel);
  EXPECT_EQ(IPublicData::m_nGold, kGold);
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_EQ(log.count("connected anew with 5 replies lost (commands 13, 50, 55, 85, 53); "
                      "asking for them again"),
            1u);
  EXPECT_EQ(log.count("restarting the session"), 0u);
  EXPECT_EQ(log.count("back to the login screen"), 0u);
  // Asked again in their order, before anything else on the new connection.
  const std::vector<int> again = requestsOn(2);
  ASSERT_GE(again.size(), 5u);
  EXPECT_EQ(std::vector<int>(again.begin(), again.begin() + 5),
            (std::vector<int>{13, 50, 55, 85, 53}));
  EXPECT_EQ(framesOf(10), 1u);  // the login was not lost and is not repeated
}

INSTANTIATE_TEST_SUITE_P(Faults, LostFetchesTest,
                         ::testing::Values(Fault::kCutBody, Fault::kLengthIntMax,
                                           Fault::kLengthMinusOne, Fault::kSilent),
                         [](const ::testing::TestParamInfo<Fault>& info) {
                           switch (info.param) {
                             case Fault::kCutBody: return std::string("CutBody");
                             case Fault::kLengthIntMax: return std::string("LengthIntMax");
                             case Fault::kLengthMinusOne: return std::string("LengthMinusOne");
                             case Fault::kSilent: return std::string("Silent");
                           }
                           return std::string();
                         });

// The login reply itself is cut: a login is no fetch (it makes the session),
// so it is not sent again behind the player's back; the game goes back to a
// new login screen, as the host's restart does, and the player chooses again.
TEST_F(LoadingRecoveryTest, ALostLoginGoesBackToTheLoginScreen) {
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.connection == 1 && f.cmd == 10) {
      s.cutReply(10, LoginReply(), 2);
      return;
    }
    answer(f, s);
  });
  ASSERT_NO_FATAL_FAILURE(confirmTheServer());
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    return log.count("CArmorRealmScene::dealyLoad()") == 1 &&
           CLoadingLayer::getLoadingLayer() != nullptr;
  })) << "no new login screen";
  EXPECT_EQ(log.count("connected anew with 1 replies lost (commands 10); back to the login screen"),
            1u);
  EXPECT_EQ(CBaseLayer::getBaseLayer(), nullptr);
  EXPECT_FALSE(CLoadingLayer::m_bSdkLogin);  // the server can be confirmed again
  EXPECT_EQ(framesOf(10), 1u);
}

// The server refuses the login while the base is under attack: the lock tip
// shows above the loading screen. Either restart with the login screen up
// (the session's and the host's) restarts the tip, which logs in again, and
// tears nothing else down.
TEST_F(LoadingRecoveryTest, BothRestartsRestartAShownAttackLock) {
  ASSERT_NO_FATAL_FAILURE(confirmTheServer());
  for (int path = 0; path < 2; ++path) {
    SCOPED_TRACE(path == 0 ? "session restart" : "host restart");
    // Each login (the loading's, then the tip's) is refused while the base
    // is under attack; the answer goes out only once the test asks for it.
    ASSERT_TRUE(testsupport::pumpUntil([&] { return framesOf(10) == static_cast<size_t>(path + 1); }));
    ASSERT_TRUE(server.push(10, LoginReply(1, 600), "REP"));
    ASSERT_TRUE(testsupport::pumpUntil([&] { return AttackTipLayer::getAttackTipLayer() != nullptr; }));
    CBaseLayer* base = CBaseLayer::getBaseLayer();
    ASSERT_NE(base, nullptr);
    if (path == 0) {
      scene->restart(0);
    } else {
      nativeRestart();
    }
    frames.step();
    EXPECT_EQ(AttackTipLayer::getAttackTipLayer(), nullptr);
    EXPECT_EQ(scene->getChildByName("AttackTipLayer"), nullptr);
    EXPECT_EQ(CLoadingLayer::getLoadingLayer(), loading);
    EXPECT_EQ(CBaseLayer::getBaseLayer(), base);
  }
  // The tip's login again reaches the server.
  EXPECT_TRUE(testsupport::pumpUntil([&] { return framesOf(10) == 3; }));
  EXPECT_EQ(log.count("CArmorRealmScene::restart pApp"), 0u);
  EXPECT_EQ(log.count("CArmorRealmScene::appRestart pApp"), 0u);
}

}  // namespace
}  // namespace startuptest
