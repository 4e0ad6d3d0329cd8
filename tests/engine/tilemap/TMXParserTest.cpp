// The TMX reader on the project's own fixtures, on hand-written faults, and
// on maps written by the Tiled editor (read in place from the shared test
// data; the tests fail when it is missing).

#include <gtest/gtest.h>
#include <zlib.h>

#include <fstream>
#include <sstream>

#include "engine/tilemap/TMXParser.h"
#include "support/LogCapture.h"

using namespace engine;

namespace {

// These tests hand XML text to TMXParser::parse and check either the map info it returns or, on
// failure, a null result together with the exact log lines. The text comes from fixture files,
// from small strings assembled by the helpers, or from the editor's maps. The helper defined first
// has two uses: it loads the map itself, and it is the callback the parser calls for external
// tilesets. A log capture has to exist before the parse whose lines it checks. Apart from constant
// paths the tests share no state, so they can run in any order.
bool readDisk(const std::string& path, std::string& out) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return false;
  std::stringstream ss;
  ss << in.rdbuf();
  out = ss.str();
  return true;
}

// Null means either that the file could not be read or that the parse failed, so callers assert
// the result before they use it. The path goes along with the text because the parser puts it at
// the front of its log lines and finds relative tilesets from its folder.
std::unique_ptr<TMXMapInfo> parseFile(const std::string& path) {
  std::string xml;
  if (!readDisk(path, xml)) return nullptr;
  return TMXParser::parse(xml, path, readDisk);
}

const std::string kFixtures = std::string(GAME_FIXTURE_DIR) + "/maps/";

// The returned pointer points into the map's own layer vector, so it is good only while that map
// lives. The first match wins, and an unknown name gives null.
const TMXLayerInfo* layerNamed(const TMXMapInfo& map, const std::string& name) {
  for (auto& l : map.layers)
    if (l.name == name) return &l;
  return nullptr;
}

// A missing property gives the marker text instead of an empty string, so it can't be mistaken for
// a property whose value is empty. In that case the caller's type string is left as it was, still
// holding the answer of an earlier call.
std::string propValue(const TMXPropertyList& props, const std::string& name,
                      std::string* type = nullptr) {
  for (auto& p : props)
    if (p.name == name) {
      if (type) *type = p.type;
      return p.value;
    }
  return "<absent>";
}

}  // namespace

TEST(TMXParser, ReadsIsometricCsvMapWithPropertiesAndObjects) {
  auto map = parseFile(kFixtures + "iso_csv.tmx");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->orientation, TMXOrientation::ISOMETRIC);
  EXPECT_EQ(map->width, 4);
  EXPECT_EQ(map->height, 3);
  EXPECT_EQ(map->tileWidth, 64);
  EXPECT_EQ(map->tileHeight, 32);

  std::string type;
  EXPECT_EQ(propValue(map->properties, "level", &type), "7");
  EXPECT_EQ(type, "int");
  EXPECT_EQ(propValue(map->properties, "title", &type), "Outpost");
  EXPECT_EQ(type, "string");
  // A value that spans lines keeps its line break.
  EXPECT_EQ(propValue(map->properties, "note"), "first line\nsecond line");

  ASSERT_EQ(map->tilesets.size(), 1u);
  const TMXTilesetInfo& ts = map->tilesets[0];
  EXPECT_EQ(ts.name, "iso");
  EXPECT_EQ(ts.firstGid, 1u);
  EXPECT_EQ(ts.imageSource, "iso.png");
  // Tile properties are keyed by the tile's number within its own tileset, counted from 0. With a
  // first gid of 1, key 1 belongs to the tile that a layer writes as 2.
  ASSERT_EQ(ts.tileProperties.count(1), 1u);
  EXPECT_EQ(propValue(ts.tileProperties.at(1), "block"), "true");

  ASSERT_EQ(map->layers.size(), 2u);
  const TMXLayerInfo& occupy = map->layers[0];
  EXPECT_EQ(occupy.name, "occupy");
  // Ids run row by row, four to a row. The flip bits are split off into a parallel array, so index
  // 10 (row 2, column 2) reads as a plain 1 here while its flip shows up in flags[10]. Index 11
  // has the same id without a flip.
  EXPECT_EQ(occupy.gids, (std::vector<uint32_t>{1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 1, 1}));
  EXPECT_EQ(occupy.flags[10], static_cast<uint32_t>(TMX_FLIPPED_HORIZONTALLY));
  EXPECT_EQ(occupy.flags[11], 0u);
  const TMXLayerInfo& enabled = map->layers[1];
  EXPECT_FALSE(enabled.visible);
  EXPECT_FLOAT_EQ(enabled.opacity, 0.5f);
  // This id lies far beyond the tileset's tiles. The parser keeps it unchanged, because such
  // layers use ids as data and not as pictures.
  EXPECT_EQ(enabled.gids[5], 40000u);
  EXPECT_EQ(propValue(enabled.properties, "purpose"), "placement");

  ASSERT_EQ(map->objectGroups.size(), 1u);
  const TMXObjectGroupInfo& group = map->objectGroups[0];
  EXPECT_EQ(group.name, "spawn");
  EXPECT_EQ(propValue(group.properties, "team"), "2");
  ASSERT_EQ(group.objects.size(), 2u);
  EXPECT_EQ(group.objects[0].name, "hq");
  EXPECT_EQ(group.objects[0].type, "Building");
  EXPECT_EQ(group.objects[0].width, 128);
  EXPECT_EQ(propValue(group.objects[0].properties, "hp"), "500");
  EXPECT_EQ(group.objects[1].type, "Marker");  // written as "class"
  EXPECT_FLOAT_EQ(group.objects[1].x, 10.5f);
  EXPECT_FLOAT_EQ(group.objects[1].y, 20.25f);
}

