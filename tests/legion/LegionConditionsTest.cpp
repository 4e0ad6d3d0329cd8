// Founding a legion (the name's width, the gold or the diamonds for it, the
// request) and the legion settings (the stored conditions, clamped, and
// the request), with the one condition stepper both use, driven by touches
// and the frame stepper.
#include "LegionKit.h"
#include "data/CSysParam.h"
#include "widgets/ShareFunction.h"

namespace {

using namespace legionkit;

// Opens the founding and settings screens on prepared player data, works their controls, and
// checks the request each sends. Gold, diamonds and the stored legion sit in static IPublicData
// fields, so a test sets them before the step that reads them. Arrows get injected touches at
// their world position, with frames advanced to run the hold timer, while the create button is
// pressed directly through its handler. Sent requests are read back by number, 72 for founding and
// 69 for settings, and they pile up over a test.
class LegionConditions : public LegionTest {
 protected:
  LegionBuildLayer* openFounding() {
    LegionBuildLayer* build = LegionBuildLayer::createWithType(LegionBaseLayer::TYPE_LEGIONBUILD);
    EXPECT_NE(build, nullptr);
    // Lets the unfolding finish: a new panel starts at horizontal scale 0, and the arrow positions
    // used for touches need it at full width.
    frames.advance(0.3f);
    return build;
  }
  static void name(LegionBuildLayer* build, const std::string& text) { build->getInput()->setString(text); }
  static void create(LegionBuildLayer* build) { press(build, widget(build->getRoot(), "create_btn")); }
  std::string shown(LegionConditionsLayer* screen, int condition) {
    return screen->getConditionLabel(condition)->getString();
  }
  Vec2 at(LegionConditionsLayer* screen, const char* arrow) {
    return testsupport::TouchInjector::worldCenterOf(widget(screen->getRoot(), arrow));
  }
};

// The expected widths all equal half of bytes plus characters, rounded up. Seven letters give (7 +
// 7) / 2 = 7 and seven three-byte characters (21 + 7) / 2 = 14. Five four-byte characters give 25
// / 2, so 13, and six give 30 / 2 = 15, one over the limit.
TEST_F(LegionConditions, NamesUpToFourteenWidePassFifteenIsRefused) {
  // More than the 40000 a founding takes, so a missing request can be put down to the name and not
  // to the gold.
  IPublicData::m_nGold = 50000;
  LegionBuildLayer* build = openFounding();
  const std::string four = "\xF0\x9F\x98\x80";
  struct Case {
    std::string name;
    int width;
    bool sent;
  };
  const Case cases[] = {{"abcdefg", 7, true},
                        {"\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD\xE4\xB8\xAD", 14, true},
                        {four + four + four + four + four, 13, true},
                        {four + four + four + four + four + four, 15, false}};
  size_t expected = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    EXPECT_EQ(LegionBuildLayer::nameWidth(c.name), c.width);
    CPromptMsg::m_lLastTime = 0;
    name(build, c.name);
    create(build);
    // The bool adds 1 or 0. Earlier requests stay in the list, so the check compares a running
    // total: 1, 2, 3, and still 3 after the refused name.
    expected += c.sent;
    EXPECT_EQ(requests<msg::create_legion_send>(72).size(), expected);
    if (!c.sent) {
      EXPECT_TRUE(promptShown(175));
    }
  }
  // An empty name is refused another way than a wide one: a dialog with text 155 instead of the
  // prompt 175, and again no request.
  name(build, "");
  create(build);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(155));
  EXPECT_EQ(requests<msg::create_legion_send>(72).size(), expected);
}

// Exactly 40000 is enough, so no diamond dialog comes between the press and the request.
TEST_F(LegionConditions, FoundingWithFortyThousandGoldSendsTheEntriesAtOnce) {
  IPublicData::m_nGold = 40000;
  LegionBuildLayer* build = openFounding();
  EXPECT_EQ(shown(build, 0), msgTxt(439));
  EXPECT_EQ(shown(build, 1), "Level") << "the layout's text until the first step";
  EXPECT_EQ(shown(build, 2), "Rank");
  name(build, "Hawks");
  dynamic_cast<engine::ui::TextField*>(widget(build->getRoot(), "TextField_7"))->setString("We ride.");
  create(build);
  EXPECT_EQ(dialogs(), 0u);
  const auto sent = requests<msg::create_legion_send>(72);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title(), "Hawks");
  EXPECT_EQ(sent[0].desc(), "We ride.");
  // Nothing was stepped, so these are the opening values. The join mode goes out as its own index,
  // 1, while the level goes out as index + 1, here 0 + 1.
  EXPECT_EQ(sent[0].apply_cond(), 1);
  EXPECT_EQ(sent[0].apply_lv(), 1);
  EXPECT_EQ(sent[0].apply_rank(), 1);
  EXPECT_EQ(sent[0].uid(), kPlayer);
}

