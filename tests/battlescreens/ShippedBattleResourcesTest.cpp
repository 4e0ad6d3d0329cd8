// The sample resources carry what the attack screens read: the "battle"
// placements and picture sheets of every class, the mask, the texts, the
// animations and the first stage script.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "battlescreens/CArenaPreLayer.h"
#include "battlesim/TileGrid.h"
#include "boss/BossDamageReward.h"
#include "data/CAnimationConfig.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/CSoundConfig.h"
#include "data/CUnitConfig.h"
#include "data/UIConfig.h"
#include "engine/base/Dictionary.h"
#include "engine/base/String.h"
#include "engine/scene/Scene.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXParser.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"
#include "support/TmxFile.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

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
      "battle_percent", "tytb_xx_bg",     "battle_tip_88",  "zjm_hj_tb_2",     "zjm_gt_tb_2"};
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
    // The map's own sheet, loaded by the home base and kept for the battles:
    // the turrets' range circles and the skills' range are built from it.
    frames->addSpriteFramesWithFile("ui/chassis@" + std::to_string(cls) + ".plist");
    for (const char* name : {"enable.png", "range_fire.png", "range_silent.png", "range_skill.png"})
      EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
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
       {3, 10, 11, 16, 52, 62, 63, 64, 65, 68, 88, 92, 97, 99, 220, 221, 222, 223, 252, 498, 821}) {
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

// The settlement's sheets, its light, sounds and texts, and placements that
// fit the class's design area: the leaving texts in the middle of it.
TEST_F(ShippedBattleResources, TheSettlementOfEveryClass) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml("config/ui.xml"));
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  const float designWidth[] = {0, 1920, 2880, 3840};
  for (int cls = 1; cls <= 3; ++cls) {
    SCOPED_TRACE(testing::Message() << "class " << cls);
    for (const char* key : {"zdjs_back_btn", "zdjs_back_btn1", "zdjs_tip", "zdjs_sl_wz"}) {
      engine::Vec2 anchor, offset;
      ASSERT_TRUE(ui.getUIInfo("battle_settlement", cls, key, anchor, offset)) << key;
      EXPECT_FLOAT_EQ(offset.x, designWidth[cls] / 2) << key;
    }
    const std::string plist = ui.getPlist("battle_settlement", cls);
    ASSERT_EQ(plist, "ui/battle_settlement@" + std::to_string(cls) + ".plist");
    frames->addSpriteFramesWithFile(plist);
    for (const char* name :
         {"zdjs_dxx.png", "zdjs_xxx.png", "zdjs_fgx.png", "zdjs_sl_wz.png", "zdjs_sl_xx_bg.png",
          "zdjs_sl_zlb.png", "zdjs_sl_ylb.png", "zdjs_sl_zqz.png", "zdjs_sl_yqz.png",
          "zdjs_sl_dqz.png", "zdjs_sb_xx_bg.png", "zdjs_sb_wz.png", "zdjs_sb_zlbqz.png",
          "zdjs_sb_ylbqz.png", "zdjs_sb_dqz.png", "backbg.png"}) {
      EXPECT_NE(frames->getSpriteFrameByName(name), nullptr) << name;
    }
    ASSERT_EQ(ui.getPlist("vip", cls), "ui/vip@" + std::to_string(cls) + ".plist");
    frames->addSpriteFramesWithFile(ui.getPlist("vip", cls));
    EXPECT_NE(frames->getSpriteFrameByName("vip_bt_tb.png"), nullptr);
    frames->addSpriteFramesWithFile("effect/settle_light@" + std::to_string(cls) + ".plist");
    EXPECT_NE(frames->getSpriteFrameByName("tx_zdjs_gx_01.png"), nullptr);
    frames->removeSpriteFrames();
  }
  CAnimationConfig* animations = CAnimationConfig::create();
  ASSERT_NE(animations, nullptr);
  scene->addChild(animations);
  EXPECT_NE(animations->getAnimationInfo(61), nullptr);
  CSoundConfig* sounds = CSoundConfig::create();
  ASSERT_NE(sounds, nullptr);
  scene->addChild(sounds);
  for (int id : {105, 106, 110}) EXPECT_FALSE(sounds->getSoundPath(id).empty()) << id;
  CMsgTxt* texts = CMsgTxt::create();
  ASSERT_NE(texts, nullptr);
  scene->addChild(texts);
  for (int id : {80, 81, 82, 83, 84, 85, 86, 87, 581, 813})
    EXPECT_FALSE(CMsgTxt::getMsgTxt(id).empty()) << id;
}