TEST(TMXParser, ReadsEveryEncodingAndAnExternalTileset) {
  auto map = parseFile(kFixtures + "ortho_mixed.tmx");
  ASSERT_TRUE(map);
  EXPECT_EQ(map->orientation, TMXOrientation::ORTHOGONAL);

  ASSERT_EQ(map->tilesets.size(), 2u);
  const TMXTilesetInfo& ext = map->tilesets[0];
  // The source stays as the map wrote it, relative to the map. The name, tile size, spacing,
  // margin and tile properties come from the file it names, while the first gid belongs to the
  // map, since it depends on which tilesets come before.
  EXPECT_EQ(ext.source, "tiles/ground.tsx");
  EXPECT_EQ(ext.name, "ground");
  EXPECT_EQ(ext.firstGid, 1u);
  EXPECT_EQ(ext.tileWidth, 32);
  EXPECT_EQ(ext.tileHeight, 16);
  EXPECT_EQ(ext.spacing, 1);
  EXPECT_EQ(ext.margin, 2);
  EXPECT_EQ(propValue(ext.tileProperties.at(4), "cost"), "3");
  const TMXTilesetInfo& inl = map->tilesets[1];
  EXPECT_EQ(inl.firstGid, 100u);
  EXPECT_EQ(inl.spacing, 2);
  EXPECT_EQ(inl.margin, 1);

  const uint32_t H = TMX_FLIPPED_HORIZONTALLY, V = TMX_FLIPPED_VERTICALLY,
                 D = TMX_FLIPPED_DIAGONALLY;
  const TMXLayerInfo* gz = layerNamed(*map, "gzip");
  ASSERT_TRUE(gz);
  // All layers in this map hold 3 x 2 tiles, so each list has six entries whatever the encoding.
  // The fourth tile is stored with its horizontal bit set and must come out as id 4 with H in the
  // flags.
  EXPECT_EQ(gz->gids, (std::vector<uint32_t>{1, 2, 3, 4, 0, 6}));
  EXPECT_EQ(gz->flags, (std::vector<uint32_t>{0, 0, 0, H, 0, 0}));
  EXPECT_EQ(layerNamed(*map, "plain")->gids, (std::vector<uint32_t>{7, 0, 0, 0, 0, 8}));
  const TMXLayerInfo* zl = layerNamed(*map, "zlib");
  EXPECT_EQ(zl->gids, (std::vector<uint32_t>{2, 2, 2, 2, 2, 5}));
  // One tile can carry several flip bits at once, and they stay combined in a single flags value.
  EXPECT_EQ(zl->flags[5], V | D);
  const TMXLayerInfo* el = layerNamed(*map, "elements");
  EXPECT_EQ(el->gids, (std::vector<uint32_t>{9, 0, 10, 0, 0, 11}));
  EXPECT_EQ(el->flags[2], H);
}

