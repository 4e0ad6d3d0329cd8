/*
 * Writes a config/ui.xml into a temporary folder, lets UIConfig read it through the engine's
 * search path, and checks the answers by layer name, resolution class and item name. A successful
 * init() also publishes the object through getUIConfig() and sets the global scales for the class
 * in RESOLUTION. That global must therefore be set before init(), and the fixture saves and
 * restores it with the scales. The last test looks placements up through seekPlacement(), which is
 * handed no UIConfig.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/base/AutoreleasePool.h"
#include "engine/storage/FileUtils.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"
#include "widgets/WidgetSeek.h"

namespace {

// The XML declaration must be the very first thing in the text, so nothing may come between the
// opening parenthesis and it. The tests rely on the pairs in here: two classes of LoadingLayer,
// two items named tip, and two incomplete entries at the end that are skipped with a log line.
const char* kUi = R"(<?xml version="1.0" encoding="utf-8"?>
<UIConfig>
  <Layer resolution="1" name="Resolution" plist="1.0"/>
  <Layer resolution="2" name="Resolution" plist="1.5"/>
  <Layer resolution="2" name="ResolutionFull" plist="1.25"/>
  <Layer resolution="2" name="ResolutionUnit"/>
  <Layer resolution="1" name="LoadingLayer" plist="ui/loading@1">
    <Item name="bar" anchor="0.5,0.5" offset="0,-100" size="300,20" rect="1,2,300,20"/>
  </Layer>
  <Layer resolution="2" name="LoadingLayer" plist="ui/loading@2">
    <Item name="bar" anchor="0.5,0.5" offset="0,-200" size="600,40" rect="2,4,600,40"/>
    <Item name="tip" anchor="0,1"/>
    <Item name="tip" anchor="1,0"/>
  </Layer>
  <Layer resolution="2" name="Shadowed" plist="ui/shadowed@2">
    <Item name="plist" anchor="0,0"/>
  </Layer>
  <Layer resolution="2" name="Sprite9">
    <Item name="ui/frame.png" rect="10,10,20,20"/>
  </Layer>
  <Layer name="NoClass"/>
  <Layer resolution="2" name="Odd"><Item anchor="1,1"/></Layer>
</UIConfig>
)";

class UIConfigTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::FileUtils::getInstance()->setSearchPaths({dir_.path()});
    // Saved before the lines below overwrite them. The scales then start at 0, so a test can tell
    // a scale that init() set from one it left alone.
    saved_ = {RESOLUTION, FSCALE, FSCALEFULL, FSCALE_UNIT};
    RESOLUTION = 2;
    FSCALE = FSCALEFULL = FSCALE_UNIT = 0;
  }
  void TearDown() override {
    engine::FileUtils::destroyInstance();
    RESOLUTION = saved_.res;
    FSCALE = saved_.s;
    FSCALEFULL = saved_.full;
    FSCALE_UNIT = saved_.unit;
    // Objects still waiting in the pool would otherwise be released during a later test and upset
    // its count of live objects.
    engine::AutoreleasePool::getInstance().drain();
  }
  testsupport::TempDir dir_;
  struct {
    int res;
    float s, full, unit;
  } saved_{};
};

TEST_F(UIConfigTest, LoadsPlacementsPerClassAndTheScalesOfTheCurrentClass) {
  dir_.write("config/ui.xml", kUi);
  // Taken before the UIConfig exists. The inner scope destroys it and the pool is drained before
  // the count is compared, so anything still held after that shows as a difference.
  long before = engine::Ref::liveCount();
  {
    testsupport::LogCapture log;
    UIConfig ui;
    ASSERT_TRUE(ui.init());
    EXPECT_EQ(UIConfig::getUIConfig(), &ui);
    EXPECT_TRUE(log.contains("UIConfig: Layer without resolution or name skipped"));
    EXPECT_TRUE(log.contains("UIConfig: Item without name in layer Odd skipped"));

    // RESOLUTION is 2, so the second Resolution layer applies; the first one would have given 1.0.
    EXPECT_FLOAT_EQ(FSCALE, 1.5f);
    EXPECT_FLOAT_EQ(FSCALEFULL, 1.25f);
    EXPECT_EQ(FSCALE_UNIT, 0.0f);  // a layer without plist leaves it as it was

    // Same layer name, two classes, two answers; nothing for a third class.
    EXPECT_EQ(ui.getPlist("LoadingLayer", 1), "ui/loading@1");
    EXPECT_EQ(ui.getPlist("LoadingLayer", 2), "ui/loading@2");
    EXPECT_EQ(ui.getPlist("LoadingLayer", 3), "");
    EXPECT_EQ(ui.getPlist("Sprite9", 2), "");  // layer without plist
    EXPECT_EQ(ui.getPlist("Missing", 2), "");
    EXPECT_EQ(ui.getPlist("Shadowed", 2), "");  // an item named "plist" replaced the attribute

    // The 9s occur nowhere in the file's placements, so a value that was not written stands out.
    engine::Vec2 anchor(9, 9), offset(9, 9);
    engine::Size size(9, 9);
    engine::Rect rect(9, 9, 9, 9);
    ASSERT_TRUE(ui.getUIInfo("LoadingLayer", 2, "bar", anchor, offset, size));
    EXPECT_FLOAT_EQ(offset.y, -200);
    EXPECT_FLOAT_EQ(size.width, 600);
    EXPECT_FLOAT_EQ(size.height, 40);
    // The class comes from the argument and not from RESOLUTION, which is still 2. With a Rect as
    // the last output the item's rect "1,2,300,20" is read instead of its size.
    ASSERT_TRUE(ui.getUIInfo("LoadingLayer", 1, "bar", anchor, offset, rect));
    EXPECT_FLOAT_EQ(rect.origin.x, 1);
    EXPECT_FLOAT_EQ(rect.size.width, 300);

    // The later of two items with one name wins; a missing offset is 0,0.
    ASSERT_TRUE(ui.getUIInfo("LoadingLayer", 2, "tip", anchor, offset));
    EXPECT_FLOAT_EQ(anchor.x, 1);
    EXPECT_FLOAT_EQ(anchor.y, 0);
    // offset came in with the y of a bar, so 0 shows that a missing offset is written and not
    // merely skipped.
    EXPECT_EQ(offset.x, 0.0f);
    EXPECT_EQ(offset.y, 0.0f);

    // Missing class, layer or item: false and the outputs untouched.
    engine::Vec2 a2(7, 7), o2(7, 7);
    EXPECT_FALSE(ui.getUIInfo("LoadingLayer", 3, "bar", a2, o2));
    EXPECT_FALSE(ui.getUIInfo("Missing", 2, "bar", a2, o2));
    EXPECT_FALSE(ui.getUIInfo("LoadingLayer", 2, "missing", a2, o2));
    EXPECT_FALSE(ui.getUIInfo("LoadingLayer", 2, "name", a2, o2));  // an attribute, not an item
    EXPECT_FLOAT_EQ(a2.x, 7);
    EXPECT_FLOAT_EQ(o2.y, 7);

    engine::Rect insets(5, 5, 5, 5);
    EXPECT_TRUE(ui.getResRect("Sprite9", 2, "ui/frame.png", insets));
    EXPECT_FLOAT_EQ(insets.size.width, 20);
    engine::Rect untouched(5, 5, 5, 5);
    EXPECT_FALSE(ui.getResRect("Sprite9", 2, "ui/other.png", untouched));
    EXPECT_FLOAT_EQ(untouched.origin.x, 5);
  }
  engine::AutoreleasePool::getInstance().drain();
  EXPECT_EQ(engine::Ref::liveCount(), before);
  EXPECT_EQ(UIConfig::getUIConfig(), nullptr);  // cleared by the destructor
}

TEST_F(UIConfigTest, FailuresLeaveThePointerNull) {
  struct Case {
    const char* what;
    const char* text;  // null: no file
    bool ok;
    const char* line;
  };
  // The case without a file must stay first: the folder is shared by all cases, and each later one
  // overwrites the file of the one before.
  const Case cases[] = {
      {"missing", nullptr, false, "can not read xml file"},
      {"empty", "", false, "can not read xml file"},
      {"not well-formed", "<UIConfig><Layer", false, "Parse xml(ui.xml) error = expected >"},
      {"no root", "<Other/>", true, nullptr},  // an empty table
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.text) dir_.write("config/ui.xml", c.text);
    testsupport::LogCapture log;
    UIConfig ui;
    EXPECT_EQ(ui.init(), c.ok);
    // Each ui lives for one round only, so the pointer has to be null again after every failure
    // and must name this round's object after the success.
    EXPECT_EQ(UIConfig::getUIConfig(), c.ok ? &ui : nullptr);
    if (c.line) {
      EXPECT_TRUE(log.contains(c.line)) << (log.lines().empty() ? "" : log.lines()[0]);
    }
    // Look-ups are allowed after a failed init() and find nothing. None of the texts has a
    // Resolution layer, so the scale keeps the 0 from SetUp().
    EXPECT_EQ(ui.getPlist("Resolution", 2), "");
    EXPECT_EQ(FSCALE, 0.0f);
  }
}

TEST_F(UIConfigTest, AScreensPlacementLookUpGivesOneLineNamingTheScreenWhenItIsMissing) {
  dir_.write("config/ui.xml", kUi);
  UIConfig ui;
  ASSERT_TRUE(ui.init());
  // Created after init(), because loading kUi logs two skipped entries that would break the exact
  // list of lines at the end.
  testsupport::LogCapture log;
  UIConfig::Placement found;
  // No class is passed, and the offset of -200 shows that the one in RESOLUTION is used; class 1
  // would give -100.
  ASSERT_TRUE(seekPlacement("LoadingLayer", "bar", found, "LoadingScreen"));
  EXPECT_EQ(found.offset, engine::Vec2(0, -200));
  EXPECT_EQ(found.size.width, 600);
  EXPECT_TRUE(log.lines().empty());

  UIConfig::Placement missing;
  missing.offset = engine::Vec2(7, 7);
  EXPECT_FALSE(seekPlacement("LoadingLayer", "knob", missing, "LoadingScreen"));
  EXPECT_EQ(missing.offset, engine::Vec2(7, 7)) << "untouched";
  // With the last argument true the line names the layer as well: LoadingLayer/knob instead of
  // knob.
  EXPECT_FALSE(seekPlacement("LoadingLayer", "knob", missing, "ChatScreen", true));
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"LoadingScreen: no placement knob",
                                                   "ChatScreen: no placement LoadingLayer/knob"}));
}

}  // namespace
