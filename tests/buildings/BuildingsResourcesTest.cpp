// The sample set's resources of the shield and card pop-ups, for every
// resolution class: the sheets hold the pictures the pop-ups ask for, the
// nine-slice insets and the texts are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/UIConfig.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"

namespace {

using engine::Vec2;

// Each test gets a new fixture, and with it a new engine environment rooted at the game's resource
// directory, so the paths below resolve against the real sample set and not against made-up files.
class BuildingsResources : public ::testing::Test {
 protected:
  // env takes its options at construction, so options() is static and can run before the fixture
  // object is complete.
  BuildingsResources() : env(options()) {}
  testsupport::EngineEnvironment env;
  static testsupport::EngineEnvironment::Options options() {
    testsupport::EngineEnvironment::Options o;
    o.resourceRoot = GAME_RESOURCE_DIR;
    return o;
  }
};

// Runs the same checks for classes 1 to 3. SCOPED_TRACE adds the class number to a failure, since
// the frame names alone do not tell which sheet lacked the picture.
TEST_F(BuildingsResources, SheetsOfEveryClassHoldThePictures) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(cls);
    const std::string plist = ui.getPlist("ShiledBaseLayer", cls);
    // Fatal on purpose: without a sheet path the lookups below would fail one by one and hide the
    // real cause.
    ASSERT_FALSE(plist.empty());
    cache->addSpriteFramesWithFile(plist);
    for (const char* frame : {"tymb_xxmb1_bg.png", "tymb_bt_bgk.png", "tymb_zysl_bgk.png", "hd_tb_01.png",
                              "hd_tb_02.png", "hd_tb_03.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    // The frame cache is a singleton. Frames left from this sheet or class could satisfy a later
    // lookup by the same name and hide a gap, so each sheet is dropped before the next check.
    cache->removeSpriteFramesFromFile(plist);
    // The loop variable is a std::string, not auto, so that the class number can be appended with
    // +.
    for (const std::string sheet : {"ui/mbzs_vipitem@", "ui/shop@"}) {
      const std::string path = sheet + std::to_string(cls) + ".plist";
      cache->addSpriteFramesWithFile(path);
    }
    // Both sheets are loaded at this point, so a frame passes if either of them holds it.
    for (const char* frame : {"card_title.png", "card_bg.png", "card_1.png", "card_2.png", "jzsd_wp_bg.png",
                              "jzsd_wp_bg_tb.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    for (const std::string sheet : {"ui/mbzs_vipitem@", "ui/shop@"})
      cache->removeSpriteFramesFromFile(sheet + std::to_string(cls) + ".plist");
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("ui/zyzh_bg@" + std::to_string(cls) + ".png"));
    engine::Rect insets;
    // The class's entry has to exist; the inset values themselves are not compared.
    EXPECT_TRUE(ui.getResRect("Sprite9", cls, "tymb_xxmb1_bg", insets));
  }
}

TEST_F(BuildingsResources, TextsOfThePopUps) {
  CMsgTxt texts;
  ASSERT_TRUE(texts.initWithXml(GAME_RESOURCE_DIR "/config/msg_txt.xml"));
  // The id is printed on failure because an empty text gives no hint of which entry is absent.
  for (int id : {184, 815, 816, 817, 818, 819, 890, 891, 892, 894, 243, 340, 341, 342, 350})
    EXPECT_FALSE(texts.getTxt(id).empty()) << id;
}

// The troop panels' pictures in the panel sheet of every class, their texts,
// and the troop and building rows they show.
TEST_F(BuildingsResources, TheTroopPanelsPicturesTextsAndRows) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(cls);
    const std::string plist = ui.getPlist("BaseInfoLayer", cls);
    ASSERT_FALSE(plist.empty());
    // Unlike the shield pop-up, all the panel pictures have to come from this single sheet, the
    // troop and building icons included.
    cache->addSpriteFramesWithFile(plist);
    for (const char* frame : {"tymb_sx_bgk.png", "tymb_djym_wz.png", "tymb_ts_bgk.png", "mbzs_dw_bg.png",
                              "tymb_zysl_bgk.png", "tytb_js_xtb.png", "dwzs_tb_20002.png",
                              "dwzs_tb_20010.png", "jzzs_tb_10008.png", "jzzs_tb_10012.png",
                              "shop_10008.png", "shop_10012.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    cache->removeSpriteFramesFromFile(plist);
    // Output arguments that getUIInfo needs; the test looks at its return value alone.
    Vec2 anchor, offset;
    for (const char* item : {"boss_name", "soldier_lvup_btn", "tips_msg", "build_bg"})
      EXPECT_TRUE(ui.getUIInfo("BaseInfoLayer", cls, item, anchor, offset)) << item;
  }
  CMsgTxt texts;
  ASSERT_TRUE(texts.initWithXml(GAME_RESOURCE_DIR "/config/msg_txt.xml"));
  for (int id = 750; id <= 759; ++id) EXPECT_FALSE(texts.getTxt(id).empty()) << id;
  for (int id : {3, 20, 79, 100, 252, 550, 553, 559, 571, 700}) EXPECT_FALSE(texts.getTxt(id).empty()) << id;

  // The two tables below are added to the running scene, as nodes of it.
  engine::Scene* scene = env.runScene();
  CCorpsData* troops = CCorpsData::create();
  ASSERT_NE(troops, nullptr);
  scene->addChild(troops);
  const auto kinds = troops->getArray();
  // The array is ordered by kind id, so ten entries with 20010 as the last key pin the size and
  // the upper end of the list.
  ASSERT_EQ(kinds.size(), 10u) << "20001 to 20010";
  EXPECT_EQ(kinds.rbegin()->first, 20010);
  bool locked = false;
  for (const auto& [id, rows] : kinds) {
    if (id != 20005) EXPECT_GE(troops->getMaxLevel(id), 3) << id;  // the recruit has one level
    // Accumulates over all kinds: one kind whose first level needs more than level 1 is enough.
    locked = locked || CCorpsData::getUnlockLv(troops->getInfo(id, 1)) > 1;
  }
  EXPECT_TRUE(locked) << "a kind the first barracks level does not train";
  // 60001 can be looked up directly although the ten kinds of getArray() end at 20010.
  EXPECT_NE(troops->findInfo(60001, 1), nullptr) << "the first kind the lists stop at";
  CBuildingData* buildings = CBuildingData::create();
  ASSERT_NE(buildings, nullptr);
  scene->addChild(buildings);
  for (int kind : {10008, 10012})
    for (int lv = 1; lv <= 3; ++lv) EXPECT_FALSE(buildings->getInfo(kind, lv).empty()) << kind << " " << lv;
  // Kind 10008 has to bring troop room from its first level; 10012 is checked for its rows alone.
  EXPECT_GT(CBuildingData::getMaxTroops(buildings->getInfo(10008, 1)), 0);
}

}  // namespace