namespace {

// Builds the text of a zlib-compressed base64 layer: ids to bytes, bytes through zlib, then a
// small base64 encoder. The extra zero bytes are added before compression, so a test can make data
// that unpacks to more than its layer may hold.
std::string zlibBase64(const std::vector<uint32_t>& ids, size_t extraBytes = 0) {
  std::string bytes;
  // Each id becomes four bytes, lowest first, as TMX stores them. Id 1 gives 01 00 00 00 and id
  // 256 gives 00 01 00 00.
  for (uint32_t v : ids)
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
  bytes.append(extraBytes, '\0');
  // compressBound gives the worst-case size, so the buffer is large enough for any input. compress
  // then overwrites len with the number of bytes it really wrote.
  uLongf len = compressBound(bytes.size());
  std::string z(len, '\0');
  compress(reinterpret_cast<Bytef*>(&z[0]), &len, reinterpret_cast<const Bytef*>(bytes.data()),
           bytes.size());
  // Without this cut the unused tail of the buffer would be encoded as well.
  z.resize(len);
  static const char* abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  size_t i = 0;
  // Full groups of three bytes are handled here. The test adds to i instead of subtracting from
  // the size, which would wrap around for fewer than two bytes. Afterwards i stands at the zero,
  // one or two bytes left over.
  for (; i + 2 < z.size(); i += 3) {
    // Three bytes form a 24-bit number that is cut into four 6-bit indexes, highest first. Bytes
    // 1, 0, 0 give 65536, whose indexes 0, 16, 0, 0 spell AQAA. The casts to uint8_t matter
    // because a plain char may be signed, and a negative one would spill ones into the higher
    // bits.
    uint32_t n = (uint8_t(z[i]) << 16) | (uint8_t(z[i + 1]) << 8) | uint8_t(z[i + 2]);
    for (int k = 3; k >= 0; --k) out.push_back(abc[(n >> (6 * k)) & 63]);
  }
  // One byte left gives 8 bits, which need two characters. Two padding signs fill the group of
  // four.
  if (i + 1 == z.size()) {
    uint32_t n = uint8_t(z[i]) << 16;
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += "==";
  } else if (i + 2 == z.size()) {
    // Two bytes left give 16 bits, which need three characters and one padding sign.
    uint32_t n = (uint8_t(z[i]) << 16) | (uint8_t(z[i + 1]) << 8);
    out += abc[(n >> 18) & 63];
    out += abc[(n >> 12) & 63];
    out += abc[(n >> 6) & 63];
    out += "=";
  }
  return out;
}

// The map is 2 x 2, so a layer of the same size needs exactly four tiles. Both arguments are
// pasted in unescaped, which is what lets a test write broken content.
std::string mapWith(const std::string& attrs, const std::string& body) {
  return "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"8\" "
         "tileheight=\"8\" " +
         attrs + ">" + body + "</map>";
}

// The data argument is the whole <data> element and not just its text, so a test can also leave
// the element out.
std::string layer(const std::string& data) {
  return "<layer name=\"L\" width=\"2\" height=\"2\">" + data + "</layer>";
}

}  // namespace

