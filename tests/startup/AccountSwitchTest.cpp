// What belongs to an account leaves with it: an account switch through the
// host's re-login, the agreement consent, purchases reported without a
// session and the server's answer to them; and the login screen's back key
// and the mouse wheel, which must not follow the calendar clock or jump.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "battlesim/CTileMap.h"
#include "engine/core/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Text.h"
#include "session/CArmorRealmScene.h"
#include "session/CCommonHandleMsg.h"
#include "session/CGameApp.h"
#include "session/PlatformCallsIn.h"
#include "support/GameTestServer.h"
#include "support/HttpTestServer.h"
#include "support/SessionTestKit.h"
#include "widgets/CTipsLayer.h"

namespace startuptest {
namespace {

using testsupport::GameTestServer;

// The role reports with the nickname and VIP level they carried.
class RoleHost : public RecordingHost {
 public:
  void doSdkLoginRole(const std::string&, int, int uid, const std::string& nickname, int,
                      const std::string&, int vip, int) override {
    std::lock_guard<std::mutex> lock(mutex);
    roles.push_back(std::to_string(uid) + " '" + nickname + "' vip " + std::to_string(vip));
  }
  std::vector<std::string> rolesSeen() {
    std::lock_guard<std::mutex> lock(mutex);
    return roles;
  }
  std::mutex mutex;
  std::vector<std::string> roles;
};

class AccountSwitchTest : public StartupTest {
 protected:
  ~AccountSwitchTest() override {
    // Both write settings: to the test's folder, before the reset lets it go.
    app.reset();
    engine::UserDefault::getInstance()->deleteValueForKey("showPermission");
    testsupport::EngineEnvironment::resetEngine();
    IPublicData::dropSession(true);
  }

  void launch() {
    launchWithServers(http, app,
                      R"({"serverlist":[{"name":"A","ip":"127.0.0.1","sid":1,"port":1}]})");
    if (::testing::Test::HasFatalFailure()) return;
    scene = app->getMainScene();
    ASSERT_NE(scene, nullptr);
  }
  engine::Node* panel(const std::string& name) const {
    CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
    return loading ? loading->getChildByName(name) : nullptr;
  }
  void press(const std::string& name) {
    auto* button = dynamic_cast<engine::ui::Button*>(panel(name));
    ASSERT_NE(button, nullptr) << name;
    CLoadingLayer::getLoadingLayer()->selectEvent(button,
                                                  engine::ui::Widget::TouchEventType::ENDED);
  }
  // The frames of command `cmd` the server got so far.
  std::vector<GameTestServer::Frame> framesOf(int cmd) const {
    std::vector<GameTestServer::Frame> out;
    for (const auto& f : server.frames())
      if (f.cmd == cmd) out.push_back(f);
    return out;
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  testsupport::HttpTestServer http;
  std::unique_ptr<CGameApp> app;
  CArmorRealmScene* scene = nullptr;
};

// Account A logs in with a nickname, a head, a VIP level and a map; the host
// switches to account B, whose login reply carries neither nickname nor head
// and whose player information carries no VIP level or map.
TEST_F(AccountSwitchTest, ReloginWithAnotherAccountCarriesNothingOfThePreviousOne) {
  RoleHost roles;
  PlatformBridge::setInstance(&roles);
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 10) {
      msg::login_send login;
      login.ParseFromString(f.body);
      msg::login_reply reply;
      reply.mutable_reply()->set_err_no(0);
      if (login.puid() == "account-a") {
        reply.set_uid(42);
        reply.set_session("s-a");
        reply.set_nickname("Alpha");
        reply.set_head(3);
      } else {
        reply.set_uid(43);
        reply.set_session("s-b");
      }
      s.push(10, reply.SerializePartialAsString(), "REP");
    } else if (f.cmd == 13) {
      msg::user_info_send request;
      request.ParsePartialFromString(f.body);
      msg::user_info_reply reply;
      reply.mutable_reply()->set_err_no(0);
      if (request.uid() == 42) {
        reply.set_vip_level(5);
        reply.set_map_index(2);
        reply.mutable_legion()->set_id(9);
        reply.mutable_legion()->set_name("Iron");
        reply.mutable_legion()->set_logo(1);
        reply.mutable_legion()->set_rank(1);
      }
      s.push(13, reply.SerializePartialAsString(), "REP");
    }
  });
  launch();
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  IPublicData::m_sPUid = "account-a";
  ASSERT_NE(CBaseLayer::create(), nullptr);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roles.rolesSeen().size() == 1; }));
  EXPECT_EQ(roles.rolesSeen()[0], "42 'Alpha' vip 5");
  // What account A's other screens would have stored.
  IPublicData::m_sWXID = "wx-a";
  IPublicData::m_nJJCRank_cur = 17;
  IPublicData::m_nNum_cur = 3;
  IPublicData::m_nNum_max = 15;
  IPublicData::m_jjcWin_num = 8;
  IPublicData::m_nChallenge_cd = 120;
  IPublicData::m_nLegion = 9;
  IPublicData::m_legion_info.set_name("Iron");

  nativeReload("account-b");
  frames.advance(0.5);  // the restart
  frames.advance(0.3);  // the transition, then the new home base logs in
  ASSERT_TRUE(testsupport::pumpUntil([&] { return roles.rolesSeen().size() == 2; }));
  EXPECT_EQ(roles.rolesSeen()[1], "43 '' vip 0");
  EXPECT_EQ(IPublicData::m_sNickName, "");
  EXPECT_EQ(IPublicData::m_nHead, 0);
  EXPECT_EQ(IPublicData::m_nVipLv, 0);
  EXPECT_EQ(IPublicData::m_nMapIndex, 0);
  EXPECT_EQ(IPublicData::m_sWXID, "");
  EXPECT_EQ(IPublicData::m_nJJCRank_cur, 0);
  EXPECT_EQ(IPublicData::m_nNum_cur, 0);
  EXPECT_EQ(IPublicData::m_nNum_max, 11);
  EXPECT_EQ(IPublicData::m_jjcWin_num, 0);
  EXPECT_EQ(IPublicData::m_nChallenge_cd, -1);
  EXPECT_EQ(IPublicData::m_nLegion, 0);
  EXPECT_EQ(IPublicData::m_legion_info.name(), "");

  // A chat line of account B carries B's (empty) name, not A's.
  CCommonHandleMsg::getInstance()->sendMsg(1, "hello");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return framesOf(51).size() == 1; }));
  msg::send_msg_send chat;
  ASSERT_TRUE(chat.ParseFromString(framesOf(51)[0].body));
  EXPECT_EQ(chat.uid(), 43);
  EXPECT_EQ(chat.msg().name(), "");
  PlatformBridge::setInstance(&host);
}

