// The map node over real files: sizes, typed properties, layers as named
// children, tile ids read and written, tile positions, object groups, and
// the failures that give null.

#include <gtest/gtest.h>

#include "engine/base/Ref.h"
#include "engine/storage/FileUtils.h"
#include "engine/tilemap/TMXTiledMap.h"
#include "support/EngineEnvironment.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// Each test builds a map node from a file with TMXTiledMap::create and then questions it as a game
// would, through its properties, layers, object groups and child list. The create call does all
// the reading, so a null result is the one sign of failure and is ruled out before anything else.
// Layers are looked up by name and belong to the map as child nodes. Several expected values rest
// on the same fixture files as the parser's tests, so a change to a fixture has to be carried into
// both.
class TMXTiledMapTest : public testsupport::EngineTest {};

}  // namespace

TEST_F(TMXTiledMapTest, IsometricMapSizesPropertiesAndLayers) {
  TMXTiledMap* map = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(map);
  // Map size counts tiles, while tile size is the measure of one tile. The content size below
  // follows from both: (4 + 3) x 32 = 224 wide and (4 + 3) x 16 = 112 high.
  EXPECT_EQ(map->getMapSize(), Size(4, 3));
  EXPECT_EQ(map->getTileSize(), Size(64, 32));
  EXPECT_EQ(map->getMapOrientation(), TMXOrientation::ISOMETRIC);
  // (W + H) tw/2 by (W + H) th/2, anchored at its corner.
  EXPECT_EQ(map->getContentSize(), Size(224, 112));
  EXPECT_EQ(map->getAnchorPoint(), Vec2(0, 0));

  // The parser hands over text and a type name; the map node turns them into typed values. The
  // type is checked as well as the value, so that a number left as text is noticed.
  EXPECT_EQ(map->getProperty("level").getType(), Value::Type::INTEGER);
  EXPECT_EQ(map->getProperty("level").asInt(), 7);
  EXPECT_EQ(map->getProperty("speed").getType(), Value::Type::FLOAT);
  EXPECT_FLOAT_EQ(map->getProperty("speed").asFloat(), 1.5f);
  EXPECT_EQ(map->getProperty("night").getType(), Value::Type::BOOLEAN);
  EXPECT_FALSE(map->getProperty("night").asBool());
  EXPECT_EQ(map->getProperty("title").asString(), "Outpost");
  // An unknown property gives a null value, not an error.
  EXPECT_TRUE(map->getProperty("absent").isNull());
  // The five are level, speed, night, title and note.
  EXPECT_EQ(map->getProperties().size(), 5u);

  // Here tiles go by their global id. The tileset starts at 1, so id 2 is its tile number 1, the
  // one with the block property.
  Value tile2 = map->getPropertiesForGID(2);
  ASSERT_EQ(tile2.getType(), Value::Type::MAP);
  EXPECT_TRUE(tile2.asValueMap().at("block").asBool());
  // A tile without properties gives a null value and not an empty map.
  EXPECT_TRUE(map->getPropertiesForGID(1).isNull());

  // Only the two tile layers become children. The map's object group is reached through its own
  // lookup and adds no node.
  ASSERT_EQ(map->getChildrenCount(), 2u);
  TMXLayer* occupy = map->getLayer("occupy");
  TMXLayer* enabled = map->getLayer("enabled");
  ASSERT_TRUE(occupy);
  ASSERT_TRUE(enabled);
  EXPECT_EQ(map->getLayer("absent"), nullptr);
  EXPECT_EQ(occupy->getName(), "occupy");
  EXPECT_EQ(occupy->getParent(), map);
  // The z order is the layer's place in the file, counted from 0, so later layers are drawn over
  // earlier ones.
  EXPECT_EQ(occupy->getLocalZOrder(), 0);
  EXPECT_EQ(enabled->getLocalZOrder(), 1);
  EXPECT_EQ(occupy->getLayerSize(), Size(4, 3));
  EXPECT_EQ(occupy->getContentSize(), map->getContentSize());
  EXPECT_EQ(enabled->getProperty("purpose").asString(), "placement");
}

