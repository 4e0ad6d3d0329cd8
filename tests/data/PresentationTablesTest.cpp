// The animation, sound, dialogue and skill effect tables.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TableFixture.h"
#include "data/CAnimationConfig.h"
#include "data/CSkillConfig.h"
#include "data/CSoundConfig.h"
#include "data/ConfigRow.h"
#include "data/Resolution.h"
#include "data/TalkConfig.h"
#include "engine/armature/Armature.h"
#include "engine/armature/ArmatureDataManager.h"
#include "engine/base/Array.h"
#include "engine/scene/SpriteFrame.h"
#include "engine/scene/SpriteFrameCache.h"
#include "support/LogCapture.h"
#include "widgets/ShareFunction.h"

namespace {

// Builds a sprite sheet plist that gives each name the same 16x16 frame at the origin. Frames
// therefore differ by name alone, which is enough because the tests compare the cached frame
// objects and not pixels.
std::string sheet(const std::vector<std::string>& names) {
  std::string t =
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
      "<key>frames</key><dict>";
  for (const std::string& n : names) {
    t += "<key>" + n +
         "</key><dict><key>frame</key><string>{{0,0},{16,16}}</string>"
         "<key>offset</key><string>{0,0}</string><key>sourceSize</key>"
         "<string>{16,16}</string></dict>";
  }
  return t +
         "</dict><key>metadata</key><dict><key>format</key><integer>1</integer></dict>"
         "</dict></plist>\n";
}

// Ids 1 to 7 go through createAnimate and ids 10 to 13 through createArmature. Each row isolates
// one condition: 1 plays once, 2 repeats, 3 ends before it starts, 4 starts at a frame no sheet
// has, 5 has no "@" in its path, 6 has a format that takes no number, and 7 has a huge range.
const char* kAnimations = R"(<AnimationConfig>
  <Animation id="1" name="fx_%02d.png" path="fx@" start="1" end="8" delay="0.1" repeat="0"
             offset="10,20" anchor="0.5,0"/>
  <Animation id="2" name="fx_%02d.png" path="fx@" start="1" end="3" delay="0.1" repeat="1" blend="1"/>
  <Animation id="3" name="fx_%02d.png" path="fx@" start="5" end="2" delay="0.1"/>
  <Animation id="4" name="fx_%02d.png" path="fx@" start="0" end="3" delay="0.1"/>
  <Animation id="5" name="plain_%d.png" path="plain" start="1" end="2" delay="0.1"/>
  <Animation id="6" name="fx_%s.png" path="fx@" start="1" end="2"/>
  <Animation id="7" name="fx_%02d.png" path="fx@" start="1" end="2000000000" delay="0.1"/>
  <Animation id="10" name="tank@" path="units" offset="5,5" stay="1"/>
  <Animation id="11" name="flag@" path="units"/>
  <Animation id="12" name="flag" path="units"/>
  <Animation id="13" name="ghost@" path="units"/>
</AnimationConfig>)";

// One name carries the class suffix, one does not, and "ghost" is absent. The armature lookup can
// thus hit at once, hit through its fallback, or fail.
const char* kArmatures = R"({"armatures": [
  {"name": "tank@2", "width": 96, "height": 64, "movements": [{"name": "normal", "frames": 30, "loop": true}]},
  {"name": "flag", "width": 20, "height": 40, "movements": [{"name": "wave", "frames": 20, "loop": true}]}
]})";