TEST(TMXParser, RejectsBadInputWithOneLineNamingFileAndFault) {
  // The label only marks a failing case in the test output. The last field is the complete log
  // line, compared as a whole.
  struct Case {
    const char* what;
    std::string xml;
    const char* line;
  };
  // Most cases change one thing in an otherwise valid 2 x 2 map. The csv overflow value 4294967296
  // is one more than 32 bits can hold. The short zlib data unpacks to 12 bytes, three tiles of the
  // four; the long one has the right 16 bytes and then a mebibyte of zeros. The huge layer would
  // need ten thousand million tiles and must be refused for its size, before its empty data is
  // counted. A tile width of 1e99 is beyond the range of a float.
  const std::vector<Case> cases = {
      {"not xml", "<map", "TMX bad.tmx: bad XML (XML_ERROR_PARSING_ELEMENT)"},
      {"empty", "", "TMX bad.tmx: bad XML (XML_ERROR_EMPTY_DOCUMENT)"},
      {"other root", "<tileset/>", "TMX bad.tmx: no <map> element"},
      {"hexagonal",
       "<map orientation=\"hexagonal\" width=\"2\" height=\"2\" tilewidth=\"8\" "
       "tileheight=\"8\"/>",
       "TMX bad.tmx: unsupported orientation 'hexagonal'"},
      {"staggered",
       "<map orientation=\"staggered\" width=\"2\" height=\"2\" tilewidth=\"8\" "
       "tileheight=\"8\"/>",
       "TMX bad.tmx: unsupported orientation 'staggered'"},
      {"csv short", mapWith("", layer("<data encoding=\"csv\">1,2,3</data>")),
       "TMX bad.tmx: layer 'L': tile count 3 is not width x height 4"},
      {"csv long", mapWith("", layer("<data encoding=\"csv\">1,2,3,4,5</data>")),
       "TMX bad.tmx: layer 'L': more tiles than width x height"},
      {"csv junk", mapWith("", layer("<data encoding=\"csv\">1,x,3,4</data>")),
       "TMX bad.tmx: layer 'L': bad csv value"},
      {"csv overflow", mapWith("", layer("<data encoding=\"csv\">1,4294967296,3,4</data>")),
       "TMX bad.tmx: layer 'L': csv value out of range"},
      {"zlib short",
       mapWith("", layer("<data encoding=\"base64\" compression=\"zlib\">" + zlibBase64({1, 2, 3}) +
                         "</data>")),
       "TMX bad.tmx: layer 'L': tile count 3 is not width x height 4"},
      {"zlib long",
       mapWith("", layer("<data encoding=\"base64\" compression=\"zlib\">" +
                         zlibBase64({1, 2, 3, 4}, 1 << 20) + "</data>")),
       "TMX bad.tmx: layer 'L': decompressed data larger than width x height"},
      {"zlib garbage",
       mapWith("", layer("<data encoding=\"base64\" compression=\"zlib\">AAAAAAAAAAAA</data>")),
       "TMX bad.tmx: layer 'L': bad zlib data"},
      {"zstd", mapWith("", layer("<data encoding=\"base64\" compression=\"zstd\">AAAA</data>")),
       "TMX bad.tmx: layer 'L': unsupported compression 'zstd'"},
      {"base64 junk", mapWith("", layer("<data encoding=\"base64\">AA*A</data>")),
       "TMX bad.tmx: layer 'L': bad base64 data"},
      {"raw short", mapWith("", layer("<data encoding=\"base64\">AQAAAA==</data>")),
       "TMX bad.tmx: layer 'L': tile count 1 is not width x height 4"},
      {"other encoding", mapWith("", layer("<data encoding=\"hex\">00</data>")),
       "TMX bad.tmx: layer 'L': unsupported encoding 'hex'"},
      {"no data", mapWith("", layer("")), "TMX bad.tmx: layer 'L': no <data>"},
      {"huge layer",
       mapWith("", "<layer name=\"L\" width=\"100000\" height=\"100000\"><data/></layer>"),
       "TMX bad.tmx: layer 'L': bad size 100000 x 100000"},
      {"zero size",
       "<map orientation=\"orthogonal\" width=\"0\" height=\"2\" tilewidth=\"8\" "
       "tileheight=\"8\"/>",
       "TMX bad.tmx: bad size 0 x 2"},
      {"no width",
       "<map orientation=\"orthogonal\" height=\"2\" tilewidth=\"8\" tileheight=\"8\"/>",
       "TMX bad.tmx: missing attribute 'width'"},
      {"zero tile",
       "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"0\" "
       "tileheight=\"8\"/>",
       "TMX bad.tmx: bad tile size"},
      {"infinite tile",
       "<map orientation=\"orthogonal\" width=\"2\" height=\"2\" tilewidth=\"1e99\" "
       "tileheight=\"8\"/>",
       "TMX bad.tmx: bad tile size"},
      {"missing tsx", mapWith("", "<tileset firstgid=\"1\" source=\"nowhere.tsx\"/>"),
       "TMX bad.tmx: cannot read tileset nowhere.tsx"},
  };
  for (const Case& c : cases) {
    // A new capture for each case keeps the lines of one from counting against the next. Comparing
    // the whole list also catches a second, unwanted line.
    testsupport::LogCapture logs;
    EXPECT_EQ(TMXParser::parse(c.xml, "bad.tmx", readDisk), nullptr) << c.what;
    EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line}) << c.what;
  }
}