TEST_F(TMXTiledMapTest, TileIdsReadAndWrittenWithFlipsAndOffMapSilence) {
  TMXTiledMap* map = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(map);
  TMXLayer* occupy = map->getLayer("occupy");
  TMXLayer* enabled = map->getLayer("enabled");
  // Starts at a value no tile has, so the 0 expected below proves that the call wrote to it.
  uint32_t flags = 99;
  EXPECT_EQ(occupy->getTileGIDAt(Vec2(0, 0), &flags), 1u);
  EXPECT_EQ(flags, 0u);
  EXPECT_EQ(occupy->getTileGIDAt(Vec2(3, 1)), 8u);  // x across, y down the file's rows
  // Column 2 of row 2 is index 2 x 4 + 2 = 10 in the file's list. The flip comes back through the
  // second argument and never as part of the id.
  EXPECT_EQ(occupy->getTileGIDAt(Vec2(2, 2), &flags), 1u);
  EXPECT_EQ(flags, static_cast<uint32_t>(TMX_FLIPPED_HORIZONTALLY));
  EXPECT_EQ(occupy->getTileGIDAt(Vec2(0, 2)), 0u);
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(1, 1)), 40000u);

  // The capture starts before the writes, so it covers the odd ids and the places off the map
  // alike.
  testsupport::LogCapture logs;
  // Ids beyond every tileset are stored as they are.
  enabled->setTileGID(40000, Vec2(2, 0));
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(2, 0)), 40000u);
  enabled->setTileGID(30000, Vec2(2, 0));
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(2, 0)), 30000u);
  enabled->setTileGID(5, Vec2(2.7f, 0.2f));  // fractions floor to the tile
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(2, 0)), 5u);
  // The map is 4 x 3, so column 4 and row 3 are the first ones outside. An x of -0.5 floors to -1
  // and is off the map, whereas cutting off the fraction would wrongly hit column 0.
  for (Vec2 off : {Vec2(-1, 0), Vec2(0, -1), Vec2(4, 0), Vec2(0, 3), Vec2(-0.5f, 1)}) {
    enabled->setTileGID(7, off);
    EXPECT_EQ(enabled->getTileGIDAt(off, &flags), 0u);
    // In the first round flags still holds the flip read earlier, so a read off the map has to
    // clear it and not just leave it alone.
    EXPECT_EQ(flags, 0u);
  }
  EXPECT_TRUE(logs.lines().empty());
}

TEST_F(TMXTiledMapTest, TilePositionsFollowTheOrientation) {
  TMXTiledMap* iso = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(iso);
  TMXLayer* layer = iso->getLayer("occupy");
  // W = 4, H = 3, 64 x 32: (32 (W + tx - ty - 1), 16 (2H - tx - ty - 2)).
  EXPECT_EQ(layer->getPositionAt(Vec2(0, 0)), Vec2(96, 64));
  // For tile (3, 0): 32 x (4 + 3 - 0 - 1) = 192 and 16 x (6 - 3 - 0 - 2) = 16.
  EXPECT_EQ(layer->getPositionAt(Vec2(3, 0)), Vec2(192, 16));
  EXPECT_EQ(layer->getPositionAt(Vec2(0, 2)), Vec2(32, 32));
  // The lowest tile goes below the map's origin: 16 x (6 - 3 - 2 - 2) = -16. Code that uses these
  // positions must accept negative ones.
  EXPECT_EQ(layer->getPositionAt(Vec2(3, 2)), Vec2(128, -16));
  // Defined off the map too.
  EXPECT_EQ(layer->getPositionAt(Vec2(-1, 0)), Vec2(64, 80));

  TMXTiledMap* ortho = TMXTiledMap::create("maps/ortho_mixed.tmx");
  ASSERT_TRUE(ortho);
  // Without the diamond layout the size is a plain product: 3 x 32 = 96 by 2 x 16 = 32.
  EXPECT_EQ(ortho->getContentSize(), Size(96, 32));
  TMXLayer* gz = ortho->getLayer("gzip");
  // Rows count downwards but y points up, so row 0 of two lies at (2 - 0 - 1) x 16 = 16 and the
  // last row at 0.
  EXPECT_EQ(gz->getPositionAt(Vec2(0, 0)), Vec2(0, 16));
  EXPECT_EQ(gz->getPositionAt(Vec2(2, 1)), Vec2(64, 0));
  EXPECT_EQ(ortho->getChildrenCount(), 4u);
  EXPECT_EQ(ortho->getLayer("zlib")->getLocalZOrder(), 2);
  // The external tileset's per-tile properties are there, typed.
  Value water = ortho->getPropertiesForGID(5);
  ASSERT_EQ(water.getType(), Value::Type::MAP);
  EXPECT_EQ(water.asValueMap().at("cost").getType(), Value::Type::INTEGER);
  EXPECT_EQ(water.asValueMap().at("cost").asInt(), 3);
  EXPECT_TRUE(water.asValueMap().at("water").asBool());
  // Id 1 is the tileset's tile number 0, so the first tile's properties must not be lost to a test
  // for zero.
  EXPECT_EQ(ortho->getPropertiesForGID(1).asValueMap().at("kind").asString(), "grass");
}

