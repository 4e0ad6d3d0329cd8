// The platform bridge: without a host the calls out do nothing; every call
// in logs its line and posts its event; quitting with 2 ends the application,
// any other result leaves it running.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/storage/UserDefault.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"
#include "session/PlatformBridge.h"
#include "session/PlatformCallsIn.h"
#include "support/EngineEnvironment.h"
#include "support/TempDir.h"
#include "support/LogCapture.h"

namespace {

class PlatformBridgeTest : public testsupport::EngineTest {
 protected:
  // Records each posting of the events the main scene listens for.
  void Listen(const char* name) {
    if (!sceneRunning_) env.runScene();
    sceneRunning_ = true;
    engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
        name, [this, name](engine::EventCustom* e) {
          std::string entry = name;
          if (e->getUserData() != nullptr) {
            char* buffer = static_cast<char*>(e->getUserData());
            entry += " " + std::string(buffer);
            delete[] buffer;  // the handler owns the buffer
          }
          events.push_back(entry);
        });
  }
  std::vector<std::string> events;
  testsupport::LogCapture log;
  bool sceneRunning_ = false;
};

// Without a host every call out is skipped and the memory query answers 0;
// the calls the game makes, with their arguments, are followed from their
// callers in tests/startup.
TEST_F(PlatformBridgeTest, WithoutAHostEveryCallOutDoesNothing) {
  PlatformBridge* none = PlatformBridge::getInstance();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getTotalMemorySize(), 0);
  none->doSdkBeginInit();
  none->doSdkLogin(true);
  none->doSdkPay(3, "60 diamonds", 6, 10, "1-2-3-puid");
  none->doSdkLoginRole("Local server", 1, 10001, "Commander", 7, "Iron", 2, 1700000000);
  none->restartApp();
  // A host installed and removed again leaves the default in place.
  PlatformBridge host;
  PlatformBridge::setInstance(&host);
  EXPECT_EQ(PlatformBridge::getInstance(), &host);
  PlatformBridge::setInstance(nullptr);
  EXPECT_EQ(PlatformBridge::getInstance(), none);
}

TEST_F(PlatformBridgeTest, CallsInLogAndPostTheirEvents) {
  Listen("sdkInit");
  Listen("loginok");
  Listen("restart");
  engine::Director::getInstance()->pause();
  nativeInitOK(0);
  EXPECT_FALSE(engine::Director::getInstance()->isPaused());
  nativeInitOK(-3);  // any code: the start-up goes on
  nativeLoginOK("platform-42");
  engine::Director::getInstance()->pause();
  nativeRestart();
  EXPECT_FALSE(engine::Director::getInstance()->isPaused());
  EXPECT_EQ(events,
            (std::vector<std::string>{"sdkInit", "sdkInit", "loginok platform-42", "restart"}));
  EXPECT_TRUE(log.contains("sdk init ok::0"));
  EXPECT_TRUE(log.contains("sdk init ok::-3"));
  EXPECT_TRUE(log.contains("sdk login ok uid::plat*(11 chars)"));
  EXPECT_EQ(log.count("platform-42"), 0u);
  EXPECT_TRUE(log.contains("nativeRestart"));
}

TEST_F(PlatformBridgeTest, LoginIdKeepsNinetyNineCharactersAndNoMore) {
  Listen("loginok");
  const std::string id99(99, 'p');
  nativeLoginOK(id99.c_str());
  nativeLoginOK((id99 + "xyz").c_str());
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0], "loginok " + id99);
  EXPECT_EQ(events[1], "loginok " + id99);
  EXPECT_EQ(log.count("nativeLoginOK: platform user id of 102 characters cut to 99"), 1u);
}

// An empty id would log in as the empty account: refused, nothing posted,
// nothing stored, for a login and for an account switch alike.
TEST_F(PlatformBridgeTest, EmptyOrMissingPlatformIdIsRefused) {
  Listen("loginok");
  CGameApp app;
  IPublicData::m_sPUid = "kept";
  nativeLoginOK(nullptr);
  nativeLoginOK("");
  nativeReload(nullptr);
  nativeReload("");
  EXPECT_TRUE(events.empty());
  EXPECT_EQ(log.count("nativeLoginOK: no platform user id; login refused"), 2u);
  EXPECT_EQ(log.count("nativeReload: no platform user id; re-login refused"), 2u);
  EXPECT_EQ(log.count("sdk login ok uid::"), 0u);
  EXPECT_FALSE(app.m_bReLogin);
  EXPECT_EQ(IPublicData::m_sPUid, "kept");
  IPublicData::m_sPUid.clear();
}

TEST_F(PlatformBridgeTest, QuitWithOneKeepsRunningAndWithTwoEnds) {
  env.runScene();
  nativeQuit(1);
  EXPECT_TRUE(frames.step());
  EXPECT_TRUE(frames.step());
  EXPECT_TRUE(log.contains("sdk quit ret::1"));
  engine::Director::getInstance()->pause();
  nativeQuit(2);
  EXPECT_FALSE(engine::Director::getInstance()->isPaused());
  EXPECT_FALSE(frames.step());
  EXPECT_TRUE(log.contains("sdk quit ret::2"));
}

TEST_F(PlatformBridgeTest, ReloadStoresTheNewAccountForTheRelogin) {
  CGameApp app;
  ASSERT_EQ(CGameApp::getInstance(), &app);
  nativeReload("switched-account");
  EXPECT_TRUE(log.contains("nativeReload uid::swit*(16 chars)"));
  EXPECT_EQ(log.count("switched-account"), 0u);
  EXPECT_EQ(IPublicData::m_sPUid, "switched-account");
  EXPECT_EQ(engine::UserDefault::getInstance()->getStringForKey("puid"), "switched-account");
  EXPECT_TRUE(app.m_bReLogin);
  IPublicData::m_sPUid.clear();
}

TEST_F(PlatformBridgeTest, ReloadRestartsTheMainSceneHalfASecondLater) {
  CGameApp app;
  engine::Director::getInstance()->runWithScene(CArmorRealmScene::create());
  frames.step();
  nativeReload("next-account");
  frames.advance(0.45);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 0u);
  frames.advance(0.1);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  frames.advance(1.0);
  EXPECT_EQ(log.count("before CArmorRealmScene::restart"), 1u);
  IPublicData::m_sPUid.clear();
}

}  // namespace

namespace {

TEST(DesktopHostTest, RunsItsFrameLoopForTheTimeAskedAndStops) {
  // Its settings go to a folder of its own, not the user's.
  testsupport::TempDir data("host-data");
  const std::string command =
      "XDG_DATA_HOME='" + data.path() + "' " + std::string(GAME_HOST_PATH) + " --seconds 0.1 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  EXPECT_EQ(::pclose(pipe), 0) << out;
  EXPECT_NE(out.find("host: time is up after "), std::string::npos) << out;
}

}  // namespace