TEST(TMXParser, CompressedLayersCannotInflateWithoutBound) {
  // Each layer is a few kilobytes of zlib data for a million tiles; five of
  // them pass the per-layer bound but not the bound of the whole map.
  std::vector<uint32_t> zeros(1 << 20, 0);
  // The vector holds 1048576 ids, exactly 1024 x 1024, so each layer is correct on its own: 4 MiB
  // of zeros that compress to very little.
  const std::string data = zlibBase64(zeros);
  std::string layers;
  // The same encoded text serves all five layers, which together ask for 5242880 tiles.
  for (int i = 0; i < 5; ++i) {
    layers += "<layer name=\"L" + std::to_string(i) +
              "\" width=\"1024\" height=\"1024\"><data encoding=\"base64\" "
              "compression=\"zlib\">" +
              data + "</data></layer>";
  }
  const std::string xml =
      "<map orientation=\"orthogonal\" width=\"1024\" height=\"1024\" tilewidth=\"8\" "
      "tileheight=\"8\">" +
      layers + "</map>";
  // This pins down that the input really is small: under 100 kB of text stands for 20 MiB of tile
  // ids, so a limit on the file's size would not stop it.
  EXPECT_LT(xml.size(), 100000u);
  testsupport::LogCapture logs;
  EXPECT_EQ(TMXParser::parse(xml, "bomb.tmx", readDisk), nullptr);
  // The line speaks of all layers and names none, which shows that the total was refused and not a
  // single layer.
  EXPECT_EQ(logs.lines(), std::vector<std::string>{"TMX bomb.tmx: too many tiles in all layers"});
}

TEST(TMXParser, MalformedExternalTilesetFailsTheMap) {
  // A tileset that names an unreadable or broken file never loads silently
  // without its tiles' properties.
  auto reader = [](const std::string& path, std::string& out) {
    // The parser asks for the tileset under the map's folder: broken.tsx named in maps/m.tmx
    // becomes maps/broken.tsx. A path put together in another way would fall through to false and
    // log a different line.
    if (path == "maps/broken.tsx") {
      // The <tile> element is never closed, so this is not well-formed XML.
      out = "<tileset name=\"x\"><tile></tileset>";
      return true;
    }
    if (path == "maps/wrong.tsx") {
      // Good XML with the wrong root element, which has to be caught by a check after the XML
      // parse.
      out = "<map/>";
      return true;
    }
    return false;
  };
  testsupport::LogCapture logs;
  EXPECT_EQ(TMXParser::parse(mapWith("", "<tileset firstgid=\"1\" source=\"broken.tsx\"/>"),
                             "maps/m.tmx", reader),
            nullptr);
  EXPECT_EQ(TMXParser::parse(mapWith("", "<tileset firstgid=\"1\" source=\"wrong.tsx\"/>"),
                             "maps/m.tmx", reader),
            nullptr);
  // This must stop the test when it fails, because the next lines index into the list.
  ASSERT_EQ(logs.lines().size(), 2u);
  // Searching backwards from position 0 can match only at the start, so this is a prefix test. The
  // rest of the line, after the file name, is left open.
  EXPECT_EQ(logs.lines()[0].rfind("TMX maps/m.tmx: bad XML in tileset maps/broken.tsx", 0), 0u);
  EXPECT_EQ(logs.lines()[1], "TMX maps/m.tmx: no <tileset> in maps/wrong.tsx");
}