// What the world-boss battle reads of them: its placements, texts, the
// chest animation, the chest's thresholds and the two kinds of world boss.
TEST_F(ShippedBattleResources, TheWorldBossBattlePlacementsTextsChestAndBosses) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml("config/ui.xml"));
  for (int cls = 1; cls <= 3; ++cls) {
    for (const char* key : {"bossz_dqsh_bgk", "player_name", "cur_damage_text", "cur_damage",
                            "bossz_jdt_bg", "bossz_bx_btn", "yyhd_jl_bgk", "next_damage_text",
                            "next_damage", "mappos", "buffitem", "buffani", "buffpos"}) {
      engine::Vec2 anchor, offset;
      EXPECT_TRUE(ui.getUIInfo("bossbattle", cls, key, anchor, offset)) << key << " " << cls;
    }
  }
  CMsgTxt* texts = CMsgTxt::create();
  ASSERT_NE(texts, nullptr);
  scene->addChild(texts);
  for (int id : {0, 10, 11, 52, 62, 63, 93, 94, 95, 96, 97, 221, 222, 223, 252, 821}) {
    EXPECT_FALSE(CMsgTxt::getMsgTxt(id).empty()) << id;
  }
  std::string tip;
  EXPECT_TRUE(ShareFunction::formatInts(CMsgTxt::getMsgTxt(95), {1}, tip));
  EXPECT_TRUE(ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(97), {5, 2, 2}, "", tip, 200));
  CAnimationConfig* animations = CAnimationConfig::create();
  ASSERT_NE(animations, nullptr);
  scene->addChild(animations);
  for (int id : {76, 87}) EXPECT_NE(animations->getAnimationInfo(id), nullptr) << id;
  BossDamageReward* rewards = BossDamageReward::create();
  ASSERT_NE(rewards, nullptr);
  scene->addChild(rewards);
  const auto& rows = rewards->getDataByType(BossDamageReward::REWARD_DAMAGE);
  ASSERT_FALSE(rows.empty());
  for (engine::Dictionary* row : rows) {
    engine::String* stage = row->valueForKey("Fstage");
    ASSERT_NE(stage, nullptr);
    EXPECT_GT(stage->intValue(), 0);
  }
  CUnitConfig* units = CUnitConfig::create();
  ASSERT_NE(units, nullptr);
  scene->addChild(units);
  EXPECT_EQ(units->GetUnitType(1000001), 105);
  EXPECT_EQ(units->GetUnitType(1000002), 108);
}

std::unique_ptr<TileGrid> shippedGrid(const std::string& file) {
  const std::string path = std::string(GAME_RESOURCE_DIR) + "/" + file;
  std::unique_ptr<engine::TMXMapInfo> info = testsupport::parseTmxFile(path);
  return info ? TileGrid::createFromMapInfo(*info, true) : nullptr;
}

// The map's look-up clamps a point off the map to an edge tile: a point is on
// the map when it lies inside the tile found for it.
bool pointOnMap(const TileGrid& grid, const engine::Vec2& point) {
  const engine::Vec2 centre = grid.convertTileToMapCoord(grid.convertMapToTileCoord(point));
  return std::fabs(point.x - centre.x) / (grid.getTileWidth() / 2) +
             std::fabs(point.y - centre.y) / (grid.getTileHeight() / 2) <=
         1.001f;
}