class PresentationTablesTest : public tabletest::TableTest {
 protected:
  void SetUp() override {
    TableTest::SetUp();
    // RESOLUTION is a global that tests here overwrite, so its value is kept for TearDown to put
    // back.
    previous_ = RESOLUTION;
    RESOLUTION = 2;
    std::vector<std::string> frames;
    // The literal zero stands in for the table's %02d, which works only for one-digit numbers: 8
    // gives "fx_08.png", but 10 would give "fx_010.png".
    for (int i = 1; i <= 8; ++i) frames.push_back("fx_0" + std::to_string(i) + ".png");
    dir_.write("fx@2.plist", sheet(frames));
    dir_.write("fx@1.plist", sheet({"fx_01.png"}));
    dir_.write("plain.plist", sheet({"plain_1.png", "plain_2.png"}));
    // Both files hold the same armatures, so a test can tell them apart only by the file name that
    // dataFileName returns.
    dir_.write("units2.ExportJson", kArmatures);
    dir_.write("units.ExportJson", kArmatures);
  }
  // Puts the global back so that tests run later in the same process do not inherit class 2.
  void TearDown() override { RESOLUTION = previous_; }
  int previous_ = 0;
};

TEST_F(PresentationTablesTest, FrameAnimationRunsOnceAndRemovesItsNode) {
  testsupport::LogCapture log;
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  // Loading this table logs nothing, unlike the skill, sound and talk tables, which log around
  // their init.
  EXPECT_TRUE(log.lines().empty());
  EXPECT_EQ(CAnimationConfig::getAnimationConfig(), t);
  EXPECT_EQ(t->getTag(), 1);
  engine::Sprite* sprite = t->createAnimate(1);
  ASSERT_NE(sprite, nullptr);
  engine::SpriteFrameCache* cache = engine::SpriteFrameCache::getInstance();
  EXPECT_TRUE(cache->isSpriteFramesWithFileLoaded("fx@2.plist"));
  EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("fx_01.png"));  // at once
  EXPECT_EQ(sprite->getPosition(), engine::Vec2(10, 20));
  EXPECT_EQ(sprite->getAnchorPoint(), engine::Vec2(0.5f, 0));
  scene_->addChild(sprite);
  // 0.45 s at 0.1 s a frame is four full delays, so the animation has moved from frame 1 to frame
  // 5.
  frames.advance(0.45);
  EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("fx_05.png"));
  EXPECT_EQ(sprite->getParent(), scene_);
  // Now at 0.75 s, seven delays have passed and frame 8 shows. The last frame keeps its own full
  // delay, so the sprite is still in the scene.
  frames.advance(0.3);
  EXPECT_EQ(sprite->getSpriteFrame(), cache->getSpriteFrameByName("fx_08.png"));
  EXPECT_EQ(sprite->getParent(), scene_);
  frames.advance(0.1);  // 8 x 0.1 s have passed: the sprite removed itself
  // The table is itself a child of the scene, so one child left means that only the sprite has
  // gone.
  ASSERT_EQ(scene_->getChildren().size(), 1u);
  EXPECT_EQ(scene_->getChildren().front(), t);
}

TEST_F(PresentationTablesTest, RepeatingAnimationStays) {
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  engine::Sprite* sprite = t->createAnimate(2);
  ASSERT_NE(sprite, nullptr);
  scene_->addChild(sprite);
  // Three frames of 0.1 s make a loop of 0.3 s, so 1.05 s falls in the fourth loop. A sprite that
  // played once would have removed itself long before.
  frames.advance(1.05);
  EXPECT_EQ(sprite->getParent(), scene_);
  EXPECT_NE(sprite->getSpriteFrame(), nullptr);
  EXPECT_EQ(sprite->getNumberOfRunningActions(), 1u);
  EXPECT_EQ(sprite->getBlendFunc(), ShareFunction::getAlphaBlend(1));
  EXPECT_EQ(t->createAnimate(1)->getBlendFunc(), engine::BlendFunc::DEFAULT);  // no "blend"
}