TEST(TMXParser, ReadsLayersInsideGroupsInDocumentOrderAndLogsWhatItSkips) {
  const std::string file = kFixtures + "grouped.tmx";
  testsupport::LogCapture logs;
  auto map = parseFile(file);
  ASSERT_TRUE(map);
  // Skipped content is reported but does not fail the map. The lines come in a fixed order, and
  // each names the file.
  EXPECT_EQ(logs.lines(), (std::vector<std::string>{
                              "TMX " + file + ": element <editorsettings> not read",
                              "TMX " + file + ": image layer 'sky' not read",
                              "TMX " + file + ": properties of group 'base' not read",
                          }));

  // The list is flat and holds tile layers only: the skipped image layer takes no place in it, and
  // nested layers stand where the document has them.
  ASSERT_EQ(map->layers.size(), 3u);
  const TMXLayerInfo& ground = map->layers[0];
  EXPECT_EQ(ground.name, "ground");
  EXPECT_EQ(ground.group, "");
  const TMXLayerInfo& occupy = map->layers[1];
  EXPECT_EQ(occupy.name, "occupy");  // found by its own name, as the game asks for it
  EXPECT_EQ(occupy.group, "base");
  EXPECT_TRUE(occupy.visible);
  EXPECT_FLOAT_EQ(occupy.opacity, 1.0f);
  EXPECT_EQ(occupy.gids, (std::vector<uint32_t>{3, 0, 4, 0, 5, 0}));
  EXPECT_EQ(occupy.flags[2], static_cast<uint32_t>(TMX_FLIPPED_HORIZONTALLY));
  const TMXLayerInfo& enabled = map->layers[2];
  EXPECT_EQ(enabled.name, "enabled");
  // The names of the enclosing groups are joined with a slash, outermost first. A layer outside
  // any group has an empty path.
  EXPECT_EQ(enabled.group, "base/marks");
  EXPECT_FALSE(enabled.visible);               // its group is hidden
  EXPECT_FLOAT_EQ(enabled.opacity, 0.25f);     // 0.5 of a 0.5 group
  EXPECT_EQ(enabled.gids, (std::vector<uint32_t>{0, 40000, 0, 30000, 0, 0}));

  // Object groups have a list of their own and record their path in the same way.
  ASSERT_EQ(map->objectGroups.size(), 2u);
  EXPECT_EQ(map->objectGroups[0].name, "spawn");
  EXPECT_EQ(map->objectGroups[0].group, "base/marks");
  ASSERT_EQ(map->objectGroups[0].objects.size(), 1u);
  EXPECT_EQ(map->objectGroups[0].objects[0].name, "hq");
  EXPECT_EQ(map->objectGroups[1].name, "top");
  EXPECT_EQ(map->objectGroups[1].group, "");
}

TEST(TMXParser, FaultsInsideGroupsFailTheMapAndCountTowardsItsBound) {
  testsupport::LogCapture logs;
  // The faulty layer sits two groups deep, and its line is the same as for a layer at the top: it
  // names the layer and not the groups.
  EXPECT_EQ(TMXParser::parse(mapWith("", "<group name=\"g\"><group name=\"h\">" +
                                             layer("<data encoding=\"csv\">1,2</data>") +
                                             "</group></group>"),
                             "bad.tmx", readDisk),
            nullptr);
  // An opacity that is not a number fails the map instead of falling back to a default.
  EXPECT_EQ(TMXParser::parse(mapWith("", "<group name=\"g\" opacity=\"x\"/>"), "bad.tmx",
                             readDisk),
            nullptr);
  EXPECT_EQ(logs.lines(), (std::vector<std::string>{
                              "TMX bad.tmx: layer 'L': tile count 2 is not width x height 4",
                              "TMX bad.tmx: group 'g': bad attribute 'opacity'",
                          }));

  // Five million-tile layers, four of them nested in groups.
  std::vector<uint32_t> zeros(1 << 20, 0);
  const std::string big = "<layer name=\"L\" width=\"1024\" height=\"1024\"><data "
                          "encoding=\"base64\" compression=\"zlib\">" +
                          zlibBase64(zeros) + "</data></layer>";
  // One layer stands at the top and each of the others has a group to itself. If the count started
  // afresh in every group, no single count would pass one layer's worth and the map would load.
  std::string body = big;
  for (int i = 0; i < 4; ++i) body += "<group name=\"g\">" + big + "</group>";
  const std::string xml =
      "<map orientation=\"orthogonal\" width=\"1024\" height=\"1024\" tilewidth=\"8\" "
      "tileheight=\"8\">" +
      body + "</map>";
  // A second capture starts empty, so the two lines checked above are not part of this comparison.
  testsupport::LogCapture bomb;
  EXPECT_EQ(TMXParser::parse(xml, "bomb.tmx", readDisk), nullptr);
  EXPECT_EQ(bomb.lines(), std::vector<std::string>{"TMX bomb.tmx: too many tiles in all layers"});
}

// Maps written by the Tiled editor itself, read where the build says the
// shared test data lies (GAME_TESTDATA_DIR). Their absence is a failure: a
// reader never checked against the editor's own files proves little.
class TiledEditorMaps : public ::testing::Test {
 protected:
  // A fatal failure in SetUp keeps the test body from running, so missing data gives this one
  // message instead of a string of failed parses. One map stands in for the whole folder.
  void SetUp() override {
    std::string probe;
    ASSERT_TRUE(readDisk(dir_ + "desert.tmx", probe))
        << "the Tiled example maps are missing at " << dir_
        << "; configure with -DGAME_TESTDATA_DIR=<folder holding tmx/>";
  }
  const std::string dir_ = std::string(GAME_TESTDATA_DIR) + "/tmx/";
};

