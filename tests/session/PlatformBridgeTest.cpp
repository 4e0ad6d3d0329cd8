// The platform bridge: every call out reaches the host with its arguments;
// every call in logs its line and posts its event; quitting with 2 ends the
// application, any other result leaves it running.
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
#include "support/LogCapture.h"

namespace {

class RecordingHost : public PlatformBridge {
 public:
  std::vector<std::string> calls;
  void doSdkBeginInit() override { calls.push_back("doSdkBeginInit"); }
  void doSdkLogin(bool show) override { calls.push_back("doSdkLogin " + b(show)); }
  void doSdkRuquestPermission() override { calls.push_back("doSdkRuquestPermission"); }
  void doShowQuitTip() override { calls.push_back("doShowQuitTip"); }
  void doSdkQuit(bool confirm) override { calls.push_back("doSdkQuit " + b(confirm)); }
  void doSdkPay(int id, const std::string& name, int price, int kind,
                const std::string& order) override {
    calls.push_back("doSdkPay " + std::to_string(id) + " " + name + " " + std::to_string(price) +
                    " " + std::to_string(kind) + " " + order);
  }
  void doSdkLoginRole(const std::string& server, int sid, int uid, const std::string& nick,
                      int level, const std::string& legion, int vip, int reg) override {
    calls.push_back("doSdkLoginRole " + server + " " + std::to_string(sid) + " " +
                    std::to_string(uid) + " " + nick + " " + std::to_string(level) + " " + legion +
                    " " + std::to_string(vip) + " " + std::to_string(reg));
  }
  void doSdkCreateRole(const std::string& n) override { calls.push_back("doSdkCreateRole " + n); }
  void doSdkUserNameChange(const std::string& n) override {
    calls.push_back("doSdkUserNameChange " + n);
  }
  void doSdkUpgrade(int level) override {
    calls.push_back("doSdkUpgrade " + std::to_string(level));
  }
  void doSdkLogOut() override { calls.push_back("doSdkLogOut"); }
  void doSdkUserCenter() override { calls.push_back("doSdkUserCenter"); }
  void doPushEnable(bool on) override { calls.push_back("doPushEnable " + b(on)); }
  int64_t getTotalMemorySize() override {
    calls.push_back("getTotalMemorySize");
    return int64_t{3} << 30;
  }
  void doSdkRealNameRegister(bool f) override { calls.push_back("doSdkRealNameRegister " + b(f)); }
  void doSdkAntiAddictionQuery() override { calls.push_back("doSdkAntiAddictionQuery"); }
  void restartApp() override { calls.push_back("restartApp"); }

 private:
  static std::string b(bool v) { return v ? "true" : "false"; }
};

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

TEST_F(PlatformBridgeTest, EveryCallOutReachesTheHostWithItsArguments) {
  PlatformBridge* none = PlatformBridge::getInstance();
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getTotalMemorySize(), 0);  // no host: nothing is called
  none->doSdkLogin(true);

  RecordingHost host;
  PlatformBridge::setInstance(&host);
  PlatformBridge& app = *PlatformBridge::getInstance();
  app.doSdkBeginInit();
  app.doSdkLogin(true);
  app.doSdkRuquestPermission();
  app.doShowQuitTip();
  app.doSdkQuit(true);
  app.doSdkPay(3, "60 diamonds", 6, 10, "1-2-3-puid");
  app.doSdkLoginRole("Local server", 1, 10001, "Commander", 7, "Iron", 2, 1700000000);
  app.doSdkCreateRole("First");
  app.doSdkUserNameChange("Second");
  app.doSdkUpgrade(8);
  app.doSdkLogOut();
  app.doSdkUserCenter();
  app.doPushEnable(false);
  EXPECT_EQ(app.getTotalMemorySize(), int64_t{3} << 30);
  app.doSdkRealNameRegister(true);
  app.doSdkAntiAddictionQuery();
  app.restartApp();
  EXPECT_EQ(host.calls, (std::vector<std::string>{
                            "doSdkBeginInit",
                            "doSdkLogin true",
                            "doSdkRuquestPermission",
                            "doShowQuitTip",
                            "doSdkQuit true",
                            "doSdkPay 3 60 diamonds 6 10 1-2-3-puid",
                            "doSdkLoginRole Local server 1 10001 Commander 7 Iron 2 1700000000",
                            "doSdkCreateRole First",
                            "doSdkUserNameChange Second",
                            "doSdkUpgrade 8",
                            "doSdkLogOut",
                            "doSdkUserCenter",
                            "doPushEnable false",
                            "getTotalMemorySize",
                            "doSdkRealNameRegister true",
                            "doSdkAntiAddictionQuery",
                            "restartApp",
                        }));
  PlatformBridge::setInstance(nullptr);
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
  nativeLoginOK(nullptr);
  ASSERT_EQ(events.size(), 3u);
  EXPECT_EQ(events[0], "loginok " + id99);
  EXPECT_EQ(events[1], "loginok " + id99);
  EXPECT_EQ(events[2], "loginok ");
  EXPECT_EQ(log.count("nativeLoginOK: platform user id of 102 characters cut to 99"), 1u);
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
  const std::string command = std::string(GAME_HOST_PATH) + " --seconds 0.1 2>&1";
  FILE* pipe = ::popen(command.c_str(), "r");
  ASSERT_NE(pipe, nullptr);
  std::string out;
  char buf[256];
  while (std::fgets(buf, sizeof buf, pipe) != nullptr) out += buf;
  EXPECT_EQ(::pclose(pipe), 0) << out;
  EXPECT_NE(out.find("host: time is up after "), std::string::npos) << out;
}

}  // namespace