TEST_F(LegionConditions, MissingGoldIsOfferedForDiamondsOrRefusedWhenTheyAreTooFew) {
  // One gold short of 40000, so the price asked below is that of a single gold.
  IPublicData::m_nGold = 39999;
  const int d = CSysParam::goldToDiamond(1);
  // With a price of 0, d - 1 would be negative and there would be no "too few" case to try.
  ASSERT_GT(d, 0);
  LegionBuildLayer* build = openFounding();
  name(build, "Hawks");
  IPublicData::m_nDiamond = d - 1;
  create(build);
  EXPECT_EQ(dialogText("desc_lab"), msgTxt(3));
  // Confirming the refusal must only close the matter; the empty request list shows that it does
  // not found the legion.
  pressDialog("ok_btn");
  EXPECT_TRUE(requests<msg::create_legion_send>(72).empty());

  IPublicData::m_nDiamond = d;
  create(build);
  std::string offer;
  // The offer's text takes the diamonds first and then the missing gold, which is 1 here.
  ASSERT_TRUE(ShareFunction::formatInts(msgTxt(154), {d, 1}, offer));
  EXPECT_EQ(dialogText("desc_lab"), offer);
  // What was entered when asked goes out, whatever is typed meanwhile.
  name(build, "Later");
  pressDialog("ok_btn");
  const auto sent = requests<msg::create_legion_send>(72);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].title(), "Hawks");
}

TEST_F(LegionConditions, ATapStepsOnceAHoldRepeatsToTheEndAndACancelStops) {
  IPublicData::m_nGold = 40000;
  LegionBuildLayer* build = openFounding();
  const Vec2 right = at(build, "right2_btn");
  touch.began(0, right);
  frames.advance(0.1f);
  touch.ended(0, right);
  // The step comes with the touch's end, well before the 0.8 s hold. Index 1 is shown as level 2.
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 1);
  EXPECT_EQ(shown(build, 1), "2" + msgTxt(769));
  // Waits far beyond the 0.8 s delay, so a hold timer left running by the tap would show up as
  // more steps.
  frames.advance(2.f);
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 1) << "no hold after the tap";

  // Cancelled before 0.8 s: no step.
  touch.began(0, right);
  frames.advance(0.5f);
  touch.cancelled(0, right);
  frames.advance(1.f);
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 1);

  // Held: one step every 0.16 s from 0.8 s, cancelled in the repeat.
  touch.began(0, right);
  frames.advance(0.8f + 0.16f * 3 + 0.05f);
  // The hold lasted 1.33 s and began at index 1. Steps counted from 0.8 s or from 0.96 s give 5 or
  // 4, and the range 3 to 5 leaves room for frame rounding.
  const int reached = build->currentIndex(LegionConditionsLayer::COND_LEVEL);
  EXPECT_GE(reached, 3);
  EXPECT_LE(reached, 5);
  touch.cancelled(0, right);
  frames.advance(1.f);
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), reached);

  // Held to the end: index 99 and no further.
  touch.began(0, right);
  // Room for about 100 steps, while at most 96 are needed from index 3 or higher to reach 99. The
  // surplus steps, and the touch's end, must leave the index there.
  frames.advance(0.8f + 0.16f * 100);
  touch.ended(0, right);
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 99);
  EXPECT_EQ(shown(build, 1), "100" + msgTxt(769));
  // The left arrow at the first join mode changes nothing.
  for (int i = 0; i < 3; ++i) {
    touch.began(0, at(build, "left1_btn"));
    touch.ended(0, at(build, "left1_btn"));
  }
  // The mode opens at 1, so the first of the three taps takes it to 0 and the other two meet the
  // lower end without wrapping round.
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_MODE), 0);
  name(build, "Hawks");
  create(build);
  const auto sent = requests<msg::create_legion_send>(72);
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].apply_lv(), 100);
  EXPECT_EQ(sent[0].apply_cond(), 0);
}

