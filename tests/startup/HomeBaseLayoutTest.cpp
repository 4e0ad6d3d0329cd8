// The home base HUD of the sample resource set at the design size that the
// sample login configuration gives each resolution class: every picture it
// names is in its sheets, and shown whole it stays on the screen.

#include <gtest/gtest.h>
#include <tinyxml2.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "StartupFixture.h"
#include "base/AttackTipLayer.h"
#include "base/CBaseLayer.h"
#include "data/CBuildingData.h"
#include "data/CUnitConfig.h"
#include "data/CMsgTxt.h"
#include "data/CResList.h"
#include "data/ConfigTableSet.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Layout.h"
#include "support/NodeTree.h"
#include "widgets/ShareFunction.h"

namespace startuptest {
namespace {

// The design size of `resolution` in the shipped login configuration; 0 by
// 0 when the file or the class is missing.
engine::Size ShippedDesignSize(int resolution) {
  std::ifstream in(GAME_RESOURCE_DIR "/config/login.xml");
  std::stringstream text;
  text << in.rdbuf();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.str().c_str()) != tinyxml2::XML_SUCCESS || doc.RootElement() == nullptr)
    return engine::Size();
  for (const tinyxml2::XMLElement* r = doc.RootElement()->FirstChildElement("Resolution"); r;
       r = r->NextSiblingElement("Resolution")) {
    if (r->IntAttribute("type") == resolution && r->Attribute("size") != nullptr)
      return ShareFunction::strToSize(r->Attribute("size"));
  }
  return engine::Size();
}

class HomeBaseLayoutTest : public StartupTest, public ::testing::WithParamInterface<int> {
 protected:
  void SetUp() override {
    saved = {RESOLUTION, DEFAULT_RESOLUTION, FSCALE, FSCALEFULL, FSCALE_UNIT};
    // What the login configuration and the loading screen do for the class.
    RESOLUTION = GetParam();
    DEFAULT_RESOLUTION = ShippedDesignSize(RESOLUTION);
    ASSERT_GT(DEFAULT_RESOLUTION.height, 0) << "class " << RESOLUTION << " in login.xml";
    engine::GLView* view = engine::Director::getInstance()->getOpenGLView();
    view->setFrameSize(DEFAULT_RESOLUTION.width, DEFAULT_RESOLUTION.height);
    view->setDesignResolutionSize(DEFAULT_RESOLUTION.width, DEFAULT_RESOLUTION.height,
                                  engine::ResolutionPolicy::FIXED_HEIGHT);
    scene = env.runScene();
    if (CMsgTxt* texts = CMsgTxt::create()) scene->addChild(texts);
    ASSERT_TRUE(ConfigTableSet::createAll(scene));
    ASSERT_TRUE(ui.init());
    for (const std::string& sheet : CResList::getResList())
      engine::SpriteFrameCache::getInstance()->addSpriteFramesWithFile(
          sheet + std::to_string(RESOLUTION) + ".plist");
  }
  void TearDown() override {
    RESOLUTION = saved.resolution;
    DEFAULT_RESOLUTION = saved.design;
    FSCALE = saved.scale;
    FSCALEFULL = saved.full;
    FSCALE_UNIT = saved.unit;
  }

  struct Saved {
    int resolution;
    engine::Size design;
    float scale, full, unit;
  } saved{};
  engine::Scene* scene = nullptr;
  UIConfig ui;
};

TEST_P(HomeBaseLayoutTest, TheWholeHudIsInItsSheetsAndOnTheScreen) {
  // Numbers as wide as a player's after a while.
  IPublicData::m_sNickName = "Commander";
  IPublicData::m_nLv = 30;
  IPublicData::m_nExp = 12345;
  IPublicData::m_nStamina = 100;
  IPublicData::m_nGold = 123456;
  IPublicData::m_nGoldStore = 200000;
  IPublicData::m_nSteel = 98765;
  IPublicData::m_nSteelStore = 200000;
  IPublicData::m_nDiamond = 4321;
  IPublicData::m_nVipLv = 3;
  CBaseLayer* base = CBaseLayer::create();
  ASSERT_NE(base, nullptr);
  base->initUserInfo();
  base->showUI(0, true);
  frames.step();

  EXPECT_EQ(log.count("no sprite frame named"), 0u);
  EXPECT_EQ(log.count("could not be made"), 0u);
  ASSERT_NE(base->getUILayout(), nullptr);
  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  ASSERT_EQ(visible.height, DEFAULT_RESOLUTION.height);
  const std::vector<std::string> offScreen = testsupport::offScreen(
      base->getUILayout(), engine::Rect(0, 0, visible.width, visible.height));
  EXPECT_TRUE(offScreen.empty()) << ::testing::PrintToString(offScreen);
  IPublicData::m_nVipLv = 0;
}

TEST_P(HomeBaseLayoutTest, TheBuildingMenuTheAttackTipAndTheFortressFindTheirPictures) {
  // Every button the building menu can show is in the sheets the base
  // preloads.
  const char* const menuPictures[] = {
      "gncd_jzxx_btn.png", "gncd_ljwc_btn.png", "gncd_acc_btn.png",   "gncd_qx_btn.png",
      "gncd_jzsj_btn.png", "gncd_cjhj_btn.png", "gncd_cjgt_btn.png",  "building_collect_atomic.png",
      "gncd_dwsc_btn.png", "building_skill.png", "gncd_dwsj_btn.png", "gncd_qqzy_btn.png",
      "gncd_jt_btn.png",   "gncd_boss_sj_btn.png", "building_skilllvup.png", "gncd_mjss_btn.png",
      "gncd_mjpy_btn.png", "gncd_cqkx_btn.png", "gncd_cqxz_btn.png"};
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (const char* picture : menuPictures)
    EXPECT_NE(frames->getSpriteFrameByName(picture), nullptr) << picture;

  // The under-attack tip loads its own sheet: its box and both pictures.
  for (int kind : {0, 1}) {
    AttackTipLayer* tip = AttackTipLayer::create();
    ASSERT_NE(tip, nullptr);
    tip->setCD(5, kind);
    EXPECT_EQ(tip->getPicture(), kind == 0 ? "zcts.png" : "gdts.png");
    EXPECT_NE(testsupport::findByName(tip, tip->getPicture()), nullptr);
    tip->removeFromParent();
  }
  EXPECT_EQ(log.count("no sprite frame named"), 0u);

  // The legion fortress: its table row, its entity and its pictures.
  CBuildingData* buildings = CBuildingData::getBuildingData();
  ASSERT_NE(buildings, nullptr);
  EXPECT_EQ(buildings->getNameById(10013), "Legion Fortress");
  CUnitConfig* units = CUnitConfig::getUnitConfig();
  ASSERT_NE(units, nullptr);
  EXPECT_EQ(units->GetUnitType(10013), 0);
  std::string sheet;
  ASSERT_TRUE(units->GetUnitFrame(10013, sheet));
  frames->addSpriteFramesWithFile(sheet);
  EXPECT_NE(frames->getSpriteFrameByName("jz_10013_1.png"), nullptr);
  EXPECT_NE(frames->getSpriteFrameByName("jz_10013_ruin_1.png"), nullptr);
}

// The classes of the sample login configuration.
INSTANTIATE_TEST_SUITE_P(SampleClasses, HomeBaseLayoutTest, ::testing::Values(1, 2, 3),
                         [](const ::testing::TestParamInfo<int>& info) {
                           return "Class" + std::to_string(info.param);
                         });

}  // namespace
}  // namespace startuptest
