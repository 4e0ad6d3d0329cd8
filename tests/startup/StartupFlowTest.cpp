// The start-up conversation with the host, the login screen's server panel
// and back key, both restarts, the background and the re-login.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CBattleLayer.h"
#include "data/CLoginConfig.h"
#include "engine/core/Clock.h"
#include "engine/events/EventDispatcher.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"
#include "session/CTransitionLayer.h"
#include "session/NetLoadingLayer.h"
#include "session/PlatformCallsIn.h"
#include "social/CChatLayer.h"
#include "support/HttpTestServer.h"

namespace startuptest {
namespace {

// Plays the host against a launched application: it calls in through the native functions and
// custom events, then checks the calls out recorded by the host, the player model and the scene's
// children. A test calls launch first, since that creates the application and sets the scene;
// toServerPanel then goes through initialisation and login up to the choice of server. Much of the
// checked state is static, so tests put in the values they need before acting. Time is simulated
// by stepping frames, except for the stalled list hosts, whose limit is measured in real time.
class StartupFlowTest : public StartupTest {
 protected:
  ~StartupFlowTest() override {
    app.reset();  // it stores its closing time, in the test's folder
    testsupport::EngineEnvironment::resetEngine();
  }

  // Serves `json` as the server list and launches the application.
  void launch(const std::string& json = R"({"serverlist":[
      {"name":"A","ip":"127.0.0.1","sid":1,"port":1},
      {"name":"B","ip":"127.0.0.1","sid":2,"port":2},
      {"name":"C","ip":"127.0.0.1","sid":3,"port":3}]})") {
    launchWithServers(http, app, json);
    // A failed ASSERT in a helper leaves just that helper, so without this check the next line
    // could use an application that failed to launch.
    if (::testing::Test::HasFatalFailure()) return;
    scene = app->getMainScene();
    ASSERT_EQ(engine::Director::getInstance()->getRunningScene(), scene);
  }
  // Through the platform's initialisation and login to the server panel.
  void toServerPanel(const char* puid = "player-1") {
    // The login screen comes up a tenth of a second after this call, so the advance lets the
    // platform's login find it in place.
    nativeInitOK(0);
    frames.advance(0.1);
    nativeLoginOK(puid);
    frames.advance(0.1);
  }
  // Gives null without a login screen; callers that use the result directly need the screen up
  // first.
  engine::Node* panel(const std::string& name) const {
    CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
    return loading ? loading->getChildByName(name) : nullptr;
  }

  testsupport::HttpTestServer http;
  std::unique_ptr<CGameApp> app;
  CArmorRealmScene* scene = nullptr;
};

TEST_F(StartupFlowTest, EnterAsksTheHostAndInitOkShowsTheLoginScreenAfterATenth) {
  launch();
  EXPECT_EQ(host.count("doSdkBeginInit"), 1u);
  EXPECT_TRUE(log.contains("after CArmorRealmScene::init"));
  // Other tests pass 0; the login screen comes for 7 as well.
  nativeInitOK(7);
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  // Two halves of 0.05 s make up the tenth: nothing may show after the first, and the screen must
  // be there after the second.
  frames.advance(0.05);
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
  frames.advance(0.05);
  ASSERT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
  EXPECT_EQ(scene->getChildByTag(1029), CLoadingLayer::getLoadingLayer());
  // Never accepted: the prompt shows and the platform login waits.
  EXPECT_NE(scene->getChildByTag(1026), nullptr);
  EXPECT_EQ(host.count("doSdkLogin(true)"), 0u);

  // The login button opens the prompt again instead of the platform login.
  touch.began(0, testsupport::TouchInjector::worldCenterOf(
                     panel("dl_jdt_bg")->getChildByName("btn_login")));
  EXPECT_EQ(host.count("doSdkLogin(true)"), 0u);
}

TEST_F(StartupFlowTest, AStoredPermissionStartsThePlatformLoginAtOnce) {
  // Stored before the launch, so that the login screen finds it when it opens and asks for the
  // platform login without a press.
  engine::UserDefault::getInstance()->setBoolForKey("showPermission", true);
  launch();
  nativeInitOK(0);
  frames.advance(0.1);
  ASSERT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
  EXPECT_EQ(host.count("doSdkLogin(true)"), 1u);
  EXPECT_EQ(CLoadingLayer::getLoadingLayer()->getLoginType(), 1);
  EXPECT_EQ(scene->getChildByTag(1026), nullptr);
}

