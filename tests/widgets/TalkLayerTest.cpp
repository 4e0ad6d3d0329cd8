// The dialogue layer opened by the script function showTalk: a tap per
// line, one callTalkOver at the end, portraits left and right, touches kept
// from the screens below, a talk that replaces an open one, and a talk
// started from its own end event.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ScriptKit.h"
#include "data/TalkConfig.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Label.h"
#include "engine/scene/Layer.h"
#include "engine/scene/SpriteFrameCache.h"
#include "widgets/TalkLayer.h"

namespace {

using engine::Vec2;

// Sets up a scene with two talks, a script that records each end event, and a layer underneath
// that counts the touches reaching it. Tests open a talk from Lua, tap, and then read the layer
// and the script's variable.
class TalkLayerTest : public scriptkit::ScriptTest {
 protected:
  void SetUp() override {
    ScriptTest::SetUp();
    // The file has to be written before TalkConfig::create below, so that the table finds these
    // talks. Talk 1 mixes one-digit and three-digit persons and both sides, and talk 2 has a
    // single line, so one tap ends it.
    env.writable().write("config/talk.xml",
                         "<TalkConfig>"
                         "<Talk id=\"1\"><Element person=\"7\" pos=\"0\" text=\"one\"/>"
                         "<Element person=\"123\" pos=\"1\" text=\"two\"/>"
                         "<Element person=\"2\" pos=\"0\" text=\"three\"/></Talk>"
                         "<Talk id=\"2\"><Element person=\"3\" pos=\"1\" text=\"again\"/></Talk>"
                         "</TalkConfig>");
    TalkConfig* talks = TalkConfig::create();
    ASSERT_NE(talks, nullptr);
    scene->addChild(talks);
    // Each end event appends its id and a semicolon, so the string shows both the order and the
    // number of events: "1;" means exactly one end, of talk 1.
    load("talk.lua", "overs = '' function callTalkOver(id) overs = overs .. id .. ';' end");
    below = engine::Layer::create();
    scene->addChild(below, 0);
    auto* listener = engine::EventListenerTouchOneByOne::create();
    listener->onTouchBegan = [this](engine::Touch*, engine::Event*) {
      // Counts a touch only if the dialogue above let it through.
      ++belowTouches;
      return true;
    };
    engine::Director::getInstance()->getEventDispatcher()->addEventListenerWithSceneGraphPriority(
        listener, below);
  }
  // Finds the open dialogue by its tag, or gives null when there is none; line() uses the result
  // unchecked, so it needs an open talk.
  TalkLayer* talk() { return dynamic_cast<TalkLayer*>(scene->getChildByTag(1027)); }
  std::string line() {
    auto* label = dynamic_cast<engine::Label*>(talk()->getChildByTag(TalkLayer::kTextTag));
    return label != nullptr ? label->getString() : "<none>";
  }
  // Pictures missing from the cache are recorded by name, which lets a test see which portrait was
  // asked for without having the image.
  static bool probed(const std::string& frame) {
    const auto& missed = engine::SpriteFrameCache::getInstance()->getMissedNames();
    return std::find(missed.begin(), missed.end(), frame) != missed.end();
  }