TEST_F(PresentationTablesTest, AnimationsWithoutFramesGiveNoNode) {
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  struct Case {
    int id;
    // The exact log expected for the id. An unknown id such as 99 gives null silently, while a
    // known but unplayable one says why.
    std::vector<std::string> lines;
  } cases[] = {
      {99, {}},
      {3, {"animation 3 has no first frame, not played"}},  // end below start
      {4, {"animation 4 has no first frame, not played"}},  // frame 0 is missing
      {6,
       {"format rejected: fx_%s.png", "format rejected: fx_%s.png",
        "animation 6 has no first frame, not played"}},
  };
  for (const auto& c : cases) {
    // A capture for each case keeps the lines of one id out of the comparison for the next.
    testsupport::LogCapture log;
    EXPECT_EQ(t->createAnimate(c.id), nullptr) << c.id;
    EXPECT_EQ(log.lines(), c.lines) << c.id;
  }
  // A range far beyond any sheet is cut, not walked.
  testsupport::LogCapture log;
  // Animation 7 still gets its node because its first frame is in the sheet. The numbers beyond
  // the sheet's 8 frames add no log lines of their own; only the cut is reported.
  engine::Sprite* longOne = t->createAnimate(7);
  ASSERT_NE(longOne, nullptr);
  EXPECT_EQ(log.lines(),
            std::vector<std::string>{"animation 7: frames 1 to 2000000000 cut to 1024"});
  // A sheet name without "@" takes no class.
  ASSERT_NE(t->createAnimate(5), nullptr);
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("plain.plist"));
}

TEST_F(PresentationTablesTest, SheetFollowsTheResolutionClass) {
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  // The class changes after the table was loaded. The sheet name must follow it, so it has to be
  // worked out at each call and not stored when the file is read.
  RESOLUTION = 1;
  EXPECT_EQ(CAnimationConfig::sheetName(t->getAnimationInfo(1)), "fx@1.plist");
  // Frames 2 to 8 are missing here and the animation is still created. Only a missing first frame
  // prevents it, as with animation 4.
  ASSERT_NE(t->createAnimate(1), nullptr);  // fx@1.plist has frame 1 only
  EXPECT_TRUE(engine::SpriteFrameCache::getInstance()->isSpriteFramesWithFileLoaded("fx@1.plist"));
  RESOLUTION = 2;
  EXPECT_EQ(CAnimationConfig::sheetName(t->getAnimationInfo(1)), "fx@2.plist");
}

TEST_F(PresentationTablesTest, ArmatureNamesResolveTheClassWithFallback) {
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  // An "@" in the name selects the data file of the class, "units2", and "@2" is also tried in the
  // armature name. Without it, as for id 12, both names are used as they stand.
  struct Case {
    int id;
    const char* file;
    const char* armature;  // null: none
  } cases[] = {{10, "units2.ExportJson", "tank@2"},
               {11, "units2.ExportJson", "flag"},  // "flag@2" is not there: "flag"
               {12, "units.ExportJson", "flag"},
               {13, "units2.ExportJson", nullptr},
               {99, "", nullptr}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    engine::Dictionary* record = t->getAnimationInfo(c.id);
    // Id 99 has no record, so there is nothing to pass to dataFileName, and the empty file name in
    // its case is not compared.
    if (record) {
      EXPECT_EQ(CAnimationConfig::dataFileName(record), c.file);
    }
    engine::Armature* armature = t->createArmature(c.id);
    if (!c.armature) {
      EXPECT_EQ(armature, nullptr);
      // The checks below dereference the armature, so the cases that expect none end here.
      continue;
    }
    ASSERT_NE(armature, nullptr);
    EXPECT_EQ(armature->getArmatureName(), c.armature);
    // createArmature returns an armature that is already playing; the test starts no movement
    // itself.
    EXPECT_TRUE(armature->getAnimation()->isPlaying());
  }
  EXPECT_EQ(t->createArmature(10)->getPosition(), engine::Vec2(5, 5));
  // Only row 10 has stay="1". A row without the attribute and an id without a row both answer
  // false.
  EXPECT_TRUE(t->isStay(10));
  EXPECT_FALSE(t->isStay(11));
  EXPECT_FALSE(t->isStay(99));
}