TEST_F(TiledEditorMaps, ReadsEveryMap) {
  // Width and height count tiles, tw and th are the size of one tile, and groups counts object
  // groups.
  struct Expect {
    const char* file;
    TMXOrientation orientation;
    int w, h, tw, th;
    size_t layers, groups, tilesets;
  };
  const Expect all[] = {
      {"desert.tmx", TMXOrientation::ORTHOGONAL, 40, 40, 32, 32, 1, 0, 1},
      {"forest.tmx", TMXOrientation::ORTHOGONAL, 40, 16, 16, 16, 1, 4, 1},
      {"isometric_grass_and_water.tmx", TMXOrientation::ISOMETRIC, 25, 25, 64, 32, 1, 0, 1},
      {"orthogonal-outside.tmx", TMXOrientation::ORTHOGONAL, 45, 31, 16, 16, 2, 1, 1},
      {"sewers.tmx", TMXOrientation::ORTHOGONAL, 50, 50, 24, 24, 2, 0, 1},
  };
  for (const Expect& e : all) {
    testsupport::LogCapture logs;
    auto map = parseFile(dir_ + e.file);
    ASSERT_TRUE(map) << e.file;
    // No lines at all means the parser met nothing in these maps that it had to skip.
    EXPECT_TRUE(logs.lines().empty()) << e.file;
    EXPECT_EQ(map->orientation, e.orientation) << e.file;
    EXPECT_EQ(map->width, e.w) << e.file;
    EXPECT_EQ(map->height, e.h) << e.file;
    EXPECT_EQ(map->tileWidth, e.tw) << e.file;
    EXPECT_EQ(map->tileHeight, e.th) << e.file;
    EXPECT_EQ(map->layers.size(), e.layers) << e.file;
    EXPECT_EQ(map->objectGroups.size(), e.groups) << e.file;
    EXPECT_EQ(map->tilesets.size(), e.tilesets) << e.file;
  }
}

TEST_F(TiledEditorMaps, EveryLayerDecodesToTheTilesTheEditorWrote) {
  // Figures of each layer's tiles as the editor stored them (worked out once
  // with an independent decoder): tiles, non-empty tiles, sum of the ids,
  // sum of index x id (which catches tiles in the wrong place), and how many
  // carry each flip bit. CSV, zlib-compressed base64, embedded and external
  // tilesets are all among them.
  struct Expect {
    const char* file;
    const char* layer;
    size_t tiles, nonEmpty;
    uint64_t sum, weighted;
    int h, v, d;
  };
  // The forest row shows how the figures work together: 22 non-empty tiles with an id sum of 22
  // can only all be id 1, so its weighted figure 9239 is simply the sum of their indexes.
  const Expect all[] = {
      {"desert.tmx", "Ground", 1600, 1600, 47054, 38188572, 0, 0, 0},
      {"forest.tmx", "platforms", 640, 22, 22, 9239, 0, 0, 0},
      {"isometric_grass_and_water.tmx", "Tile Layer 1", 625, 625, 4390, 1277085, 0, 0, 0},
      {"orthogonal-outside.tmx", "Ground", 1395, 1395, 222518, 155928667, 3, 0, 0},
      {"orthogonal-outside.tmx", "Fringe", 1395, 190, 39757, 30927678, 48, 0, 0},
      {"sewers.tmx", "Bottom", 2500, 2500, 68261, 87262668, 0, 0, 0},
      {"sewers.tmx", "Top", 2500, 30, 916, 281967, 0, 0, 0},
  };
  for (const Expect& e : all) {
    // Adds the file and layer to every failure reported in this pass of the loop, including those
    // from the unlabelled checks below.
    SCOPED_TRACE(std::string(e.file) + " " + e.layer);
    auto map = parseFile(dir_ + e.file);
    ASSERT_TRUE(map);
    const TMXLayerInfo* l = layerNamed(*map, e.layer);
    ASSERT_TRUE(l);
    // Both sizes are asserted before the loop, since it reads the two arrays with one index.
    ASSERT_EQ(l->gids.size(), e.tiles);
    ASSERT_EQ(l->flags.size(), e.tiles);
    size_t nonEmpty = 0;
    uint64_t sum = 0, weighted = 0;
    int h = 0, v = 0, d = 0;
    for (size_t i = 0; i < l->gids.size(); ++i) {
      // Ids and flags must not mix: no flip bit may stay in an id, and nothing but flip bits may
      // be in the flags. One bit left in an id would also throw the sums far off.
      EXPECT_EQ(l->gids[i] & TMX_FLIPPED_ALL, 0u);
      EXPECT_EQ(l->flags[i] & ~static_cast<uint32_t>(TMX_FLIPPED_ALL), 0u);
      nonEmpty += l->gids[i] != 0;
      sum += l->gids[i];
      // Ids 5 and 7 at indexes 2 and 3 add 10 + 21 = 31. Swapped they add 14 + 15 = 29, although
      // the plain sum is 12 both times.
      weighted += i * l->gids[i];
      // The comparison turns the bit into 0 or 1 before it is added. A tile with two flips counts
      // in both totals.
      h += (l->flags[i] & TMX_FLIPPED_HORIZONTALLY) != 0;
      v += (l->flags[i] & TMX_FLIPPED_VERTICALLY) != 0;
      d += (l->flags[i] & TMX_FLIPPED_DIAGONALLY) != 0;
    }
    EXPECT_EQ(nonEmpty, e.nonEmpty);
    EXPECT_EQ(sum, e.sum);
    EXPECT_EQ(weighted, e.weighted);
    EXPECT_EQ(h, e.h);
    EXPECT_EQ(v, e.v);
    EXPECT_EQ(d, e.d);
  }
}

