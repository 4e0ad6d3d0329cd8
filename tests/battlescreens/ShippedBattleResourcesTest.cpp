// The sample resources carry what the attack screens read: the "battle"
// placements and picture sheets of every class, the mask, the texts, the
// animations and the first stage script.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CAnimationConfig.h"
#include "data/CMsgTxt.h"
#include "data/UIConfig.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"
#include "widgets/LuaFunc.h"

namespace {

class ShippedBattleResources : public ::testing::Test {
 protected:
  ShippedBattleResources() : env(options()) { scene = env.runScene(); }
  static testsupport::EngineEnvironment::Options options() {
    testsupport::EngineEnvironment::Options o;
    o.resourceRoot = GAME_RESOURCE_DIR;
    return o;
  }
  testsupport::EngineEnvironment env;
  engine::Scene* scene = nullptr;
};

TEST_F(ShippedBattleResources, PlacementsAndSheetsOfEveryClass) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml("config/ui.xml"));
  const std::vector<std::string> keys = {
      "zjm_yhxx_tb_1",  "zjm_yhxx_tb_2",   "zjm_hj_tb_1",    "zjm_gt_tb_1",     "battle_tip_65",
      "battle_tip_498", "zjm_xz_tb_win",   "zjm_xz_tb_lose", "zjm_jdt_bg_gold", "zjm_jdt_bg_steel",
      "zd_dw_fzk_left", "zd_ank_bgk_left", "btn_end",        "zd_dw_fzk_right", "zd_ank_bgk_right",
      "zd_fgk_tb",      "boss_view",       "btn_next",       "btn_hit",         "battle_tip_68",
      "battle_percent", "tytb_xx_bg"};
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(testing::Message() << "class " << cls);
    for (const std::string& key : keys) {
      engine::Vec2 anchor, offset;
      EXPECT_TRUE(ui.getUIInfo("battle", cls, key, anchor, offset)) << key;
    }
    engine::Rect insets;
    EXPECT_TRUE(ui.getResRect("Sprite9", cls, "zd_dw_fzk", insets));
    const std::string plist = ui.getPlist("battle", cls);
    ASSERT_EQ(plist, "ui/battle@" + std::to_string(cls) + ".plist");
    frames->addSpriteFramesWithFile(plist);
    for (const char* name :
         {"tymb_dwtb_xbgk_n.png", "tymb_dwtb_xbgk_s.png", "zd_jh_tb.png", "zjm_cd_s.png",
          "tytb_xx_bg.png", "tytb_xx.png", "zd_bfh.png", "tyan_js_4x_btn.png", "zd_dw_fzk.png"}) {
      EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
    }
    frames->removeSpriteFrames();
  }
  EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("base_mask.png"));
}

TEST_F(ShippedBattleResources, TextsAnimationsAndTheFirstStageScript) {
  // A text number given twice keeps only its first text: the shipped table
  // must load without one.
  testsupport::LogCapture loading;
  CMsgTxt* texts = CMsgTxt::create();
  EXPECT_EQ(loading.count("given twice"), 0u);
  ASSERT_NE(texts, nullptr);
  scene->addChild(texts);
  for (int id :
       {3, 10, 11, 16, 52, 62, 63, 64, 65, 68, 97, 99, 220, 221, 222, 223, 252, 498, 821}) {
    EXPECT_FALSE(CMsgTxt::getMsgTxt(id).empty()) << id;
  }
  CAnimationConfig* animations = CAnimationConfig::create();
  ASSERT_NE(animations, nullptr);
  scene->addChild(animations);
  for (int id : {76, 85, 89, 91}) EXPECT_NE(animations->getAnimationInfo(id), nullptr) << id;

  testsupport::LogCapture log;
  LuaFunc::initLua("script/battle_1.lua", true);
  LuaFunc::callLuaInitBattle();
  EXPECT_TRUE(log.contains("battle_1: stage 1 ready"));
  LuaFunc::initLua("", true);
}

}  // namespace