TEST_F(PresentationTablesTest, PreloadFillsTheArmatureStore) {
  auto* t = load<CAnimationConfig>("animation.xml", kAnimations);
  ASSERT_NE(t, nullptr);
  // Loading the table puts no armature into the store. This check makes sure that the entry found
  // below comes from preLoad(10).
  EXPECT_EQ(engine::ArmatureDataManager::getInstance()->getAnimationData("tank@2"), nullptr);
  // An unknown id must pass without effect or crash, since preLoad has no result to report it
  // with.
  t->preLoad(99);
  t->preLoad(10);
  EXPECT_NE(engine::ArmatureDataManager::getInstance()->getAnimationData("tank@2"), nullptr);
}

TEST_F(PresentationTablesTest, SkillsElementsConfigAndPreload) {
  // The first Element of skill 1001 names animation 10, and preloading the skill has to find that
  // row, so the animation table is loaded first.
  ASSERT_NE(load<CAnimationConfig>("animation.xml", kAnimations), nullptr);
  testsupport::LogCapture log;
  auto* t = load<CSkillConfig>("skill.xml", R"(<SkillConfig>
    <Skill id="1001" name="Barrage" hittime="0.5">
      <Element delay="0" animation="10" type="0"/>
      <Element delay="0.2" animation="0" animate="1" type="2" sound="5"/>
      <Element delay="0.4" type="1" move="100,0" duration="0.5"/>
      <Config Fattack_multiply="1.5" Fdamage_range="80"/>
      <Config Fattack_multiply="9"/>
    </Skill>
    <Skill id="1002" name="Plain"/>
  </SkillConfig>)");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CSkillConfig::init", "after CSkillConfig::init"}));
  EXPECT_EQ(CSkillConfig::getSkillConfig(), t);
  engine::Dictionary* skill = t->getSkillInfo(1001);
  ASSERT_NE(skill, nullptr);
  EXPECT_FLOAT_EQ(ConfigRow::floatValue(skill, "hittime"), 0.5f);
  // The Element children are kept as an array in file order, so index 1 is the second one, with
  // sound 5.
  auto* elements = dynamic_cast<engine::Array*>(skill->objectForKey("Element"));
  ASSERT_EQ(elements->count(), 3u);
  EXPECT_EQ(
      ConfigRow::intValue(dynamic_cast<engine::Dictionary*>(elements->objectAtIndex(1)), "sound"),
      5);
  auto* config = dynamic_cast<engine::Dictionary*>(skill->objectForKey("Config"));
  EXPECT_FLOAT_EQ(ConfigRow::floatValue(config, "Fattack_multiply"), 1.5f);  // the first
  engine::Dictionary* plain = t->getSkillInfo(1002);
  // The two kinds of child differ when absent: a skill without Config has no such key, while one
  // without Element still has an empty array that can be walked without a null check.
  EXPECT_EQ(plain->objectForKey("Config"), nullptr);
  EXPECT_EQ(dynamic_cast<engine::Array*>(plain->objectForKey("Element"))->count(), 0u);
  EXPECT_EQ(t->getSkillInfo(99), nullptr);
  t->preLoadSkill(99);
  t->preLoadSkill(1001);
  // Skill 1001 reached the store through animation 10, whose "tank@" becomes "tank@2" in class 2.
  EXPECT_NE(engine::ArmatureDataManager::getInstance()->getAnimationData("tank@2"), nullptr);
}

