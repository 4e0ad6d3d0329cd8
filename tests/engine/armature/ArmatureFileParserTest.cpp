// The armature data file: what is kept, the defaults, and that a malformed
// file yields nothing with one line naming the file and the fault.

#include <gtest/gtest.h>

#include "engine/armature/ArmatureFileParser.h"
#include "support/LogCapture.h"

using namespace engine;

// Feeds JSON text to the armature parser and checks both the data it fills in and the log line it
// leaves on failure. One test reads a full armature beside one with only a name, which shows the
// defaults. A table then pairs malformed texts with their exact messages, and a last test uses
// extreme nesting. A failed parse returns false and leaves the output empty, even when an earlier
// armature in the same text was good.
TEST(ArmatureFileParser, KeepsSizeAnchorRateMovementsAndSortedEvents) {
  const std::string json = R"({
    "version": 2, "textures": ["ignored.png"],
    "armatures": [
      {"name": "tank", "width": 120, "height": 80.5, "anchorX": 0.25, "anchorY": 0,
       "frameRate": 24, "bones": [{"name": "hull"}],
       "movements": [
         {"name": "normal", "frames": 12, "loop": true},
         {"name": "fire", "frames": 6, "loop": false,
          "events": [{"frame": 4, "name": "late"}, {"frame": 1, "name": "muzzle"},
                     {"frame": 4, "name": "later"}]}
       ]},
      {"name": "bare"}
    ]})";
  std::vector<ArmatureData> out;
  testsupport::LogCapture logs;
  ASSERT_TRUE(ArmatureFileParser::parse(json, "a.ExportJson", out));
  // The text holds keys that ArmatureData does not show here, such as "version" and "bones"; they
  // neither fail the parse nor log.
  EXPECT_TRUE(logs.lines().empty());
  // An assertion that stops the test, because the lines below index both entries.
  ASSERT_EQ(out.size(), 2u);
  const ArmatureData& tank = out[0];
  EXPECT_EQ(tank.name, "tank");
  EXPECT_FLOAT_EQ(tank.width, 120);
  EXPECT_FLOAT_EQ(tank.height, 80.5f);
  EXPECT_FLOAT_EQ(tank.anchorX, 0.25f);
  EXPECT_FLOAT_EQ(tank.anchorY, 0);
  EXPECT_FLOAT_EQ(tank.frameRate, 24);
  ASSERT_EQ(tank.movements.size(), 2u);
  EXPECT_TRUE(tank.movements[0].loop);
  EXPECT_EQ(tank.movements[0].frames, 12);
  const MovementData* fire = tank.movement("fire");
  ASSERT_TRUE(fire);
  ASSERT_EQ(fire->events.size(), 3u);
  // The events come in as frames 4, 1, 4 and are sorted by frame. The two at frame 4 keep their
  // order in the file, so "late" stays before "later".
  EXPECT_EQ(fire->events[0].name, "muzzle");
  EXPECT_EQ(fire->events[1].name, "late");
  EXPECT_EQ(fire->events[2].name, "later");
  EXPECT_EQ(tank.movement("absent"), nullptr);

  const ArmatureData& bare = out[1];
  // With only a name given, the rate falls back to 60 and the anchor to the centre.
  EXPECT_FLOAT_EQ(bare.frameRate, 60);
  EXPECT_FLOAT_EQ(bare.anchorX, 0.5f);
  EXPECT_FLOAT_EQ(bare.anchorY, 0.5f);
  EXPECT_TRUE(bare.movements.empty());
}

TEST(ArmatureFileParser, MalformedFileAddsNothingAndLogsOneLine) {
  struct Case {
    std::string json;
    const char* line;
  };
  // Positions in the messages count from 0. Faults in an armature's own fields name it by
  // position, while faults inside its movements name it by its name. The rate 1e300 is a valid
  // JSON number but too large for a float, hence "out of range" and not "not a number".
  const std::vector<Case> cases = {
      {"", "Armature file f.ExportJson: bad JSON at offset 0 (The document is empty.)"},
      {"[1]", "Armature file f.ExportJson: the document is not an object"},
      {"{}", "Armature file f.ExportJson: the document: missing \"armatures\""},
      {R"({"armatures": {}})",
       "Armature file f.ExportJson: the document: \"armatures\" is not an array"},
      {R"({"armatures": [{"name": "ok"}, {"width": 3}]})",
       "Armature file f.ExportJson: armature 1: missing \"name\""},
      {R"({"armatures": [{"name": 7}]})",
       "Armature file f.ExportJson: armature 0: \"name\" is not a string"},
      {R"({"armatures": [{"name": "a", "frameRate": 0}]})",
       "Armature file f.ExportJson: armature 0: \"frameRate\" is not above 0"},
      {R"({"armatures": [{"name": "a", "frameRate": 1e300}]})",
       "Armature file f.ExportJson: armature 0: \"frameRate\" is out of range"},
      {R"({"armatures": [{"name": "a", "width": "wide"}]})",
       "Armature file f.ExportJson: armature 0: \"width\" is not a number"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "frames": 2.5}]}]})",
       "Armature file f.ExportJson: armature 'a' movement 0: \"frames\" is not an integer"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "loop": 1}]}]})",
       "Armature file f.ExportJson: armature 'a' movement 0: \"loop\" is not a boolean"},
      {R"({"armatures": [{"name": "a", "movements": [{"name": "m", "events": [{"frame": 1}]}]}]})",
       "Armature file f.ExportJson: armature 'a' movement 0 event 0: missing \"name\""},
  };
  for (const Case& c : cases) {
    // Starts with one element, so finding it empty afterwards proves that a failed parse clears
    // what was there.
    std::vector<ArmatureData> out(1);
    testsupport::LogCapture logs;
    EXPECT_FALSE(ArmatureFileParser::parse(c.json, "f.ExportJson", out)) << c.json;
    EXPECT_TRUE(out.empty()) << c.json;
    // Comparing the whole list also fails if a second line is logged.
    EXPECT_EQ(logs.lines(), std::vector<std::string>{c.line}) << c.json;
  }
}

TEST(ArmatureFileParser, DeeplyNestedInputFailsWithoutExhaustingTheStack) {
  // The 200000 brackets are never closed, so the text is malformed as well as deep. A parser that
  // recursed once per bracket could run out of stack before reaching the end.
  std::string json = "{\"armatures\": [" + std::string(200000, '[');
  std::vector<ArmatureData> out;
  testsupport::LogCapture logs;
  EXPECT_FALSE(ArmatureFileParser::parse(json, "deep.ExportJson", out));
  // Only the number of lines is checked, so the wording for this fault is left open.
  EXPECT_EQ(logs.lines().size(), 1u);
}
