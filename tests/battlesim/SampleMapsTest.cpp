// The sample maps under Resources/ load through the engine's TMX reader and
// give the tile logic what it reads: isometric, an "occupy" and an "enabled"
// layer of the map's size, disabled tiles marked 40000.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "battlesim/TileGrid.h"
#include "engine/tilemap/TMXParser.h"
#include "support/LogCapture.h"
#include "support/TmxFile.h"

namespace {

std::unique_ptr<engine::TMXMapInfo> load(const std::string& path) {
  return testsupport::parseTmxFile(path);
}

// Each map is read twice over: first its raw layers, then the grid built from them, so a failure
// shows whether the file or the grid is wrong.
TEST(SampleMaps, EveryBattleMapHoldsTheLayersTheMapReads) {
  struct Case {
    const char* file;
    int size;
    float tileWidth;
    engine::Vec2 disabled;  // one disabled tile, or (-1, -1)
  };
  // The @1 and @2 files of a map have the same number of tiles, and the tiles of @2 are twice as
  // wide.
  const Case cases[] = {
      {"base@1.tmx", 40, 64, {20, 21}},  {"base@2.tmx", 40, 128, {3, 35}},
      {"arena@1.tmx", 40, 64, {19, 20}}, {"arena@2.tmx", 40, 128, {21, 18}},
      {"bossz@1.tmx", 30, 64, {-1, -1}}, {"bossz@2.tmx", 30, 128, {-1, -1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.file);
    testsupport::LogCapture log;
    auto info = load(std::string(GAME_RESOURCE_DIR) + "/" + c.file);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->orientation, engine::TMXOrientation::ISOMETRIC);
    // Must end at 2. A map that lacks one of the two layers would pass the size checks inside the
    // loop without this count.
    int named = 0;
    for (const auto& layer : info->layers) {
      if (layer.name == "occupy" || layer.name == "enabled") {
        ++named;
        EXPECT_EQ(layer.width, c.size);
        EXPECT_EQ(layer.height, c.size);
      }
    }
    EXPECT_EQ(named, 2);
    auto grid = TileGrid::createFromMapInfo(*info, true);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(grid->getWidth(), c.size);
    EXPECT_EQ(grid->getTileWidth(), c.tileWidth);
    // Tiles are half as high as wide, for example 64 by 32.
    EXPECT_EQ(grid->getTileHeight(), c.tileWidth / 2);
    EXPECT_TRUE(grid->isEnabled(engine::Vec2(2, 2)));
    if (c.disabled.x >= 0) {
      EXPECT_FALSE(grid->isEnabled(c.disabled));
    }
  }
}

// The map info is filled by hand, so that each fault can be tried by itself: no layer, a layer of
// the wrong size, then a map without width.
TEST(SampleMaps, MapWithoutEnabledLayerOrWithAWrongOneIsReported) {
  engine::TMXMapInfo info;
  info.file = "x.tmx";
  info.width = 4;
  info.height = 3;
  info.tileWidth = 64;
  info.tileHeight = 32;
  testsupport::LogCapture log;
  auto grid = TileGrid::createFromMapInfo(info, false);
  ASSERT_NE(grid, nullptr);
  EXPECT_TRUE(log.contains("TileGrid: map x.tmx has no layer enabled"));
  // (3, 2) is the last tile of a 4 x 3 map. Without the layer the grid is still made, and its
  // tiles count as enabled.
  EXPECT_TRUE(grid->isEnabled(engine::Vec2(3, 2)));

  engine::TMXLayerInfo layer;
  layer.name = "enabled";
  layer.width = 3;
  layer.height = 3;
  // Nine entries fit the layer's own 3 x 3, so its width against the map's 4 is the only mismatch.
  layer.gids.assign(9, 0);
  info.layers.push_back(layer);
  EXPECT_EQ(TileGrid::createFromMapInfo(info, false), nullptr);
  EXPECT_TRUE(log.contains("TileGrid: layer enabled of x.tmx is 3 x 3, map is 4 x 3"));

  // The wrong layer is taken out first, so that the refusal can come only from the width of 0.
  info.layers.clear();
  info.width = 0;
  log.clear();
  EXPECT_EQ(TileGrid::createFromMapInfo(info, false), nullptr);
  EXPECT_TRUE(log.contains("TileGrid: map x.tmx refused"));
}

}  // namespace