TEST_F(StartupFlowTest, ServersShowBottomUpWithTheRememberedOneChosen) {
  // The remembered id has to be in place before the server panel makes its choice.
  engine::UserDefault::getInstance()->setIntegerForKey("lastsid", 2);
  launch();
  toServerPanel();
  EXPECT_EQ(IPublicData::m_sPUid, "player-1");
  EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("puid"), "player-1");
  auto* list = dynamic_cast<engine::ui::ListView*>(panel("server_bg"));
  ASSERT_NE(list, nullptr);
  std::vector<std::string> rows;
  for (engine::ui::Widget* row : list->getItems()) {
    rows.push_back(static_cast<engine::ui::Button*>(row)->getTitleText());
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"C", "B", "A"}));
  // Server B has id 2 and port 2, so the two checks together show that the whole entry was taken
  // over, not the id alone.
  EXPECT_EQ(IPublicData::m_nSid, 2);
  EXPECT_EQ(IPublicData::m_nPort, 2);
  auto* name = dynamic_cast<engine::ui::Text*>(panel("map_name_bg")->getChildByName("map_name"));
  EXPECT_EQ(name->getString(), "B");
  // Not an agreement account: no tick, no link.
  EXPECT_FALSE(panel("selectIcon")->isVisible());
  EXPECT_FALSE(panel("scretLabel")->isVisible());
}

TEST_F(StartupFlowTest, WithoutARememberedServerTheTopRowIsChosen) {
  launch();
  toServerPanel();
  // The list is shown bottom-up, so the top row is its last entry: C, with id 3.
  EXPECT_EQ(IPublicData::m_nSid, 3);
  EXPECT_TRUE(CLoadingLayer::getLoadingLayer()->hasChosenServer());
}

// A list host that stalls holds the start only for the list's short limit;
// the login screen then offers the configuration's own server.
class StalledServerListTest : public StartupFlowTest {
 protected:
  // Runs before the base class destroys the HTTP server, so a handler still trickling sees the
  // flag and gives up its reply.
  ~StalledServerListTest() override { stop->store(true); }

  void expectTheStartEndsAtTheLimit(const std::string& url) {
    // The shared launch helper is bypassed here, because it would write its own list address over
    // this one. The configuration must be written before the application launches and reads it.
    writeLoginConfig(url, "http://127.0.0.1:1/update/");
    app = std::make_unique<CGameApp>();
    const auto before = std::chrono::steady_clock::now();
    ASSERT_TRUE(app->launch());
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - before);
    // The 2000 ms on top of the list's limit leave room for the rest of the launch.
    EXPECT_LT(took.count(), CLoginConfig::kServerListTimeoutMs + 2000);
    EXPECT_TRUE(log.contains("server list from " + url + " not available, offering Local"));
    frames.step();
    toServerPanel();
    ASSERT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
    auto* name = dynamic_cast<engine::ui::Text*>(panel("map_name_bg")->getChildByName("map_name"));
    ASSERT_NE(name, nullptr);
    EXPECT_EQ(name->getString(), "Local");
    EXPECT_TRUE(CLoadingLayer::getLoadingLayer()->hasChosenServer());
    // Address and port 1 are those of the Local entry that writeLoginConfig puts into the
    // configuration.
    EXPECT_EQ(IPublicData::m_sDomain, "127.0.0.1");
    EXPECT_EQ(IPublicData::m_nPort, 1);
  }

  // Shared, because the request handler keeps its own copy and may still read the flag on a server
  // thread while the test is being taken down.
  std::shared_ptr<std::atomic<bool>> stop = std::make_shared<std::atomic<bool>>(false);
};

TEST_F(StalledServerListTest, AHostThatAcceptsAndNeverAnswers) {
  testsupport::SilentTcpListener silent;
  expectTheStartEndsAtTheLimit("http://127.0.0.1:" + std::to_string(silent.port()) + "/serverlist");
}