TEST_F(PresentationTablesTest, SoundsLaterDuplicateWinsAndGlobalPointer) {
  EXPECT_EQ(CSoundConfig::getSoundConfig(), nullptr);
  testsupport::LogCapture log;
  auto* t = load<CSoundConfig>("sound.xml", R"(<SoundConfig>
    <Sound id="1" path="sound/click.mp3"/>
    <Sound id="2" path="sound/old.mp3"/>
    <Other id="3" path="x"/>
    <Sound id="2" path="sound/new.mp3"/>
    <Sound path="sound/no_id.mp3"/>
  </SoundConfig>)");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(log.lines(),
            (std::vector<std::string>{"before CSoundConfig::init", "after CSoundConfig::init"}));
  EXPECT_EQ(CSoundConfig::getSoundConfig(), t);
  EXPECT_EQ(t->getTag(), 13);
  EXPECT_EQ(t->getSoundPath(1), "sound/click.mp3");
  EXPECT_EQ(t->getSoundPath(2), "sound/new.mp3");
  // A Sound without an id is not dropped; its id reads as 0 and it answers under that number.
  EXPECT_EQ(t->getSoundPath(0), "sound/no_id.mp3");
  // Id 3 belongs to an element that is not a Sound, so it is skipped, and an id with no entry
  // gives an empty path.
  EXPECT_EQ(t->getSoundPath(3), "");
  scene_->removeChild(t);
  // Removal from the scene may not destroy the table at once. The step lets the pending release
  // happen, and only then must the global pointer be null.
  frames.step();
  EXPECT_EQ(CSoundConfig::getSoundConfig(), nullptr);
}

// Every failure ends with the destructor's line and a null global. An empty file and malformed XML
// each log a reason, but a root of the wrong case or a file with only a comment fails without one.
TEST_F(PresentationTablesTest, BrokenSoundFilesFail) {
  struct Case {
    const char* text;
    std::vector<std::string> lines;
  } cases[] = {
      {"", {"before CSoundConfig::init", "not file", "~CSoundConfig"}},
      {"<SoundConfig><Sound></SoundConfig>",
       {"before CSoundConfig::init", "file error!", "~CSoundConfig"}},
      {"<soundconfig/>", {"before CSoundConfig::init", "~CSoundConfig"}},
      {"<!-- nothing -->", {"before CSoundConfig::init", "~CSoundConfig"}},
  };
  for (const auto& c : cases) {
    testsupport::LogCapture log;
    EXPECT_EQ(load<CSoundConfig>("sound.xml", c.text), nullptr) << c.text;
    EXPECT_EQ(log.lines(), c.lines) << c.text;
    EXPECT_EQ(CSoundConfig::getSoundConfig(), nullptr);
  }
}

TEST_F(PresentationTablesTest, TalksAppendTheirLines) {
  auto* t = load<TalkConfig>("talk.xml", R"(<TalkConfig>
    <Talk id="1">
      <Element person="2" pos="0" text="Commander, the enemy is here."/>
      <Element person="5" pos="1" text="Man the towers!"/>
      <Element text="No speaker"/>
    </Talk>
    <Talk id="2"/>
  </TalkConfig>)");
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(TalkConfig::getTalkConfig(), t);
  // The vector starts with two entries to show that getTalkInfo appends: the three lines of talk 1
  // land at indexes 2 to 4.
  std::vector<TalkConfig::TALK_INFO> lines(2);
  EXPECT_TRUE(t->getTalkInfo(1, lines));
  ASSERT_EQ(lines.size(), 5u);
  EXPECT_EQ(lines[2].person, 2);
  EXPECT_EQ(lines[3].pos, 1);
  EXPECT_EQ(lines[3].text, "Man the towers!");
  // The third line names no person, which reads as 0.
  EXPECT_EQ(lines[4].person, 0);
  // Talk 2 has no lines and talk 99 does not exist, yet both return true and add nothing. The
  // result cannot be used to tell whether a talk exists; the size can.
  EXPECT_TRUE(t->getTalkInfo(2, lines));
  EXPECT_TRUE(t->getTalkInfo(99, lines));
  EXPECT_EQ(lines.size(), 5u);

  testsupport::LogCapture log;
  EXPECT_EQ(load<TalkConfig>("talk.xml", ""), nullptr);
  EXPECT_EQ(log.lines(), (std::vector<std::string>{"before TalkConfig::init",
                                                   "can not read xml file", "~TalkConfig"}));
}

}  // namespace
