// The calls out of the platform bridge as the game makes them: a launch, the
// permission prompt, the login button and back key of the login screen, and
// the home base's login, renames, level-up and back key against a loopback
// server, each reaching the host with its arguments in the order made.
//
// The recharge list, the settings screen and the offered calls that nothing
// makes (doSdkPay, doSdkLogOut, doSdkUserCenter, doPushEnable,
// doSdkRealNameRegister, doSdkAntiAddictionQuery, restartApp) have no caller
// in the game yet; the default bridge's answer to them is tested in
// tests/session.

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "base/CBaseLayer.h"
#include "data/IPublicData.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "session/CArmorRealmScene.h"
#include "session/CGameApp.h"
#include "session/PermissionLayer.h"
#include "session/PlatformCallsIn.h"
#include "support/GameTestServer.h"
#include "support/HttpTestServer.h"
#include "support/SessionTestKit.h"

namespace startuptest {
namespace {

using testsupport::GameTestServer;

// Records every call out with its arguments.
class ArgumentsHost : public PlatformBridge {
 public:
  void doSdkBeginInit() override { add("doSdkBeginInit"); }
  void doSdkLogin(bool show) override { add("doSdkLogin " + b(show)); }
  void doSdkRuquestPermission() override { add("doSdkRuquestPermission"); }
  void doShowQuitTip() override { add("doShowQuitTip"); }
  void doSdkQuit(bool confirm) override { add("doSdkQuit " + b(confirm)); }
  void doSdkPay(int id, const std::string& name, int price, int kind,
                const std::string& order) override {
    add("doSdkPay " + std::to_string(id) + " " + name + " " + std::to_string(price) + " " +
        std::to_string(kind) + " " + order);
  }
  void doSdkLoginRole(const std::string& server, int sid, int uid, const std::string& nick,
                      int level, const std::string& legion, int vip, int reg) override {
    add("doSdkLoginRole " + server + " " + std::to_string(sid) + " " + std::to_string(uid) + " " +
        nick + " " + std::to_string(level) + " " + legion + " " + std::to_string(vip) + " " +
        std::to_string(reg));
  }
  void doSdkCreateRole(const std::string& n) override { add("doSdkCreateRole " + n); }
  void doSdkUserNameChange(const std::string& n) override { add("doSdkUserNameChange " + n); }
  void doSdkUpgrade(int level) override { add("doSdkUpgrade " + std::to_string(level)); }
  void doSdkLogOut() override { add("doSdkLogOut"); }
  void doSdkUserCenter() override { add("doSdkUserCenter"); }
  void doPushEnable(bool on) override { add("doPushEnable " + b(on)); }
  int64_t getTotalMemorySize() override {
    add("getTotalMemorySize");
    return int64_t{3} << 30;
  }
  void doSdkRealNameRegister(bool f) override { add("doSdkRealNameRegister " + b(f)); }
  void doSdkAntiAddictionQuery() override { add("doSdkAntiAddictionQuery"); }
  void restartApp() override { add("restartApp"); }

  std::vector<std::string> seen() {
    std::lock_guard<std::mutex> lock(mutex_);
    return calls_;
  }
  size_t count(const std::string& call) {
    size_t n = 0;
    for (const std::string& c : seen()) n += c == call ? 1 : 0;
    return n;
  }

 private:
  void add(const std::string& call) {
    std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(call);
  }
  static std::string b(bool v) { return v ? "true" : "false"; }
  std::mutex mutex_;
  std::vector<std::string> calls_;
};

class BridgeCallsTest : public StartupTest {
 protected:
  BridgeCallsTest() { PlatformBridge::setInstance(&calls); }
  ~BridgeCallsTest() override {
    // Settings of the test's folder, before the reset lets it go.
    engine::UserDefault::getInstance()->deleteValueForKey("showPermission");
    engine::UserDefault::getInstance()->deleteValueForKey("lastsid");
    testsupport::EngineEnvironment::resetEngine();
    PlatformBridge::setInstance(nullptr);
    IPublicData::dropSession(true);
  }