TEST_F(StalledServerListTest, AHostThatTricklesForLongerThanTheLimit) {
  // The headers, then a byte every half second for as long as the test runs.
  std::shared_ptr<std::atomic<bool>> halt = stop;
  http.server().Get("/trickle", [halt](const httplib::Request&, httplib::Response& res) {
    res.set_chunked_content_provider("application/json", [halt](size_t, httplib::DataSink& sink) {
      // 50 sleeps of 10 ms make the half second. Cut up like this, the wait notices the stop flag
      // within about one sleep instead of holding up the end of the test.
      for (int i = 0; i < 50 && !halt->load(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
      }
      // One blank per call keeps the reply alive. A timeout that counts silence alone would start
      // again with each byte, so the start has to be bounded over the whole reply.
      return !halt->load() && sink.write(" ", 1);
    });
  });
  http.start();
  expectTheStartEndsAtTheLimit(http.url("/trickle"));
}

TEST_F(StartupFlowTest, AnEmptyServerListChoosesNothingAndDisablesConfirm) {
  launch(R"({"serverlist":[]})");
  // A marker that no list contains: still finding 77 afterwards shows that the empty list chose
  // nothing.
  IPublicData::m_nSid = 77;
  toServerPanel();
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  EXPECT_FALSE(loading->hasChosenServer());
  EXPECT_EQ(IPublicData::m_nSid, 77);
  auto* confirm = dynamic_cast<engine::ui::Button*>(panel("ok_btn"));
  ASSERT_NE(confirm, nullptr);
  EXPECT_FALSE(confirm->isEnabled());
  EXPECT_TRUE(log.contains("CLoadingLayer: the server list is empty"));
  // Calls the handler directly, as a tap would not get through the disabled button; the handler
  // itself has to refuse too.
  loading->selectEvent(confirm, engine::ui::Widget::TouchEventType::ENDED);
  EXPECT_FALSE(CLoadingLayer::m_bSdkLogin);
}

TEST_F(StartupFlowTest, BackKeyTwiceWithin200MsQuitsAndAt250MsDoesNot) {
  launch();
  nativeInitOK(0);
  frames.advance(0.1);
  const auto back = engine::EventKeyboard::KeyCode::KEY_BACK;
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doShowQuitTip"), 1u);
  // 250 ms is too late for the first press, so the second one shows the tip again and opens a new
  // window.
  env.clock().advanceMs(250);
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doShowQuitTip"), 2u);
  EXPECT_EQ(host.count("doSdkQuit"), 0u);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time", -1), -1);
  // Counted from the second press, not the first, which is 450 ms back by now. Exactly 200 ms
  // still counts as a double press, and the quit stores the closing time that was absent (-1)
  // until here.
  env.clock().advanceMs(200);
  touch.keyReleased(back);
  EXPECT_EQ(host.count("doSdkQuit"), 1u);
  EXPECT_EQ(engine::UserDefault::getInstance()->getIntegerForKey("offline_time"),
            static_cast<int>(engine::Clock::wallSeconds()));
}

// The two ways of starting over, against the same starting state.
TEST_F(StartupFlowTest, RestartsLeaveWhatTheirTableSays) {
  struct Case {
    const char* name;
    int path;  // 0 session restart, 1 session restart with re-login, 2 host "restart"
    bool chatLeft;
    bool identityKept;  // uid, session, level
    bool rankKept;
    bool timesKept;
    bool sdkLoginKept;
    bool loginScreenNext;
  };
  // Gold and the battle screen go in all three cases. The re-login restart clears the most but
  // keeps the confirmed server, whereas the host restart keeps the rank and unconfirms the server,
  // so that the player chooses again.
  const Case cases[] = {
      {"session restart", 0, true, true, true, true, true, false},
      {"re-login restart", 1, false, false, false, false, true, false},
      {"host restart", 2, false, false, true, false, false, true},
  };
  launch();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The logged-in state every case starts from: home base, chat panel and
    // a battle screen up, loading over.
    for (engine::Node* child : scene->getChildren()) {
      if (dynamic_cast<engine::Layer*>(child)) scene->removeChild(child, true);
    }
    frames.step();
    // A login screen left from the case before would change what the restarts do, since they tear
    // nothing down while one is up.
    ASSERT_EQ(CLoadingLayer::getLoadingLayer(), nullptr);
    IPublicData::setSessionIdentity(42, "s-42");
    IPublicData::m_nLv = 9;
    IPublicData::m_nRank = 5;
    IPublicData::m_nGold = 1000;
    // 100 lies far from the clock's present value, so a kept time and a renewed one cannot be
    // confused.
    IPublicData::m_nOfflineTime = 100;
    IPublicData::m_ArenaReportOfflineTime = 100;
    CLoadingLayer::m_bSdkLogin = true;
    // Called for its effect: it puts the chat panel into the scene.
    CChatLayer::getChatLayer();
    auto* battle = CBattleLayer::create();
    scene->addChild(battle, 1001, 1001);
    const int now = static_cast<int>(engine::Clock::wallSeconds());

    if (c.path == 0) {
      scene->restart(0);
    } else if (c.path == 1) {
      app->reload("next-account");
      // A reload restarts half a second later, so the wait must be over before the checks.
      frames.advance(0.5);
    } else {
      nativeRestart();
    }
    frames.advance(0.1);

    EXPECT_EQ(scene->getChildByTag(1001), nullptr);
    EXPECT_EQ(scene->getChildByTag(CChatLayer::kTag) != nullptr, c.chatLeft);
    EXPECT_EQ(IPublicData::m_nGold, 0);
    EXPECT_EQ(IPublicData::m_nUID, c.identityKept ? 42 : 0);
    EXPECT_EQ(IPublicData::m_sSession, c.identityKept ? "s-42" : "");
    EXPECT_EQ(IPublicData::m_nLv, c.identityKept ? 9 : 0);
    EXPECT_EQ(IPublicData::m_nRank, c.rankKept ? 5 : 0);
    EXPECT_EQ(IPublicData::m_nOfflineTime, c.timesKept ? 100 : now);
    EXPECT_EQ(IPublicData::m_ArenaReportOfflineTime, c.timesKept ? 100 : now);
    EXPECT_EQ(CLoadingLayer::m_bSdkLogin, c.sdkLoginKept);
    EXPECT_EQ(CLoadingLayer::getLoadingLayer() != nullptr, c.loginScreenNext);
    if (!c.loginScreenNext) {
      // A transition, then a new home base that logs in again.
      EXPECT_NE(scene->getChildByTag(1028), nullptr);
      // With the 0.1 s above this makes 0.4 s, past the end of the transition's darkening (at most
      // 0.35 s), whose callback brings the new home base.
      frames.advance(0.3);
      EXPECT_NE(CBaseLayer::getBaseLayer(), nullptr);
    }
    EXPECT_FALSE(app->needRelogin());
  }
}

