/*
 * Checks two parsers that work on file contents held in a string: one reads the size from a PNG
 * header, the other reads sprite sheet property lists in formats 0 to 3. Valid input comes from
 * fixture files, while bad input is either a fixture, a damaged copy of a good one or text written
 * in place. A refused input must return false with an error text, and a failed sheet parse must
 * also leave the output as it was.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "engine/scene/ImageHeader.h"
#include "engine/scene/SpriteSheetParser.h"

using engine::ImageHeader;
using engine::ImageSize;
using engine::SheetData;
using engine::SheetFrame;
using engine::SpriteSheetParser;

namespace {

// Reads in binary mode so that image bytes arrive unchanged. A file that cannot be opened gives an
// empty string and no error, so check the names used in the reject tests: an empty input is
// refused there as well.
std::string readFixture(const std::string& name) {
  std::ifstream in(std::string(GAME_FIXTURE_DIR) + "/ui/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(ImageHeader, ReadsSizeFromIhdr) {
  ImageSize size;
  std::string error;
  ASSERT_TRUE(ImageHeader::readPngSize(readFixture("btn_normal.png"), &size, &error)) << error;
  EXPECT_EQ(size.width, 100);
  EXPECT_EQ(size.height, 40);
  ASSERT_TRUE(ImageHeader::readPngSize(readFixture("sz_l.png"), &size, &error));
  EXPECT_EQ(size.width, 340);
  EXPECT_EQ(size.height, 44);
}

TEST(ImageHeader, RejectsBadHeaders) {
  const std::string good = readFixture("icon.png");
  // 24 bytes reach just to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
  // type, then 4 each for width and height.
  ASSERT_GE(good.size(), 24u);
  std::string zeroWidth = good;
  // Bytes 16 to 19 hold the width, highest byte first. Setting byte 16 to 0x7F below therefore
  // makes it more than two thousand million.
  zeroWidth[16] = zeroWidth[17] = zeroWidth[18] = zeroWidth[19] = 0;
  std::string huge = good;
  huge[16] = 0x7F;
  std::string wrongChunk = good;
  // Byte 12 is the first letter of the chunk type, so this is no longer IHDR.
  wrongChunk[12] = 'X';
  const std::string cases[] = {"", good.substr(0, 23), readFixture("not_a_png.png"), zeroWidth,
                               huge, wrongChunk};
  for (const std::string& c : cases) {
    ImageSize size;
    std::string error;
    EXPECT_FALSE(ImageHeader::readPngSize(c, &size, &error));
    EXPECT_FALSE(error.empty());
  }
}

// Returns the first frame of that name or null. The pointer refers into d.frames, so it is valid
// only while that list is unchanged.
const SheetFrame* find(const SheetData& d, const std::string& name) {
  for (const SheetFrame& f : d.frames) {
    if (f.name == name) return &f;
  }
  return nullptr;
}

TEST(SpriteSheetParser, ReadsEveryFormat) {
  struct Expect {
    const char* file;
    int format;
    const char* texture;
    const char* frame;
    float x, y, w, h;
    bool rotated;
    float ox, oy, origW, origH;
  } cases[] = {
      {"sheet0.plist", 0, "", "a0.png", 2, 4, 30, 20, false, 1.5f, -2, 34, 24},
      {"sheet1.plist", 1, "sheet.png", "b1.png", 10, 12, 40, 50, false, 0, 0, 44, 52},
      {"sheet2.plist", 2, "sheet.png", "btn_ok.png", 0, 0, 120, 48, false, 1, -1, 124, 50},
      {"sheet2.plist", 2, "sheet.png", "btn_ok_down.png", 0, 50, 120, 48, true, 0, 0, 120, 48},
      {"sheet3.plist", 3, "", "icon_gold.png", 4, 6, 20, 22, true, 2, 3, 24, 26},
  };
  // A rotated frame still reports its upright size: btn_ok_down.png is 120 by 48, the same as its
  // original size.
  for (const Expect& e : cases) {
    SheetData d;
    std::string error;
    ASSERT_TRUE(SpriteSheetParser::parse(readFixture(e.file), &d, &error)) << e.file << error;
    EXPECT_EQ(d.format, e.format) << e.file;
    EXPECT_EQ(d.textureFileName, e.texture) << e.file;
    const SheetFrame* f = find(d, e.frame);
    ASSERT_NE(f, nullptr) << e.frame;
    EXPECT_FLOAT_EQ(f->x, e.x) << e.frame;
    EXPECT_FLOAT_EQ(f->y, e.y) << e.frame;
    EXPECT_FLOAT_EQ(f->width, e.w) << e.frame;
    EXPECT_FLOAT_EQ(f->height, e.h) << e.frame;
    EXPECT_EQ(f->rotated, e.rotated) << e.frame;
    EXPECT_FLOAT_EQ(f->offsetX, e.ox) << e.frame;
    EXPECT_FLOAT_EQ(f->offsetY, e.oy) << e.frame;
    EXPECT_FLOAT_EQ(f->originalWidth, e.origW) << e.frame;
    EXPECT_FLOAT_EQ(f->originalHeight, e.origH) << e.frame;
  }
  SheetData d3;
  // The error pointer may be null when the caller does not want the text.
  ASSERT_TRUE(SpriteSheetParser::parse(readFixture("sheet3.plist"), &d3, nullptr));
  ASSERT_EQ(find(d3, "icon_gold.png")->aliases.size(), 1u);
  EXPECT_EQ(find(d3, "icon_gold.png")->aliases[0], "gold_alias.png");
}

TEST(SpriteSheetParser, RejectsBadSheets) {
  const std::string cases[] = {
      "",
      readFixture("truncated.plist"),
      readFixture("bad_frames.plist"),
      "<notplist/>",
      "<plist><dict><key>frames</key><dict><key>a</key><string>x</string></dict></dict></plist>",
      "<plist><dict><key>frames</key><dict><key>a</key><dict/></dict>"
      "<key>metadata</key><dict><key>format</key><integer>2</integer></dict></dict></plist>",
      "<plist><dict><key>frames</key><dict/><key>metadata</key><dict><key>format</key>"
      "<integer>7</integer></dict></dict></plist>",
  };
  for (const std::string& c : cases) {
    SheetData d;
    // A marker frame, so that a parser which clears or fills the output before failing is noticed.
    d.frames.push_back(SheetFrame{});
    std::string error;
    EXPECT_FALSE(SpriteSheetParser::parse(c, &d, &error)) << c;
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(d.frames.size(), 1u) << "output untouched on failure";
  }
}

TEST(SpriteSheetParser, ParsesNumberLists) {
  float v[4];
  // Braces only group: the nested pairs are read as one flat list, and the result is the count of
  // numbers stored.
  EXPECT_EQ(SpriteSheetParser::parseNumbers("{{1,2},{3.5,-4}}", v, 4), 4);
  EXPECT_FLOAT_EQ(v[2], 3.5f);
  EXPECT_FLOAT_EQ(v[3], -4.f);
  EXPECT_EQ(SpriteSheetParser::parseNumbers("{7, 8}", v, 2), 2);
  EXPECT_EQ(SpriteSheetParser::parseNumbers("{}", v, 2), 0);
  // 1e999 is too large even for a double, while 1e300 fits a double but not a float. Both count as
  // read and are stored as 0.
  EXPECT_EQ(SpriteSheetParser::parseNumbers("{1e999,2}", v, 2), 2);
  EXPECT_FLOAT_EQ(v[0], 0.f);
  EXPECT_EQ(SpriteSheetParser::parseNumbers("{1e300,-1e300}", v, 2), 2);
  EXPECT_FLOAT_EQ(v[0], 0.f);
  EXPECT_FLOAT_EQ(v[1], 0.f);
}

}  // namespace