  engine::Layer* below = nullptr;
  int belowTouches = 0;
};

TEST_F(TalkLayerTest, ThreeLinesTakeThreeTapsAndEndOnce) {
  ASSERT_EQ(run("LuaFunc:showTalk(1)"), 0);
  ASSERT_NE(talk(), nullptr);
  EXPECT_EQ(talk()->getLocalZOrder(), 1027);
  EXPECT_NE(talk()->getChildByTag(TalkLayer::kBoxTag), nullptr);
  EXPECT_EQ(talk()->getTalkID(), 1);
  EXPECT_EQ(line(), "one");
  touch.tap(Vec2(640, 600));
  EXPECT_EQ(line(), "two");
  touch.tap(Vec2(10, 10));
  EXPECT_EQ(line(), "three");
  EXPECT_EQ(text("overs"), "");
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(text("overs"), "1;");
  // The end event has fired and the id is already -1, but the layer stays in the scene until the
  // next frame. It still takes touches in that time, and they must not fire a second end.
  EXPECT_EQ(talk()->getTalkID(), -1);
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(text("overs"), "1;") << "a tap before the removal does nothing";
  EXPECT_EQ(belowTouches, 0) << "the dialogue takes every touch";
  frames.step();
  EXPECT_EQ(talk(), nullptr) << "it removed itself";
  touch.tap(Vec2(640, 360));
  EXPECT_EQ(belowTouches, 1);
}

TEST_F(TalkLayerTest, PortraitsSitLeftOrRightAndTheTextBesideThem) {
  ASSERT_EQ(run("LuaFunc:showTalk(1)"), 0);
  engine::Node* portrait = talk()->getChildByTag(TalkLayer::kPortraitTag);
  engine::Node* label = talk()->getChildByTag(TalkLayer::kTextTag);
  ASSERT_NE(portrait, nullptr);
  ASSERT_NE(label, nullptr);
  EXPECT_TRUE(probed("dh_rw_07.png")) << "two digits at least";
  EXPECT_EQ(portrait->getAnchorPoint(), Vec2(0, 0));
  EXPECT_EQ(portrait->getPosition(), Vec2(0, 0));
  // The text starts where the left portrait ends, so its x follows the picture's width.
  EXPECT_EQ(label->getPosition(), Vec2(portrait->getBoundingBox().getMaxX(), 0));

  touch.tap(Vec2(640, 360));
  // Both pointers are fetched again because a new line brings a new portrait, and the old nodes
  // may be gone.
  portrait = talk()->getChildByTag(TalkLayer::kPortraitTag);
  label = talk()->getChildByTag(TalkLayer::kTextTag);
  EXPECT_TRUE(probed("dh_rw_123.png"));
  EXPECT_EQ(portrait->getAnchorPoint(), Vec2(1, 0));
  // On the right side the portrait is anchored by its lower right corner at x = 1280, and the text
  // goes to a fixed x of 50.
  EXPECT_EQ(portrait->getPosition(), Vec2(1280, 0));
  EXPECT_EQ(label->getPosition(), Vec2(50, 0));
  int portraits = 0;
  for (engine::Node* child : talk()->getChildren())
    if (child->getTag() == TalkLayer::kPortraitTag) ++portraits;
  EXPECT_EQ(portraits, 1) << "the previous line's portrait went";
}

TEST_F(TalkLayerTest, ATalkWithoutLinesEndsInsideShowTalk) {
  // Talk 99 is not in the table. The script copies overs right after the call, so seen can hold
  // "99;" only if the end event ran inside showTalk.
  ASSERT_EQ(run("LuaFunc:showTalk(99) seen = overs"), 0);
  EXPECT_EQ(text("seen"), "99;") << "before the script's call returned";
  frames.step();
  EXPECT_EQ(talk(), nullptr);
}

TEST_F(TalkLayerTest, AnotherTalkReplacesTheOpenOneMidWay) {
  ASSERT_EQ(run("LuaFunc:showTalk(1)"), 0);
  touch.tap(Vec2(640, 360));
  ASSERT_EQ(line(), "two") << "talk 1 is open on its second line";
  ASSERT_EQ(run("LuaFunc:showTalk(2)"), 0);
  frames.step();
  int talks = 0;
  // Counting all the children matters here, since a lookup by tag returns one match and would hide
  // a second dialogue left open.
  for (engine::Node* child : scene->getChildren())
    if (dynamic_cast<TalkLayer*>(child) != nullptr) ++talks;
  EXPECT_EQ(talks, 1);
  ASSERT_NE(talk(), nullptr);
  EXPECT_EQ(talk()->getTalkID(), 2);
  EXPECT_EQ(line(), "again");
  EXPECT_EQ(text("overs"), "") << "a replaced talk does not end";
}

TEST_F(TalkLayerTest, ATalkStartedFromTheEndOfTheLastReplacesIt) {
  // This script redefines callTalkOver so that the end of talk 2 opens talk 1, while the layer of
  // talk 2 is still handling the tap.
  load("chain.lua", R"(
    overs = ''
    function callTalkOver(id)
      overs = overs .. id .. ';'
      if id == 2 then LuaFunc:showTalk(1) end
    end
  )");
  ASSERT_EQ(run("LuaFunc:showTalk(2)"), 0);
  EXPECT_EQ(line(), "again");
  frames.step();              // the first layer is held by the scene alone now
  touch.tap(Vec2(640, 360));  // ends talk 2 inside its own touch handler
  EXPECT_EQ(text("overs"), "2;");
  ASSERT_NE(talk(), nullptr);
  EXPECT_EQ(talk()->getTalkID(), 1);
  EXPECT_EQ(line(), "one");
  // Any removal still pending from the old layer runs in this frame; it must take that layer only
  // and leave talk 1 in place.
  frames.step();
  int talks = 0;
  for (engine::Node* child : scene->getChildren())
    if (dynamic_cast<TalkLayer*>(child) != nullptr) ++talks;
  EXPECT_EQ(talks, 1);
  EXPECT_EQ(talk()->getTalkID(), 1) << "the new talk is not removed by the old one's end";
}

}  // namespace