TEST_F(StartupFlowTest, ARestartWhileTheLoginScreenIsUpTearsNothingDown) {
  launch();
  nativeInitOK(0);
  frames.advance(0.1);
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  // Stands for a server already confirmed. The restarts must take this back, or the login screen
  // they leave up could not confirm again.
  CLoadingLayer::m_bSdkLogin = true;
  scene->restart(0);
  nativeRestart();
  frames.advance(0.2);
  EXPECT_EQ(CLoadingLayer::getLoadingLayer(), loading);
  EXPECT_FALSE(CLoadingLayer::m_bSdkLogin);
  EXPECT_EQ(scene->getChildByTag(1028), nullptr);
}

// With the login screen up neither restart removes anything, the armed wait
// overlay included: it keeps swallowing touches until its reply comes, and
// its own tick restarts once after 30 s (which again removes nothing).
TEST_F(StartupFlowTest, ARestartWithTheLoginScreenUpLeavesTheArmedWaitOverlay) {
  launch();
  nativeInitOK(0);
  frames.advance(0.1);
  // Nothing listens on this port, so no reply can come and release the overlay.
  ComService::ShareComService()->StartComm("127.0.0.1", testsupport::closedLoopbackPort());
  ComService::ShareComService()->SendCmd(13, "x");
  frames.step();
  NetLoadingLayer* overlay = NetLoadingLayer::existingNetLoadingLayer();
  ASSERT_NE(overlay, nullptr);
  scene->restart(0);
  nativeRestart();
  frames.step();
  ASSERT_EQ(NetLoadingLayer::existingNetLoadingLayer(), overlay);
  EXPECT_EQ(overlay->waitCmd(), 13);
  EXPECT_TRUE(overlay->onTouchBegan(nullptr, nullptr));
  EXPECT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
  // One second past the overlay's 30 s limit, so its tick has fired.
  frames.advance(31);
  EXPECT_EQ(log.count("NetLoadingLayer::playAni restart for cmd=13"), 1u);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 2u);
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer(), overlay);
  EXPECT_NE(CLoadingLayer::getLoadingLayer(), nullptr);
  frames.advance(31);
  // Another 31 s add no restart: the overlay fires once for a wait, not every 30 s.
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 2u);
}