// The arena screens stand units and buildings on tiles of "arena@%d.tmx":
// the deployment tiles, the decorative base of "jjcbattlepre" (with each
// building's footprint inside the building area) and the armies of
// "jjcbattle" in formation (columns of 13 ground, 11 air and 9 bosses
// around the row's tile, each next column one tile width further back),
// here for 40 ground units, 20 air units and 9 bosses a side.
TEST_F(ShippedBattleResources, EveryArenaTileLiesOnTheArenaMap) {
  UIConfig ui;
  ASSERT_TRUE(ui.initWithXml("config/ui.xml"));
  CUnitConfig* units = CUnitConfig::create();
  ASSERT_NE(units, nullptr);
  scene->addChild(units);
  for (const char* file : {"arena@1.tmx", "arena@2.tmx"}) {
    SCOPED_TRACE(file);
    std::unique_ptr<TileGrid> grid = shippedGrid(file);
    ASSERT_NE(grid, nullptr);
    for (const engine::Vec2& tile : CArenaPreLayer::kAirTiles)
      EXPECT_TRUE(grid->isLicitTile(tile)) << tile.x << "," << tile.y;
    for (const engine::Vec2& tile : CArenaPreLayer::kOtherTiles)
      EXPECT_TRUE(grid->isLicitTile(tile)) << tile.x << "," << tile.y;
    for (int cls = 1; cls <= 3; ++cls) {
      SCOPED_TRACE(testing::Message() << "class " << cls);
      for (const char* key : {"10009_1", "10009_2", "10009_3", "30002_1", "30002_2", "30004_1",
                              "30004_2", "30003_1", "30003_2", "10000_1", "10015_1"}) {
        engine::Vec2 anchor, tile;
        ASSERT_TRUE(ui.getUIInfo("jjcbattlepre", cls, key, anchor, tile)) << key;
        // A kind without a footprint stands on its own tile only.
        std::vector<engine::Vec2> footprint;
        if (!units->GetUnitTile(std::stoi(key), footprint)) footprint.emplace_back(0, 0);
        for (const engine::Vec2& offset : footprint) {
          EXPECT_TRUE(grid->isBuildingArea(tile + offset)) << key << " " << offset.x << ","
                                                           << offset.y;
        }
      }
      struct Group {
        const char* row;
        int perColumn;
        int count;
        float back;  // x step of each next column
      };
      const Group groups[] = {{"left_birth1", 13, 40, -1},  {"left_birth2", 11, 20, -1},
                              {"left_birth3", 9, 9, -1},    {"right_birth1", 13, 40, 1},
                              {"right_birth2", 11, 20, 1},  {"right_birth3", 9, 9, 1}};
      for (const Group& g : groups) {
        engine::Vec2 anchor, tile;
        ASSERT_TRUE(ui.getUIInfo("jjcbattle", cls, g.row, anchor, tile)) << g.row;
        ASSERT_TRUE(grid->isLicitTile(tile)) << g.row;
        const engine::Vec2 start = grid->convertTileToMapCoord(tile);
        for (int i = 0; i < g.count; ++i) {
          const int k = i % g.perColumn + 1;
          const float up = static_cast<float>(k / 2) * grid->getTileHeight();
          const engine::Vec2 at(
              start.x + g.back * static_cast<float>(i / g.perColumn) * grid->getTileWidth(),
              k % 2 == 1 ? start.y + up : start.y - up);
          EXPECT_TRUE(pointOnMap(*grid, at)) << g.row << " unit " << i;
        }
      }
    }
  }
}

// The arena battle splits each army by the troop table's "Ftype" (0 ground,
// anything else air): every kind and level must say what its unit is.
TEST_F(ShippedBattleResources, TheTroopTableTellsAirKindsFromGroundKinds) {
  CUnitConfig* units = CUnitConfig::create();
  ASSERT_NE(units, nullptr);
  scene->addChild(units);
  CCorpsData* troops = CCorpsData::create();
  ASSERT_NE(troops, nullptr);
  scene->addChild(troops);
  size_t rows = 0;
  bool air = false, ground = false;
  for (const auto& [id, levels] : troops->getArray()) {
    const int unitType = units->GetUnitType(id);
    ASSERT_GT(unitType, 0) << id;
    for (const MapRow& row : levels) {
      ++rows;
      const bool isAir = unitType == 103;
      (isAir ? air : ground) = true;
      EXPECT_EQ(CCorpsData::getProp(row, "Ftype") == 0, !isAir)
          << id << " level " << CCorpsData::getLv(row);
    }
  }
  EXPECT_GT(rows, 0u);
  EXPECT_TRUE(air);
  EXPECT_TRUE(ground);
}

}  // namespace