// Two agreement accounts on one device: the one that ticked and confirmed
// finds the tick set again, the other one does not.
TEST_F(AccountSwitchTest, AgreementConsentBelongsToTheAccountThatGaveIt) {
  launch();
  nativeInitOK(0);
  frames.advance(0.1);
  auto loginAs = [&](const char* puid) {
    nativeLoginOK(puid);
    frames.advance(0.1);
  };
  auto newLoginScreen = [&] {
    if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->removeFromParent();
    nativeRestart();
    frames.advance(0.1);
    ASSERT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
  };

  loginAs("first-oppo");
  ASSERT_NE(panel("selectIcon"), nullptr);
  EXPECT_FALSE(panel("selectIcon")->isVisible());
  press("selectBg");
  press("ok_btn");
  EXPECT_TRUE(CLoadingLayer::m_bSdkLogin);

  newLoginScreen();
  loginAs("second-oppo");
  EXPECT_FALSE(panel("selectIcon")->isVisible());
  // Not ticked: confirming is refused.
  press("ok_btn");
  EXPECT_FALSE(CLoadingLayer::m_bSdkLogin);

  newLoginScreen();
  loginAs("first-oppo");
  EXPECT_TRUE(panel("selectIcon")->isVisible());
}

// The double-press window is an interval on the monotonic clock: a calendar
// clock set back or forward between two presses changes nothing.
TEST_F(AccountSwitchTest, BackKeyWindowIgnoresTheCalendarClock) {
  launch();
  nativeInitOK(0);
  frames.setAdvancesClock(false);
  frames.advance(0.1);
  const auto back = engine::EventKeyboard::KeyCode::KEY_BACK;
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doShowQuitTip"), 1u);
  // One second later by the monotonic clock, an hour earlier by the calendar.
  env.clock().advanceMonotonic(1.0);
  env.clock().setWallSeconds(testsupport::FakeClock::kDefaultWallSeconds - 3600);
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doShowQuitTip"), 2u);
  EXPECT_EQ(host.count("doSdkQuit"), 0u);
  // 100 ms later by the monotonic clock, a day later by the calendar.
  env.clock().advanceMonotonic(0.1);
  env.clock().advanceWall(86400);
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doSdkQuit"), 1u);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time"),
            static_cast<int>(engine::Clock::wallSeconds()));
}