TEST_F(StartupFlowTest, PayOkSendsThePurchaseAndReleasesTheRecord) {
  launch();
  ComService::ShareComService()->StartComm("127.0.0.1", testsupport::closedLoopbackPort());
  IPublicData::setSessionIdentity(42, "s-42");
  // Handed over with the event; the test neither deletes the record nor uses it after the
  // dispatch.
  auto* record = new PurchaseResult{7, "tx-1"};
  engine::Director::getInstance()->getEventDispatcher()->dispatchCustomEvent("payok", record);
  EXPECT_TRUE(log.contains("sdkPayOk"));
  ASSERT_NE(NetLoadingLayer::existingNetLoadingLayer(), nullptr);
  // The wait overlay is armed for command 202, which shows that the purchase was sent.
  EXPECT_EQ(NetLoadingLayer::existingNetLoadingLayer()->waitCmd(), 202);
}

TEST_F(StartupFlowTest, ReloginThenBackgroundWithinHalfASecondKeepsTheAccountSwitch) {
  launch();
  IPublicData::setSessionIdentity(42, "s-42");
  CChatLayer::getChatLayer();
  app->reload("next-account");
  // 0.2 s here and 0.3 s below add up to the reload's half second, so the application goes into
  // the background while the restart is still pending.
  frames.advance(0.2);
  app->enterBackground();
  // The flag is already down before the restart runs, so the restart cannot depend on it; the
  // cleared uid and the missing chat panel below show that it still switches accounts.
  EXPECT_FALSE(app->needRelogin());
  frames.advance(0.3);
  EXPECT_EQ(IPublicData::m_nUID, 0);
  EXPECT_EQ(scene->getChildByTag(CChatLayer::kTag), nullptr);
  EXPECT_TRUE(log.contains("CArmorRealmScene::restart needRelogin"));
  EXPECT_EQ(IPublicData::m_sPUid, "next-account");
  // The whole id never reaches the log.
  for (const std::string& line : log.lines()) {
    EXPECT_EQ(line.find("next-account"), std::string::npos) << line;
  }
}

TEST_F(StartupFlowTest, BackgroundEndsARunningBattleAsALossAndStopsTheLoopBeforeLogin) {
  launch();
  auto* battle = CBattleLayer::create();
  scene->addChild(battle, 1001, 1001);
  ASSERT_TRUE(battle->isInBattle());
  app->enterBackground();
  EXPECT_FALSE(battle->isInBattle());
  EXPECT_FALSE(battle->isWin());
  // Without a session identity the background stops the main loop. The same call further down,
  // with uid 42 set, leaves it running.
  EXPECT_FALSE(engine::Director::getInstance()->isAnimating());
  app->enterForeground();
  EXPECT_TRUE(engine::Director::getInstance()->isAnimating());

  IPublicData::setSessionIdentity(42, "s-42");
  app->enterBackground();
  EXPECT_TRUE(engine::Director::getInstance()->isAnimating());
}

TEST_F(StartupFlowTest, SdkQuitEndsOnlyWithTwoAndASecondInitXmlCreatesNothing) {
  launch();
  engine::EventDispatcher* events = engine::Director::getInstance()->getEventDispatcher();
  // The number travels in the pointer value itself and is not an address. 1 lets the loop go on, 2
  // ends it.
  events->dispatchCustomEvent("sdkQuit", reinterpret_cast<void*>(intptr_t{1}));
  EXPECT_TRUE(frames.step());
  scene->initXml();
  // Counted after the first call, which may still add children; the second must leave the count as
  // it is.
  const size_t children = scene->getChildrenCount();
  scene->initXml();
  EXPECT_EQ(scene->getChildrenCount(), children);
  events->dispatchCustomEvent("sdkQuit", reinterpret_cast<void*>(intptr_t{2}));
  EXPECT_FALSE(frames.step());
}

}  // namespace
}  // namespace startuptest
