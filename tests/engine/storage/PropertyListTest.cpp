/*
 * Turns property lists on disk into ValueMaps through FileUtils and checks the result. The tests
 * write files into a temporary folder that the fixture has made the default resource root, then
 * read them back by relative name. Values are compared by type as well as content, and LogCapture
 * shows what a read logged. A malformed list must give an empty map and a single line with its
 * fault; a file that is absent gives an empty map in silence.
 */
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "engine/base/Value.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

using engine::FileUtils;
using engine::Value;
using engine::ValueMap;
using testsupport::LogCapture;
using testsupport::TempDir;

namespace {

class PropertyListTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Destroying first means the root is set on a new instance, not on one an earlier test has
    // used.
    FileUtils::destroyInstance();
    FileUtils::getInstance()->setDefaultResourceRootPath(root.path());
  }
  void TearDown() override { FileUtils::destroyInstance(); }
  // A member, so the folder exists before SetUp and outlives TearDown.
  TempDir root{"plist"};
};

TEST_F(PropertyListTest, ReadsEveryKindOfValue) {
  root.write("particles/fire.plist", R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE plist PUBLIC "-//Apple//DTD PLIST 1.0//EN" "http://www.apple.com/DTDs/PropertyList-1.0.dtd">
<plist version="1.0">
<dict>
  <key>maxParticles</key><integer>250</integer>
  <key>duration</key><real>-1</real>
  <key>particleLifespan</key><real>0.75</real>
  <key>huge</key><integer>99999999999</integer>
  <key>textureFileName</key><string>fire.png</string>
  <key>empty</key><string></string>
  <key>on</key><true/>
  <key>off</key><false/>
  <key>metadata</key>
  <dict>
    <key>format</key><integer>2</integer>
    <key>sizes</key><array><integer>1</integer><real>2.5</real><string>x</string><dict/></array>
  </dict>
</dict>
</plist>
)");
  LogCapture capture;
  ValueMap m = FileUtils::getInstance()->getValueMapFromFile("particles/fire.plist");
  EXPECT_TRUE(capture.lines().empty());
  // Top-level keys only: the two keys inside metadata belong to its own map.
  EXPECT_EQ(m.size(), 9u);
  EXPECT_EQ(m["maxParticles"].getType(), Value::Type::INTEGER);
  EXPECT_EQ(m["maxParticles"].asInt(), 250);
  EXPECT_EQ(m["duration"].asDouble(), -1.0);
  EXPECT_EQ(m["particleLifespan"].asFloat(), 0.75f);
  // 99999999999 does not fit an int, so it is held at INT_MAX instead of wrapping.
  EXPECT_EQ(m["huge"].asInt(), INT_MAX);
  EXPECT_EQ(m["textureFileName"].asString(), "fire.png");
  EXPECT_EQ(m["empty"].getType(), Value::Type::STRING);
  EXPECT_TRUE(m["on"].asBool());
  EXPECT_EQ(m["off"].getType(), Value::Type::BOOLEAN);
  EXPECT_FALSE(m["off"].asBool());
  const ValueMap& meta = m["metadata"].asValueMap();
  EXPECT_EQ(meta.at("format").asInt(), 2);
  const auto& sizes = meta.at("sizes").asValueVector();
  ASSERT_EQ(sizes.size(), 4u);
  EXPECT_EQ(sizes[0].asInt(), 1);
  EXPECT_EQ(sizes[1].asDouble(), 2.5);
  EXPECT_EQ(sizes[2].asString(), "x");
  EXPECT_EQ(sizes[3].getType(), Value::Type::MAP);
}

TEST_F(PropertyListTest, FailuresGiveAnEmptyMap) {
  std::string deep = "<plist><dict><key>k</key>";
  // The 80 opening and 80 closing tags balance, so depth is the only fault in this text.
  for (int i = 0; i < 80; ++i) deep += "<array>";
  for (int i = 0; i < 80; ++i) deep += "</array>";
  deep += "</dict></plist>";
  struct Case {
    std::string body;
    std::string fault;
  };
  const std::vector<Case> cases = {
      {"not xml at all <", ""},
      {"<plist><array/></plist>", "no top-level <dict>"},
      {"<!-- only a comment -->", "no top-level <dict>"},
      {"<plist><dict><key>a</key></dict></plist>", "key \"a\" has no value"},
      {"<plist><dict><integer>1</integer></dict></plist>", "<integer> where a <key> was expected"},
      {"<plist><dict><key>a</key><blob/></dict></plist>", "unknown element <blob>"},
      {deep, "nested too deeply"},
  };
  // Each pass overwrites the same file and has its own capture, so the count of one line belongs
  // to that case alone.
  for (const auto& c : cases) {
    root.write("bad.plist", c.body);
    LogCapture capture;
    EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("bad.plist").empty());
    ASSERT_EQ(capture.lines().size(), 1u) << c.body;
    // rfind with position 0 matches only at the start, so this is a prefix test.
    EXPECT_EQ(capture.lines()[0].rfind("FileUtils: bad property list bad.plist: ", 0), 0u);
    EXPECT_NE(capture.lines()[0].find(c.fault), std::string::npos) << capture.lines()[0];
  }
  LogCapture capture;
  EXPECT_TRUE(FileUtils::getInstance()->getValueMapFromFile("missing.plist").empty());
  EXPECT_TRUE(capture.lines().empty());
}

TEST_F(PropertyListTest, BareDictRootIsAccepted) {
  root.write("a.plist", "<dict><key>a</key><string>b</string></dict>");
  ValueMap m = FileUtils::getInstance()->getValueMapFromFile("a.plist");
  EXPECT_EQ(m["a"].asString(), "b");
}

}  // namespace
