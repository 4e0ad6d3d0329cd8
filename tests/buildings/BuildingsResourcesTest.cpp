// The sample set's resources of the shield and card pop-ups, for every
// resolution class: the sheets hold the pictures the pop-ups ask for, the
// nine-slice insets and the texts are there.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/UIConfig.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "support/EngineEnvironment.h"

namespace {

class BuildingsResources : public ::testing::Test {
 protected:
  BuildingsResources() : env(options()) {}
  testsupport::EngineEnvironment env;
  static testsupport::EngineEnvironment::Options options() {
    testsupport::EngineEnvironment::Options o;
    o.resourceRoot = GAME_RESOURCE_DIR;
    return o;
  }
};

TEST_F(BuildingsResources, SheetsOfEveryClassHoldThePictures) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(cls);
    const std::string plist = ui.getPlist("ShiledBaseLayer", cls);
    ASSERT_FALSE(plist.empty());
    cache->addSpriteFramesWithFile(plist);
    for (const char* frame : {"tymb_xxmb1_bg.png", "tymb_bt_bgk.png", "tymb_zysl_bgk.png", "hd_tb_01.png",
                              "hd_tb_02.png", "hd_tb_03.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    cache->removeSpriteFramesFromFile(plist);
    for (const std::string sheet : {"ui/mbzs_vipitem@", "ui/shop@"}) {
      const std::string path = sheet + std::to_string(cls) + ".plist";
      cache->addSpriteFramesWithFile(path);
    }
    for (const char* frame : {"card_title.png", "card_bg.png", "card_1.png", "card_2.png", "jzsd_wp_bg.png",
                              "jzsd_wp_bg_tb.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    for (const std::string sheet : {"ui/mbzs_vipitem@", "ui/shop@"})
      cache->removeSpriteFramesFromFile(sheet + std::to_string(cls) + ".plist");
    EXPECT_TRUE(engine::FileUtils::getInstance()->isFileExist("ui/zyzh_bg@" + std::to_string(cls) + ".png"));
    engine::Rect insets;
    EXPECT_TRUE(ui.getResRect("Sprite9", cls, "tymb_xxmb1_bg", insets));

    // The building shop: its own sheet, the cards' backs and the kinds'
    // pictures of every kind of the sample table.
    const std::string shop = ui.getPlist("ShopUILayer", cls);
    ASSERT_FALSE(shop.empty());
    const std::vector<std::string> sheets = {shop, "ui/shop@" + std::to_string(cls) + ".plist",
                                             "ui/baseinfo@" + std::to_string(cls) + ".plist"};
    for (const std::string& sheet : sheets) cache->addSpriteFramesWithFile(sheet);
    for (const char* frame : {"jzsd_shop_bg.png", "jzsd_back_btn.png", "sz_btn_s.png", "sz_btn_n.png",
                              "jzsd_num_bg.png", "jzsd_ts_bgk.png", "jzsd_wp_lock.png", "jzsd_wp_bg.png",
                              "jzsd_wp_bg_tb.png"})
      EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
    CBuildingData table;
    ASSERT_TRUE(table.initWithXml(GAME_RESOURCE_DIR "/config/t_dict_buildings.xml"));
    for (int type = 1; type <= 3; ++type)
      for (const MapRow& row : table.getArrayByType(type)) {
        const std::string frame = "jzzs_tb_" + std::to_string(CBuildingData::getID(row)) + ".png";
        EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
      }
    for (const std::string& sheet : sheets) cache->removeSpriteFramesFromFile(sheet);
  }
}

TEST_F(BuildingsResources, TextsOfThePopUps) {
  CMsgTxt texts;
  ASSERT_TRUE(texts.initWithXml(GAME_RESOURCE_DIR "/config/msg_txt.xml"));
  for (int id : {184, 815, 816, 817, 818, 819, 890, 891, 892, 894, 243, 340, 341, 342, 350,
                 4, 5, 6, 8, 17, 52, 78, 98, 513, 847, 848})
    EXPECT_FALSE(texts.getTxt(id).empty()) << id;
}

}  // namespace