TEST_F(TiledEditorMaps, ExternalTilesetsAndObjectDetails) {
  auto desert = parseFile(dir_ + "desert.tmx");
  ASSERT_TRUE(desert);
  const TMXTilesetInfo& ts = desert->tilesets[0];
  EXPECT_EQ(ts.name, "Desert");
  EXPECT_EQ(ts.source, "desert.tsx");
  EXPECT_EQ(ts.spacing, 1);
  EXPECT_EQ(ts.margin, 1);
  EXPECT_EQ(ts.tileCount, 48);

  auto outside = parseFile(dir_ + "orthogonal-outside.tmx");
  ASSERT_TRUE(outside);
  std::string type;
  // A colour is kept as the text the editor wrote, and only the type name tells it from a string.
  EXPECT_EQ(propValue(outside->properties, "enemyTint", &type), "#ffa33636");
  EXPECT_EQ(type, "color");
  const TMXObjectGroupInfo& objects = outside->objectGroups[0];
  EXPECT_EQ(objects.name, "Objects");
  const TMXObjectInfo& maggots = objects.objects[0];
  EXPECT_EQ(maggots.name, "maggots");
  EXPECT_EQ(maggots.type, "Location");
  EXPECT_EQ(maggots.x, 435);
  EXPECT_EQ(maggots.height, 99);
  EXPECT_EQ(propValue(maggots.properties, "spawncount", &type), "5");
  EXPECT_EQ(type, "int");
  // Object 12 is a tile object flipped horizontally: gid 2147483930.
  bool sawFlipped = false;
  // The object is looked up by its id, so the test does not depend on its place in the list.
  for (auto& o : objects.objects)
    if (o.id == 12) {
      sawFlipped = true;
      // The horizontal bit is worth 2147483648, and 2147483930 less that is 282. Object gids are
      // split in the same way as those of layers.
      EXPECT_EQ(o.gid, 282u);
      EXPECT_EQ(o.flags, static_cast<uint32_t>(TMX_FLIPPED_HORIZONTALLY));
    }
  // Without this the test would pass if object 12 were missing, since the checks in the loop would
  // never run.
  EXPECT_TRUE(sawFlipped);

  auto forest = parseFile(dir_ + "forest.tmx");
  ASSERT_TRUE(forest);
  EXPECT_EQ(forest->tilesets[0].name, "forest");
  // The tileset's tiles are 160 wide while the map's grid is 16: the two sizes are independent and
  // must not be taken from each other.
  EXPECT_EQ(forest->tilesets[0].tileWidth, 160);
  EXPECT_EQ(forest->objectGroups[3].name, "characters");
  EXPECT_EQ(forest->objectGroups[3].objects[0].gid, 14u);
}
