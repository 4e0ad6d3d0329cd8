#pragma once
// Shared set-up of the start-up tests: a fresh engine on the sample resource
// set, a recording platform host, a login configuration of the test's own in
// a temporary folder that takes precedence over the packaged one, and the
// player model's identity cleared before and after.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "session/CGameApp.h"
#include "session/CLoadingLayer.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"
#include "session/PlatformCallsIn.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/HttpTestServer.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "support/TouchInjector.h"

namespace startuptest {

// Records every call out, in order, as its name ("doSdkLogin(true)").
class RecordingHost : public PlatformBridge {
 public:
  void doSdkBeginInit() override { calls.push_back("doSdkBeginInit"); }
  void doSdkLogin(bool show) override {
    calls.push_back(show ? "doSdkLogin(true)" : "doSdkLogin(false)");
  }
  void doSdkRuquestPermission() override { calls.push_back("doSdkRuquestPermission"); }
  void doShowQuitTip() override { calls.push_back("doShowQuitTip"); }
  void doSdkQuit(bool) override { calls.push_back("doSdkQuit"); }
  void doSdkLoginRole(const std::string&, int, int uid, const std::string&, int, const std::string&,
                      int, int) override {
    calls.push_back("doSdkLoginRole(" + std::to_string(uid) + ")");
  }
  int64_t getTotalMemorySize() override { return 4LL * 1024 * 1024 * 1024; }

  size_t count(const std::string& call) const {
    size_t n = 0;
    for (const std::string& c : calls) n += c == call ? 1 : 0;
    return n;
  }
  std::vector<std::string> calls;
};

inline testsupport::EngineEnvironment::Options SampleResources() {
  testsupport::EngineEnvironment::Options options;
  options.resourceRoot = GAME_RESOURCE_DIR;
  return options;
}

inline void ClearPlayer() {
  IPublicData::setSessionIdentity(0, std::string());
  IPublicData::m_sPUid.clear();
  IPublicData::m_sWXID.clear();
  IPublicData::m_nLv = 0;
  IPublicData::m_nRank = 0;
  IPublicData::m_nOfflineTime = 0;
  IPublicData::m_ArenaReportOfflineTime = 0;
  CLoadingLayer::m_bSdkLogin = false;
  CLoadingLayer::m_bFileCheck = false;
  CLoadingLayer::m_eFileCheck = CLoadingLayer::FileCheck::UNKNOWN;
}

class StartupTest : public ::testing::Test {
 protected:
  StartupTest() : env(SampleResources()) {
    ClearPlayer();
    PlatformBridge::setInstance(&host);
    // The test's own configuration files come first.
    engine::FileUtils::getInstance()->addSearchPath(overrides.path(), true);
    writeLoginConfig("http://127.0.0.1:1/serverlist", "http://127.0.0.1:1/update/");
  }
  ~StartupTest() override {
    testsupport::EngineEnvironment::resetEngine();
    ComService::StopComm();
    PlatformBridge::setInstance(nullptr);
    ClearPlayer();
  }

  // config/login.xml with one local server, the given server-list and update
  // addresses and data version `ver`; class 2 at the sample set's design
  // size, so the sample placements fit as they do in the demo.
  void writeLoginConfig(const std::string& listUrl, const std::string& updateUrl, int ver = 1) {
    overrides.write("config/login.xml",
                    "<LoginConfig>"
                    "<Server domain=\"127.0.0.1\" port=\"1\" name=\"Local\" url=\"" +
                        listUrl +
                        "\"/>"
                        "<Resolution type=\"2\" size=\"2880,1620\" init=\"1.0\" max=\"2.0\"/>"
                        "<Platform pid=\"1\" channel=\"1\" sid=\"1\" ver=\"" +
                        std::to_string(ver) + "\" update=\"" + updateUrl +
                        "\"/>"
                        "</LoginConfig>");
  }

  // Serves `serverList` (the list's JSON) from `http`, points the login
  // configuration at it and launches a new application into `app`, up to
  // its first frame.
  void launchWithServers(testsupport::HttpTestServer& http, std::unique_ptr<CGameApp>& app,
                         const std::string& serverList) {
    http.server().Get("/serverlist", [serverList](const httplib::Request&, httplib::Response& res) {
      res.set_content(serverList, "application/json");
    });
    http.start();
    writeLoginConfig(http.url("/serverlist"), http.url("/update/"));
    app = std::make_unique<CGameApp>();
    ASSERT_TRUE(app->launch());
    frames.step();
  }

  // On a launched application: lets the platform initialise and log in as
  // `puid`, and confirms the server the login screen chose: the first
  // loading begins. The login screen it confirmed on; null (and a test
  // failure) when there was none.
  CLoadingLayer* confirmServer(const std::string& puid = "player-1") {
    nativeInitOK(0);
    frames.advance(0.1);
    nativeLoginOK(puid.c_str());
    frames.advance(0.1);
    CLoadingLayer* loading = CLoadingLayer::getLoadingLayer();
    if (loading == nullptr || loading->getChildByName("ok_btn") == nullptr) {
      ADD_FAILURE() << "no login screen with a confirm button";
      return nullptr;
    }
    touch.tapNode(loading->getChildByName("ok_btn"));
    EXPECT_TRUE(CLoadingLayer::m_bSdkLogin);
    return loading;
  }

  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  testsupport::TouchInjector touch;
  testsupport::LogCapture log;
  testsupport::TempDir overrides{"startup-res"};
  RecordingHost host;
};

}  // namespace startuptest
