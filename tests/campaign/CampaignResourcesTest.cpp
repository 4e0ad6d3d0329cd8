// The sample set's campaign resources, for every resolution class: the
// screens' sheets hold the pictures the screens ask for, the full-screen
// pictures have the class's design size, and the two layouts hold their
// widgets and fit the smallest design size.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "data/UIConfig.h"
#include "engine/scene/ImageHeader.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/ui/Helper.h"
#include "engine/ui/LayoutReader.h"
#include "engine/ui/Widget.h"
#include "support/EngineEnvironment.h"

namespace {

// Reads a whole file in binary mode, so the PNG header reaches the size check byte for byte. A
// file that can't be opened is not reported here: it comes back as an empty string, and the
// caller's check has to catch it.
std::string bytesOf(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream out;
  out << in.rdbuf();
  return out.str();
}

class CampaignResources : public ::testing::Test {
 protected:
  CampaignResources() : env(options()) {}
  testsupport::EngineEnvironment env;
  // Static because the constructor calls it to build env, before that member exists.
  static testsupport::EngineEnvironment::Options options() {
    testsupport::EngineEnvironment::Options o;
    o.resourceRoot = GAME_RESOURCE_DIR;
    return o;
  }
};

TEST_F(CampaignResources, SheetsAndPicturesOfEveryClass) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml(GAME_RESOURCE_DIR "/config/ui.xml"));
  // What the test demands of the sheets: a picture that a screen starts to use is covered only
  // once its name stands here.
  const struct {
    const char* screen;
    std::vector<const char*> frames;
  } screens[] = {
      {"BattleSelectLayer",
       {"zdlx_pve_tb.png", "zdlx_pvp_tb.png", "zdlx_jjc_tb.png", "zdlx_jtz_tb.png", "zdlx_boss_tb.png",
        "zdlx_gb_btn.png", "zdlx_wkf_tb.png"}},
      {"PVELevelSelectLayer",
       {"zdlx_pvp_hsqz.png", "zdlx_pve_xx.png", "zdlx_gb_btn.png", "zdlx_pve_right_tb.png",
        "zdlx_pve_sd_bgk.png", "zdlx_pve_cjjd_bgk.png", "zdlx_pve_cjjd_jdt.png", "zdlx_pve_cjjl_bgk.png",
        "zdlx_pve_jlylq_tb.png"}},
      {"WipeSettlementLayer", {"sd_js_bgk.png", "tytb_x_tb.png", "tytb_vip_lv_1.png", "tytb_vip_lv_10.png"}},
  };
  // Width and height by resolution class, read as designs[cls - 1]: class 1 is 1920 x 1080, class
  // 3 is 3840 x 2160.
  const int designs[][2] = {{1920, 1080}, {2880, 1620}, {3840, 2160}};
  auto* cache = engine::SpriteFrameCache::getInstance();
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(cls);
    for (const auto& s : screens) {
      SCOPED_TRACE(s.screen);
      const std::string plist = ui.getPlist(s.screen, cls);
      ASSERT_FALSE(plist.empty());
      cache->addSpriteFramesWithFile(plist);
      for (const char* frame : s.frames) EXPECT_NE(cache->getSpriteFrameByName(frame), nullptr) << frame;
      // The cache is shared and names repeat: zdlx_gb_btn.png is asked of two screens, and the
      // same names come back for the next class. A sheet left loaded would hide a picture missing
      // from a later one.
      cache->removeSpriteFramesFromFile(plist);
    }
    // Only filled by getUIInfo; the test asks whether the entry exists, not where it places the
    // item.
    engine::Vec2 anchor, offset;
    for (const char* item : {"star_bar_bg_sp", "star_max_lab", "res_icon_sp", "res_num_lab", "stars_num_lab",
                             "stars_sp", "name_bg", "gold", "steel", "diamond", "close_btn", "sweep_time"})
      EXPECT_TRUE(ui.getUIInfo("PVELevelSelectLayer", cls, item, anchor, offset)) << item;
    for (int i = 0; i < 5; ++i)
      EXPECT_TRUE(ui.getUIInfo("BattleSelectLayer", cls, "btn_" + std::to_string(i), anchor, offset)) << i;
    for (const std::string name : {"zdle_pve_bg", "zdlx_pve_gk_01", "zdlx_pve_gk_02"}) {
      const std::string path = std::string(GAME_RESOURCE_DIR "/") + name + "@" + std::to_string(cls) + ".png";
      engine::ImageSize size;
      std::string error;
      ASSERT_TRUE(engine::ImageHeader::readPngSize(bytesOf(path), &size, &error)) << path << " " << error;
      EXPECT_EQ(size.width, designs[cls - 1][0]) << path;
      EXPECT_EQ(size.height, designs[cls - 1][1]) << path;
    }
  }
}

TEST_F(CampaignResources, LayoutsHoldTheirWidgetsAndFitTheDesignSize) {
  const struct {
    const char* file;
    std::vector<const char*> widgets;
  } layouts[] = {
      {"ui/WipeOutLayer_1.ExportJson",
       {"title", "exp_label", "cost_lab", "button1", "button10", "button_attack", "close_btn", "star1",
        "star2", "star3"}},
      {"ui/wipeSettlementLayer_1.ExportJson",
       {"tip_label", "ListView_24", "ok_btn", "exp_label", "gold_label", "steel_label", "dzyj_label",
        "button_commit", "close_btn"}},
  };
  for (const auto& l : layouts) {
    SCOPED_TRACE(l.file);
    engine::ui::Widget* root = engine::ui::LayoutReader::widgetFromFile(l.file);
    // Ends the test here, since the lines below read through root.
    ASSERT_NE(root, nullptr);
    for (const char* w : l.widgets) EXPECT_NE(engine::ui::Helper::seekWidgetByName(root, w), nullptr) << w;
    // The limits are class 1's design size, the smallest of the three; a smaller pop-up passes
    // too.
    EXPECT_LE(root->getContentSize().width, 1920);
    EXPECT_LE(root->getContentSize().height, 1080);
  }
}

}  // namespace