// A wheel step scales the map relative to its scale, within its limits.
TEST_F(AccountSwitchTest, WheelStepsScaleTheMapRelativelyWithinItsLimits) {
  launch();
  CTileMap* map = CTileMap::createWithMap(0, "base@%d.tmx", 1, true);
  ASSERT_NE(map, nullptr);
  scene->addChild(map);
  const float cover = map->clampZoom(0);  // the smallest scale: the map covers the screen
  const float largest = map->clampZoom(1e6f);
  ASSERT_GT(cover, 0);
  ASSERT_GT(largest, cover * 1.5f);  // the sample configuration zooms to 2
  map->scaleMap(cover * 1.5f);

  struct Case {
    float scroll;
    float expected;
  };
  const Case cases[] = {
      {0, cover * 1.5f},           // no turn: no change
      {1, cover * 1.5f * 1.1f},    // one step in
      {-1, cover * 1.5f},          // and back out
      {-2, cover * 1.5f / 1.21f},  // two steps out
      {-40, cover},                // far out: the cover scale
      {400, largest},              // far in: the largest zoom
      {std::nanf(""), largest},    // not a number: ignored
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.scroll);
    touch.mouseScroll(c.scroll);
    EXPECT_NEAR(map->getScaleMap(), c.expected, 1e-4f);
  }
}

// A purchase reported before the login is kept, sent once when the session
// exists, and a repeated report of the same transaction adds nothing.
TEST_F(AccountSwitchTest, PurchaseWithoutASessionIsKeptAndSentOnceAfterTheLogin) {
  launch();
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_TRUE(server.waitForConnections(1));
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  dispatcher->dispatchCustomEvent("payok", new PurchaseResult{7, "tx-1"});
  dispatcher->dispatchCustomEvent("payok", new PurchaseResult{7, "tx-1"});
  dispatcher->dispatchCustomEvent("payok", new PurchaseResult{8, "tx-2"});
  frames.advance(2.0);
  testsupport::pumpFor(std::chrono::milliseconds(100));
  EXPECT_TRUE(framesOf(202).empty());
  EXPECT_EQ(scene->pendingPurchases().size(), 2u);
  EXPECT_EQ(log.count("sdkPayOk: no session; 1 purchase(s) kept until the login"), 1u);
  EXPECT_EQ(log.count("sdkPayOk: purchase of product 7 is already kept"), 1u);

  IPublicData::setSessionIdentity(5, "s-5");
  frames.advance(CArmorRealmScene::kPurchaseRetryInterval);
  ASSERT_TRUE(testsupport::pumpUntil([&] { return framesOf(202).size() == 2; }));
  frames.advance(3.0);
  // A marker request behind them: everything sent has arrived.
  ComService::ShareComService()->SendCmd(81, "x");
  ASSERT_TRUE(testsupport::pumpUntil([&] { return framesOf(81).size() == 1; }));
  const auto sent = framesOf(202);
  ASSERT_EQ(sent.size(), 2u);
  const char* expected[] = {"tx-1", "tx-2"};
  for (size_t i = 0; i < sent.size(); ++i) {
    msg::buy_diamond_send buy;
    ASSERT_TRUE(buy.ParseFromString(sent[i].body));
    EXPECT_EQ(buy.uid(), 5);
    EXPECT_EQ(buy.session(), "s-5");
    EXPECT_EQ(buy.transaction_id(), expected[i]);
    EXPECT_EQ(buy.product_id(), i == 0 ? 7 : 8);
  }
  EXPECT_TRUE(scene->pendingPurchases().empty());
}

// The server's answer to a purchase: a refusal is shown with its text, an
// acceptance shows nothing (the diamonds come with the VIP push).
TEST_F(AccountSwitchTest, RefusedPurchaseIsToldToThePlayer) {
  launch();
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  IPublicData::setSessionIdentity(5, "s-5");
  auto deliver = [&](const msg::buy_diamond_reply& reply) {
    const std::string body = reply.SerializeAsString();
    void* data = std::calloc(body.size() + 1, 1);
    std::memcpy(data, body.data(), body.size());
    ComService::ShareComService()->AddMsg(202, data, static_cast<int>(body.size()));
    frames.step();
  };
  auto tips = [&]() -> CTipsLayer* {
    for (engine::Node* child : scene->getChildren())
      if (auto* t = dynamic_cast<CTipsLayer*>(child)) return t;
    return nullptr;
  };
  msg::buy_diamond_reply accepted;
  accepted.mutable_reply()->set_err_no(0);
  deliver(accepted);
  EXPECT_EQ(tips(), nullptr);

  msg::buy_diamond_reply refused;
  refused.mutable_reply()->set_err_no(7);
  refused.mutable_reply()->set_err_msg("payment not confirmed");
  deliver(refused);
  ASSERT_NE(tips(), nullptr);
  auto* desc =
      dynamic_cast<engine::ui::Text*>(engine::ui::Helper::seekWidgetByName(tips(), "desc_lab"));
  ASSERT_NE(desc, nullptr);
  EXPECT_EQ(desc->getString(), "payment not confirmed");
}

}  // namespace
}  // namespace startuptest
