// From start-up to the player information against the local game server
// (the devserver process on loopback ports), with the real session.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <thread>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ListView.h"
#include "session/AttackLayer.h"
#include "session/CGameApp.h"
#include "session/CLoginNoticesLayer.h"
#include "session/PlatformCallsIn.h"
#include "support/DevServerProcess.h"

namespace startuptest {
namespace {

class EndToEndTest : public StartupTest {
 protected:
  ~EndToEndTest() override { testsupport::EngineEnvironment::resetEngine(); }
  // Steps frames in real time until `done` or about 20 s.
  bool pumpUntil(const std::function<bool()>& done) {
    for (int i = 0; i < 4000; ++i) {
      if (done()) return true;
      frames.step();
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return done();
  }
  testsupport::DevServerProcess server;
};

TEST_F(EndToEndTest, LogsInAndReceivesThePlayerInformation) {
  ASSERT_TRUE(server.running()) << server.output();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  writeLoginConfig(base + "/serverlist", base + "/update/");
  engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);

  CGameApp app;
  ASSERT_TRUE(app.launch());
  frames.step();
  ASSERT_EQ(host.count("doSdkBeginInit"), 1u);
  nativeInitOK(0);
  frames.advance(0.1);
  ASSERT_EQ(host.count("doSdkLogin(true)"), 1u);
  nativeLoginOK("e2e-player");
  frames.advance(0.1);
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  EXPECT_EQ(IPublicData::m_nPort, server.gamePort());
  touch.tapNode(loading->getChildByName("ok_btn"));
  ASSERT_TRUE(CLoadingLayer::m_bSdkLogin);

  ASSERT_TRUE(pumpUntil([] { return IPublicData::m_nGold == 5000; })) << server.output();
  EXPECT_NE(IPublicData::m_nUID, 0);
  EXPECT_FALSE(IPublicData::m_sSession.empty());
  EXPECT_EQ(IPublicData::m_nLv, 1);
  EXPECT_EQ(IPublicData::m_nDiamond, 500);
  EXPECT_EQ(IPublicData::m_sNickName, "Commander");
  EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);

  const std::string out = server.output();
  const size_t login = out.find("<- 10 msg.login_send { channel: 1 pid: 1 puid: \"e2e-player\"");
  const size_t info = out.find("<- 13 msg.user_info_send");
  ASSERT_NE(login, std::string::npos) << out;
  ASSERT_NE(info, std::string::npos) << out;
  EXPECT_LT(login, info);
  // The packaged files differ from the test's own login configuration.
  EXPECT_NE(out.find("check: 0"), std::string::npos) << out;
}

TEST_F(EndToEndTest, AfterLoadingTheLoginNoticesAndTheListsKeptWhileAwayArrive) {
  ASSERT_TRUE(server.running()) << server.output();
  const std::string base = "http://127.0.0.1:" + std::to_string(server.httpPort());
  writeLoginConfig(base + "/serverlist", base + "/update/");
  engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);

  CGameApp app;
  ASSERT_TRUE(app.launch());
  frames.step();
  nativeInitOK(0);
  frames.advance(0.1);
  nativeLoginOK("e2e-notices");
  frames.advance(0.1);
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  touch.tapNode(loading->getChildByName("ok_btn"));

  auto scene = [] { return engine::Director::getInstance()->getRunningScene(); };
  ASSERT_TRUE(pumpUntil([&] { return scene()->getChildByName(CLoginNoticesLayer::kName); }))
      << server.output();
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  auto* notices =
      dynamic_cast<CLoginNoticesLayer*>(scene()->getChildByName(CLoginNoticesLayer::kName));
  ASSERT_NE(notices, nullptr);
  ASSERT_NE(notices->getListView(), nullptr);
  EXPECT_EQ(notices->getListView()->getItems().size(), 3u);

  // The lists kept while away: chat (a public line, a system notice and a
  // live public line), battle
  // reports (a defence newer than any offline time), arena reports, mail.
  EXPECT_EQ(IPublicData::m_world_msg_common_list.size(), 2u);
  EXPECT_EQ(IPublicData::m_world_msg_notice_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_defend_report_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_attacek_report_list.size(), 1u);
  EXPECT_TRUE(IPublicData::b_BeAttacked);
  EXPECT_EQ(IPublicData::m_arena_report_list.size(), 1u);
  EXPECT_EQ(IPublicData::m_mail_list.size(), 2u);  // a mail and a legion notice
  EXPECT_EQ(IPublicData::m_task_info_main.task_list_size(), 1);
  EXPECT_EQ(IPublicData::m_task_info_everyday.task_list_size(), 1);
  EXPECT_EQ(IPublicData::m_task_achievement.achievement_list_size(), 1);

  // Every answer of the scenario parses, the heartbeat's bare result included.
  EXPECT_EQ(log.count("parseError"), 0u);

  // The notices are asked for once, when the loading has ended.
  const std::string out = server.output();
  const size_t first = out.find("<- 263 ");
  ASSERT_NE(first, std::string::npos) << out;
  EXPECT_EQ(out.find("<- 263 ", first + 1), std::string::npos) << out;

  // Closing the notices leads to the attack notice.
  touch.tapNode(engine::ui::Helper::seekWidgetByName(notices->getPanel(), "clost_btn"));
  frames.step();
  EXPECT_EQ(scene()->getChildByName(CLoginNoticesLayer::kName), nullptr);
  EXPECT_NE(scene()->getChildByName(AttackLayer::kName), nullptr);
}

}  // namespace
}  // namespace startuptest