TEST_F(TMXTiledMapTest, ObjectGroupsGiveObjectsAsMaps) {
  TMXTiledMap* map = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->getObjectGroup("absent"), nullptr);
  TMXObjectGroup* spawn = map->getObjectGroup("spawn");
  ASSERT_TRUE(spawn);
  EXPECT_EQ(spawn->getProperty("team").asInt(), 2);
  ASSERT_EQ(spawn->getObjects().size(), 2u);
  // One map holds both the object's own fields, such as name and position, and its custom
  // properties, such as hp. They share one set of keys.
  const ValueMap& hq = spawn->getObjects()[0].asValueMap();
  EXPECT_EQ(hq.at("name").asString(), "hq");
  EXPECT_EQ(hq.at("type").asString(), "Building");
  EXPECT_FLOAT_EQ(hq.at("x").asFloat(), 64);
  EXPECT_FLOAT_EQ(hq.at("y").asFloat(), 32);
  EXPECT_FLOAT_EQ(hq.at("width").asFloat(), 128);
  EXPECT_FLOAT_EQ(hq.at("height").asFloat(), 64);
  EXPECT_EQ(hq.at("hp").asInt(), 500);
  ValueMap flag = spawn->getObject("flag");
  EXPECT_EQ(flag.at("type").asString(), "Marker");
  EXPECT_FLOAT_EQ(flag.at("x").asFloat(), 10.5f);
  // An unknown object gives an empty map, while an unknown group gives null, so callers have to
  // test the two differently.
  EXPECT_TRUE(spawn->getObject("nobody").empty());
}

TEST_F(TMXTiledMapTest, FailuresGiveNullWithOneLineAndLeakNothing) {
  struct Case {
    const char* file;
    const char* line;
  };
  // The three files fail at different stages: opening the map, reading its external tileset, and
  // decoding a layer.
  const Case cases[] = {
      {"maps/none.tmx", "TMX maps/none.tmx: file not found"},
      {"maps/missing_tileset.tmx",
       "TMX maps/missing_tileset.tmx: cannot read tileset maps/tiles/absent.tsx"},
      {"maps/short_layer.tmx",
       "TMX maps/short_layer.tmx: layer 'ground': tile count 3 is not width x height 4"},
  };
  for (const Case& c : cases) {
    testsupport::LogCapture logs;
    // The count is taken just before the call and compared right after it, so whatever a failed
    // create had built must be gone by the time it returns.
    const long before = Ref::liveCount();
    EXPECT_EQ(TMXTiledMap::create(c.file), nullptr) << c.file;
    EXPECT_EQ(Ref::liveCount(), before) << c.file;
    EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line}) << c.file;
  }
}

TEST_F(TMXTiledMapTest, GameNodesAreOrdinaryChildren) {
  TMXTiledMap* map = TMXTiledMap::create("maps/iso_csv.tmx");
  ASSERT_TRUE(map);
  Node* unit = Node::create();
  // The map accepts any node beside its layers, here with a z order far above theirs.
  map->addChild(unit, 2000);
  EXPECT_EQ(map->getChildrenCount(), 3u);
  unit->setName("occupy");  // a game node sharing a layer's name is no layer
  // At this point two children are named occupy, and the lookup must still find the tile layer.
  EXPECT_EQ(map->getLayer("occupy")->getLayerName(), "occupy");
  EXPECT_NE(map->getLayer("occupy"), unit);
  // A layer the game removed is gone from the lookups too.
  map->getLayer("enabled")->removeFromParent();
  // The lookup follows the current children, so a removed layer gives null and not a stale
  // pointer.
  EXPECT_EQ(map->getLayer("enabled"), nullptr);
}

