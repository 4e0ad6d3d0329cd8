#pragma once
// A running scene and a real session connected to a loopback game server, so
// that tests see every request as the server gets it. The player is logged
// in as kUid / kSession.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "messages/msg.pb.h"
#include "session/CCommonHandleMsg.h"
#include "session/ComService.h"
#include "support/EngineEnvironment.h"
#include "support/GameTestServer.h"
#include "support/SessionTestKit.h"

namespace receivertest {

using testsupport::GameTestServer;

inline constexpr int kUid = 4242;
inline const char kSession[] = "sender-session";

class SessionSeam : public testsupport::EngineTest {
 public:
  void SetUp() override {
    env.runScene();
    ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
    ASSERT_TRUE(server.waitForConnections(1));
    IPublicData::setSessionIdentity(kUid, kSession);
    IPublicData::m_nRank = 7;
    IPublicData::m_sNickName = "Nick";
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_arena_random_info.Clear();
    IPublicData::m_nJJCRank_cur = 0;
  }
  void TearDown() override {
    IPublicData::m_nLegion = 0;
    IPublicData::m_legion_info.Clear();
    IPublicData::m_arena_random_info.Clear();
  }

  // The requests (not heartbeats) the server got after the first `skip`.
  std::vector<GameTestServer::Frame> requests() const {
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd != ComService::kHeartbeatCmd) out.push_back(f);
    return out;
  }
  // Calls `send`, then a marker request (64), and returns what arrived
  // between: the marker proves the session had time to send the first.
  std::vector<GameTestServer::Frame> sentBy(const std::function<void()>& send) {
    const size_t before = requests().size();
    send();
    CCommonHandleMsg::getInstance()->sendGetAchievementInfo();
    EXPECT_TRUE(testsupport::pumpUntil([&] {
      const auto r = requests();
      return r.size() > before && r.back().cmd == 64;
    }));
    auto r = requests();
    std::vector<GameTestServer::Frame> out(r.begin() + before, r.end() - 1);
    return out;
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
};

template <typename Request>
inline Request parsed(const GameTestServer::Frame& f) {
  Request request;
  EXPECT_TRUE(request.ParseFromString(f.body)) << "command " << f.cmd;
  EXPECT_EQ(request.uid(), kUid);
  EXPECT_EQ(request.session(), kSession);
  return request;
}

}  // namespace receivertest
