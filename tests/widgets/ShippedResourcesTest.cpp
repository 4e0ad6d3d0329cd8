// The sample layout and sheets of Resources/ are enough for the shared
// widgets: no permissive frames, the shipped text table, resolution class 1.

#include <gtest/gtest.h>

#include "data/CLoginConfig.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "session/CArmorRealmScene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/LogCapture.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"

namespace {

testsupport::EngineEnvironment::Options shipped() {
  testsupport::EngineEnvironment::Options o;
  o.resourceRoot = GAME_RESOURCE_DIR;
  return o;
}

class ShippedResourcesTest : public ::testing::Test {
 protected:
  ShippedResourcesTest() : env(shipped()) {}
  void SetUp() override {
    savedResolution = RESOLUTION;
    RESOLUTION = 1;
    // The packaged login configuration would fetch from the local devserver.
    engine::FileUtils::getInstance()->addSearchPath(GAME_FIXTURE_DIR "/offline", true);
    scene = CArmorRealmScene::create();
    engine::Director::getInstance()->runWithScene(scene);
    frames.step();
    CMsgTxt* texts = CMsgTxt::create();
    ASSERT_NE(texts, nullptr);
    scene->addChild(texts);
  }
  void TearDown() override {
    RESOLUTION = savedResolution;
    CPromptMsg::m_lLastTime = 0;
  }
  testsupport::EngineEnvironment env;
  testsupport::FrameStepper frames;
  CArmorRealmScene* scene = nullptr;
  int savedResolution = 0;
};

TEST_F(ShippedResourcesTest, TheMainSceneReachesNoLocalDevserver) {
  // Tests run beside other builds whose devserver may hold the fixed local
  // ports: the scene's login configuration offers the packaged fallback
  // server and names no address to fetch from.
  CLoginConfig* config = CLoginConfig::getLoginConfig();
  ASSERT_NE(config, nullptr);
  EXPECT_EQ(config->getUpdateUrl(), "");
  std::vector<CLoginConfig::SERVER_STRUCT> servers;
  int last = 0;
  config->getServerList(servers, last);
  ASSERT_EQ(servers.size(), 1u);
  EXPECT_EQ(servers[0].ip, "127.0.0.1");
  EXPECT_EQ(servers[0].port, 18600);
  EXPECT_EQ(servers[0].sid, -1);
}

TEST_F(ShippedResourcesTest, DialogPromptAndInputFindTheirPictures) {
  testsupport::LogCapture log;
  CTipsLayer* tips = CTipsLayer::create();
  ASSERT_NE(tips, nullptr);
  auto* ok =
      dynamic_cast<engine::ui::Button*>(engine::ui::Helper::seekWidgetByName(tips, "ok_btn"));
  ASSERT_NE(ok, nullptr);
  EXPECT_TRUE(ok->isNormalTextureLoaded());
  tips->setCallFunc([] {});
  EXPECT_TRUE(ok->isNormalTextureLoaded());
  EXPECT_NE(CPromptMsg::createMsg(330), nullptr);
  EXPECT_NE(CInputText::createWithPlaceHolder("name", "", 20, engine::Size(300, 40)), nullptr);
  EXPECT_EQ(log.count("cannot find"), 0u);
  EXPECT_EQ(log.count("missing"), 0u);
}

}  // namespace