  testsupport::SessionTestKit kit;
  GameTestServer server;
  testsupport::HttpTestServer http;
  ArgumentsHost calls;
};

TEST_F(BridgeCallsTest, EveryCallTheGameMakesReachesTheHostWithItsArguments) {
  server.setResponder([](const GameTestServer::Frame& f, GameTestServer& s) {
    if (f.cmd == 10) {
      msg::login_reply reply;
      reply.mutable_reply()->set_err_no(0);
      reply.set_uid(42);
      reply.set_session("s-42");
      reply.set_nickname("player-9");  // a new account is named after its platform id
      reply.set_regtime(1700000000);
      s.push(10, reply.SerializePartialAsString(), "REP");
    } else if (f.cmd == 13) {
      msg::user_info_reply reply;
      reply.mutable_reply()->set_err_no(0);
      reply.mutable_resource()->set_lv(7);
      reply.set_vip_level(2);
      reply.mutable_legion()->set_id(9);
      reply.mutable_legion()->set_name("Iron");
      reply.mutable_legion()->set_logo(1);
      reply.mutable_legion()->set_rank(1);
      s.push(13, reply.SerializePartialAsString(), "REP");
    }
  });
  http.server().Get("/serverlist", [](const httplib::Request&, httplib::Response& res) {
    res.set_content(R"({"serverlist":[{"name":"North","ip":"127.0.0.1","sid":4,"port":1}]})",
                    "application/json");
  });
  http.start();
  writeLoginConfig(http.url("/serverlist"), http.url("/update/"));
  engine::UserDefault::getInstance()->setIntegerForKey("lastsid", 4);

  // Launch: the login configuration asks for the memory, the scene entering
  // the stage asks the host to initialise.
  CGameApp app;
  ASSERT_TRUE(app.launch());
  frames.step();
  engine::Scene* scene = app.getMainScene();
  ASSERT_NE(scene, nullptr);

  // First run: the permission prompt; accepting it asks for the permissions.
  nativeInitOK(0);
  frames.advance(0.1);
  auto* prompt = dynamic_cast<PermissionLayer*>(scene->getChildByTag(1026));
  ASSERT_NE(prompt, nullptr);
  prompt->selectEvent(engine::ui::Helper::seekWidgetByName(prompt, "acceptBtn"),
                      engine::ui::Widget::TouchEventType::ENDED);
  // The login button now starts the platform login.
  CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
  ASSERT_NE(loading, nullptr);
  touch.began(0, testsupport::TouchInjector::worldCenterOf(
                     loading->getChildByName("dl_jdt_bg")->getChildByName("btn_login")));
  // The back key twice within 200 ms.
  touch.keyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
  touch.keyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);
  nativeLoginOK("player-9");
  frames.advance(0.1);
  loading->removeFromParent();
  frames.step();

  // The home base: the role after the player information, the first real
  // name, a rename, a level-up and its back key.
  ASSERT_TRUE(ComService::ShareComService()->StartComm("127.0.0.1", server.port()));
  ASSERT_NE(CBaseLayer::create(), nullptr);
  ASSERT_TRUE(testsupport::pumpUntil([&] {
    for (const std::string& c : calls.seen())
      if (c.rfind("doSdkLoginRole", 0) == 0) return true;
    return false;
  }));
  for (const char* name : {"Commander", "Second"}) {
    msg::change_nickname_reply rename;
    rename.mutable_reply()->set_err_no(0);
    rename.set_type(0);
    rename.set_nickname(name);
    ASSERT_TRUE(server.push(15, rename.SerializeAsString(), "REP"));
    const std::string prefix = std::string(" ") + name;
    ASSERT_TRUE(testsupport::pumpUntil([&] {
      for (const std::string& c : calls.seen())
        if (c.size() > prefix.size() &&
            c.compare(c.size() - prefix.size(), prefix.size(), prefix) == 0)
          return true;
      return false;
    })) << name;
  }
  msg::resource_info higher;
  higher.set_lv(8);
  IPublicData::setResource(higher, true);
  touch.keyReleased(engine::EventKeyboard::KeyCode::KEY_BACK);

  EXPECT_EQ(calls.seen(), (std::vector<std::string>{
                              "getTotalMemorySize",
                              "doSdkBeginInit",
                              "doSdkRuquestPermission",
                              "doSdkLogin true",
                              "doShowQuitTip",
                              "doSdkQuit true",
                              "doSdkLoginRole North 4 42 player-9 7 Iron 2 1700000000",
                              "doSdkCreateRole Commander",
                              "doSdkUserNameChange Second",
                              "doSdkUpgrade 8",
                              "doSdkQuit true",
                          }));
}

}  // namespace
}  // namespace startuptest