TEST_F(TMXTiledMapTest, LayersInsideGroupsAreLayersOfTheMap) {
  testsupport::LogCapture logs;
  TMXTiledMap* map = TMXTiledMap::create("maps/grouped.tmx");
  ASSERT_TRUE(map);
  // The three lines are for the editor settings, the image layer and the properties of a group.
  // None of them stops the map from loading.
  EXPECT_EQ(logs.count("not read"), 3u);
  // Groups make no nodes of their own: all three layers hang directly from the map.
  ASSERT_EQ(map->getChildrenCount(), 3u);
  TMXLayer* occupy = map->getLayer("occupy");
  TMXLayer* enabled = map->getLayer("enabled");
  ASSERT_TRUE(occupy);
  ASSERT_TRUE(enabled);
  EXPECT_EQ(map->getLayer("ground")->getLocalZOrder(), 0);
  // The z order runs on through the groups in document order and does not start again inside them.
  EXPECT_EQ(occupy->getLocalZOrder(), 1);
  EXPECT_EQ(enabled->getLocalZOrder(), 2);
  uint32_t flags = 0;
  EXPECT_EQ(occupy->getTileGIDAt(Vec2(2, 0), &flags), 4u);
  EXPECT_EQ(flags, static_cast<uint32_t>(TMX_FLIPPED_HORIZONTALLY));
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(1, 0)), 40000u);
  // This map is three tiles wide, so column 0 of row 1 is index 3 in the file's list.
  EXPECT_EQ(enabled->getTileGIDAt(Vec2(0, 1)), 30000u);
  ASSERT_TRUE(map->getObjectGroup("spawn"));
  EXPECT_EQ(map->getObjectGroup("spawn")->getObject("hq").at("x").asFloat(), 64);
  EXPECT_TRUE(map->getObjectGroup("top"));
}

// Maps written by the Tiled editor, read through FileUtils by absolute name,
// external tilesets beside them; missing, they fail the test.
TEST_F(TMXTiledMapTest, ReadsTiledEditorMapsInPlace) {
  const std::string dir = std::string(GAME_TESTDATA_DIR) + "/tmx/";
  ASSERT_TRUE(FileUtils::getInstance()->isFileExist(dir + "desert.tmx"))
      << "the Tiled example maps are missing at " << dir;
  for (const char* name : {"desert.tmx", "forest.tmx", "isometric_grass_and_water.tmx",
                           "orthogonal-outside.tmx", "sewers.tmx"}) {
    testsupport::LogCapture logs;
    TMXTiledMap* map = TMXTiledMap::create(dir + name);
    ASSERT_TRUE(map) << name;
    EXPECT_TRUE(logs.lines().empty()) << name;
    // Every layer the parser found must have become a child, and nothing else may have been added.
    EXPECT_EQ(map->getChildrenCount(), map->getMapInfo().layers.size()) << name;
  }
  TMXTiledMap* iso = TMXTiledMap::create(dir + "isometric_grass_and_water.tmx");
  ASSERT_TRUE(iso);
  // The map is 25 x 25 tiles of 64 x 32, so W + H is 50 and the half tile is 32 x 16, which makes
  // 1600 x 800.
  EXPECT_EQ(iso->getContentSize(), Size(50 * 32, 50 * 16));
  TMXLayer* ground = iso->getLayer("Tile Layer 1");
  ASSERT_TRUE(ground);
  // The layer's first and last tiles and one in the middle, as the editor
  // stored them (x across, y down the rows).
  EXPECT_EQ(ground->getTileGIDAt(Vec2(0, 0)), 24u);
  EXPECT_EQ(ground->getTileGIDAt(Vec2(24, 24)), 1u);
  // Column 12 of row 12 is index 12 x 25 + 12 = 312, the exact middle of 0 to 624.
  EXPECT_EQ(ground->getTileGIDAt(Vec2(12, 12)), 23u);
  TMXTiledMap* outside = TMXTiledMap::create(dir + "orthogonal-outside.tmx");
  ASSERT_TRUE(outside);
  // The colour property can be read as the text from the file.
  EXPECT_EQ(outside->getProperty("enemyTint").asString(), "#ffa33636");
  ValueMap maggots = outside->getObjectGroup("Objects")->getObject("maggots");
  EXPECT_EQ(maggots.at("spawncount").asInt(), 5);
  EXPECT_EQ(maggots.at("spawntype").asString(), "maggot");
}