TEST_F(LegionConditions, ASecondTouchDownReArmsTheHold) {
  IPublicData::m_nGold = 40000;
  LegionBuildLayer* build = openFounding();
  const Vec2 right = at(build, "right2_btn");
  touch.began(0, right);
  frames.advance(0.5f);
  touch.ended(0, right);  // a tap: one step
  frames.advance(0.1f);
  touch.began(0, right);
  // 0.8 s after the first touch-down, 0.2 s after the second: still no repeat.
  frames.advance(0.6f);
  // By now 1.2 s have passed since the first touch-down and 0.6 s since the second. A timer still
  // counting from the first would have stepped already; the 1 is the tap's own step.
  EXPECT_EQ(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 1);
  // Brings the second hold to 0.98 s, just past 0.8 + 0.16 = 0.96 s, so at least one repeat is due
  // whether it starts at 0.8 s or one interval later.
  frames.advance(0.2f + 0.16f + 0.02f);
  EXPECT_GE(build->currentIndex(LegionConditionsLayer::COND_LEVEL), 2) << "0.8 s after the second";
  touch.ended(0, right);
}

// Stored values are forced into mode 0 to 2, level 1 to 100 and rank 1 to 17, so 7, 300, 40 become
// 2, 100, 17. INT_MIN also guards the order of work: subtracting 1 to get an index before clamping
// would overflow.
TEST_F(LegionConditions, SettingsOpenOnTheStoredConditionsClampedAndSendThemBackWithTheNotice) {
  struct Case {
    int cond, lv, rank;
    int sentCond, sentLv, sentRank;
  };
  const Case cases[] = {{2, 30, 5, 2, 30, 5},
                        {0, 0, 0, 0, 1, 1},
                        {7, 300, 40, 2, 100, 17},
                        {INT_MIN, INT_MIN, INT_MIN, 0, 1, 1}};
  ownLegion(9, 3);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cond);
    msg::get_legion_info_reply stored = Legion(9, {Mate(kPlayer, 3, 10, 0)});
    stored.set_apply_cond(c.cond);
    stored.set_apply_lv(c.lv);
    stored.set_apply_rank(c.rank);
    // Must be stored before the screen is created, since the labels are checked straight after
    // creation with no refresh between.
    IPublicData::m_legion_member_info = stored;
    LegionManagerLayer* settings = LegionManagerLayer::createWithType(LegionBaseLayer::TYPE_LEGIONMANAGER);
    ASSERT_NE(settings, nullptr);
    EXPECT_EQ(settings->getNotice()->getString(), "Drill at eight.");
    // Mode and rank texts are found by offset: mode 2 is text 440 and rank 17 is text 667. The
    // level is its number followed by text 769.
    EXPECT_EQ(shown(settings, 0), msgTxt(438 + c.sentCond));
    EXPECT_EQ(shown(settings, 1), std::to_string(c.sentLv) + msgTxt(769));
    EXPECT_EQ(shown(settings, 2), msgTxt(650 + c.sentRank));
    press(settings, widget(settings->getRoot(), "create_btn"));
    const auto sent = requests<msg::manage_legion_send>(69);
    ASSERT_FALSE(sent.empty());
    // Requests of earlier cases are still in the list, so the last one is this case's.
    EXPECT_EQ(sent.back().apply_cond(), c.sentCond);
    EXPECT_EQ(sent.back().apply_lv(), c.sentLv);
    EXPECT_EQ(sent.back().apply_rank(), c.sentRank);
    EXPECT_EQ(sent.back().desc(), "Drill at eight.");
    EXPECT_EQ(sent.back().legion_id(), 9);
    // Removed so that the next case opens a fresh screen on its own stored values.
    settings->removeFromParent();
  }
}

TEST_F(LegionConditions, TheAuthorityButtonOpensTheTableAboveTheSettings) {
  ownLegion(9, 3);
  IPublicData::m_legion_member_info = Legion(9, {Mate(kPlayer, 3, 10, 0)});
  LegionManagerLayer* settings = LegionManagerLayer::createWithType(LegionBaseLayer::TYPE_LEGIONMANAGER);
  ASSERT_NE(settings, nullptr);
  press(settings, widget(settings->getRoot(), "authority_btn"));
  press(settings, widget(settings->getRoot(), "authority_btn"));
  size_t tables = 0;
  // Counts by node name among the scene's children, each match adding 1, because a lookup by kind
  // would return one table even if there were two.
  for (engine::Node* child : scene->getChildren()) tables += child->getName() == "legionauthority";
  EXPECT_EQ(tables, 1u) << "a second press opens no second table";
  LegionBaseLayer* table = LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONAUTHORITY);
  ASSERT_NE(table, nullptr);
  // The same z-order, added later: drawn above.
  EXPECT_EQ(table->getLocalZOrder(), settings->getLocalZOrder());
  EXPECT_GT(table->getOrderOfArrival(), settings->getOrderOfArrival());
  table->closeSelf();
  // Closing is queued as an action, so the table leaves on this step; the settings below must
  // still be found afterwards.
  frames.step();
  EXPECT_EQ(LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONMANAGER), settings);
}

}  // namespace
