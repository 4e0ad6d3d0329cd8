// The sample layout and sheets of Resources/ are enough for the shared
// widgets: no permissive frames, the shipped text table, resolution class 1.
// The battle tables name animations of the kind their callers build.

#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "data/CAnimationConfig.h"
#include "data/CLoginConfig.h"
#include "data/CMsgTxt.h"
#include "data/CUnitConfig.h"
#include "data/CWeaponConfig.h"
#include "data/Resolution.h"
#include "engine/base/Array.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/core/Director.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "session/CArmorRealmScene.h"
#include "support/EngineEnvironment.h"
#include "support/FrameStepper.h"
#include "support/LogCapture.h"
#include "widgets/CAnimation.h"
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

int intOf(engine::Dictionary* record, const char* key) {
  engine::String* value = record != nullptr ? record->valueForKey(key) : nullptr;
  return value != nullptr ? value->intValue() : 0;
}

// A weapon's fire (status 3) and impact (status 4), a bullet's own
// animation and the death effect of every kind are skeletal animations
// (CAnimation::createAnimation), except the still death picture 524, a
// frame one: each row they name builds from a data file that holds its
// armature.
TEST_F(ShippedResourcesTest, TheBattleTablesNameSkeletalAnimationsTheirDataFilesHold) {
  for (engine::Node* table : std::vector<engine::Node*>{
           CAnimationConfig::create(), CWeaponConfig::create(), CUnitConfig::create()}) {
    ASSERT_NE(table, nullptr);
    scene->addChild(table);
  }
  std::ifstream in(GAME_RESOURCE_DIR "/config/entity.xml");
  std::stringstream text;
  text << in.rdbuf();
  const std::string entities = text.str();
  std::set<int> kinds;
  const std::regex entity("<Entity id=\"(\\d+)\"");
  for (std::sregex_iterator it(entities.begin(), entities.end(), entity), end; it != end; ++it)
    kinds.insert(std::stoi((*it)[1].str()));
  ASSERT_GE(kinds.size(), 10u);

  // Animation id -> what names it.
  std::vector<std::pair<int, std::string>> skeletal;
  std::set<int> weapons;
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  for (int kind : kinds) {
    engine::Dictionary* info = units->getUnitInfo(kind);
    ASSERT_NE(info, nullptr) << kind;
    for (const char* key : {"weapon", "air_weapon"})
      if (intOf(info, key) > 0) weapons.insert(intOf(info, key));
    const int death = intOf(units->GetUnitEffect(kind, 6), "id");
    if (death > 0 && death != 524)
      skeletal.emplace_back(death, "the death of " + std::to_string(kind));
  }
  ASSERT_FALSE(weapons.empty());
  CWeaponConfig* table = CWeaponConfig::getWeaponConfig();
  for (int weapon : weapons) {
    for (int status : {3, 4}) {
      const int id = intOf(table->getWeaponStatus(weapon, status), "animation");
      if (id >= 1)
        skeletal.emplace_back(
            id, "status " + std::to_string(status) + " of weapon " + std::to_string(weapon));
    }
    if (engine::Array* bullets = table->getWeaponBullet(weapon))
      for (engine::Ref* bullet : *bullets) {
        const int id = intOf(dynamic_cast<engine::Dictionary*>(bullet), "animation");
        if (id >= 1) skeletal.emplace_back(id, "a bullet of weapon " + std::to_string(weapon));
      }
  }
  // The settlement's light.
  skeletal.emplace_back(61, "the settlement's light");

  for (const auto& [id, user] : skeletal) {
    testsupport::LogCapture log;
    EXPECT_NE(CAnimation::createAnimation(id, engine::Vec2::ZERO), nullptr) << id << ", " << user;
    EXPECT_EQ(log.lines(), std::vector<std::string>{}) << id << ", " << user;
  }
}

}  // namespace
