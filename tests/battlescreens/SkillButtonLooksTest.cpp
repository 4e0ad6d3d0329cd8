// What a skill button shows in each of its states: first cool-down, ready,
// charged, normal cool-down, passive and disabled.

#include <gtest/gtest.h>

#include <functional>

#include "BattleScreenKit.h"
#include "battlescreens/SkillDispatchItem.h"
#include "data/CSkillDataXml.h"
#include "engine/scene/GLProgram.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/ui/Text.h"

namespace battlescreens {
namespace {

using SRB = StartRecordBuilder;

// Drives one skill button through its states on a hand-stepped frame clock and compares its
// visible parts after each step. The fixture writes a two-row skill table and make() puts a button
// into the scene. The tests then change it by letting time pass, by calls on the button, or by
// static calls that reach it through its ids. expectLook() checks a whole state at once against a
// Look row. State carries over between steps, so their order matters.
class SkillButtonLooks : public BattleScreenTest {
 public:
  // The table has to be written before the skill data is created, because the cool-down lengths
  // the tests count on come from these rows.
  SkillButtonLooks() {
    // 7: 3 s first cool-down, 4 s normal; 8: no cool-down at all.
    env.writable().write("config/t_dict_skill.xml",
                         SRB::dump({{{"Fid", "7"}, {"Ffront_cd", "3"}, {"Fnormal_cd", "4"}},
                                    {{"Fid", "8"}, {"Ffront_cd", "0"}, {"Fnormal_cd", "0"}}}));
    if (CSkillDataXml* skills = CSkillDataXml::create()) scene->addChild(skills);
  }
  // The ones on either side of the skill are the values that startSkillCD(1, 7, 1) and
  // disableItem(1, 7, 1) pass again to reach this button. The result can be null, so callers
  // assert on it before use.
  SkillDispatchItem* make(int skill, int charges) {
    SkillDispatchItem* item = SkillDispatchItem::createItem("jn_xtu_7.png", 1, skill, 1, charges);
    if (item != nullptr) scene->addChild(item);
    return item;
  }
};

// Values of a hidden part are placeholders: percent counts only with overlay set and countdownText
// only with countdown set, so rows put 0 and an empty text there.
struct Look {
  bool inCD;
  bool overlay;
  float percent;  // of the overlay, when shown
  bool countdown;
  const char* countdownText;
  bool ready;       // "cd_ok"
  const char* num;  // nullptr: hidden
};

// A failed ASSERT leaves only this helper, not the calling test, which goes on with its next step.
void expectLook(SkillDispatchItem* item, const Look& look) {
  EXPECT_EQ(item->isInCD(), look.inCD);
  ASSERT_NE(item->getOverlay(), nullptr);
  EXPECT_EQ(item->getOverlay()->isVisible(), look.overlay);
  if (look.overlay) {
    EXPECT_FLOAT_EQ(item->getOverlay()->getPercentage(), look.percent);
  }
  EXPECT_EQ(item->getCountdown()->isVisible(), look.countdown);
  if (look.countdown) {
    EXPECT_EQ(item->getCountdown()->getString(), look.countdownText);
  }
  // The ready mark is checked by existence, not visibility: outside the ready state the child must
  // be gone.
  EXPECT_EQ(item->getChildByName("cd_ok") != nullptr, look.ready);
  auto* num = dynamic_cast<engine::ui::Text*>(item->getNodeNormal()->getChildByName("num"));
  ASSERT_NE(num, nullptr);
  EXPECT_EQ(num->isVisible(), look.num != nullptr);
  if (look.num != nullptr) {
    EXPECT_EQ(num->getString(), look.num);
  }
}

TEST_F(SkillButtonLooks, StatesTable) {
  SkillDispatchItem* item = make(7, 3);
  ASSERT_NE(item, nullptr);
  auto* select = item->getNodeNormal()->getChildByName("select");
  ASSERT_NE(select, nullptr);
  EXPECT_FALSE(select->isVisible());
  struct Step {
    const char* state;
    std::function<void()> act;
    Look look;
  };
  // In the 3 s first cool-down the text counts 3, 2 while the overlay stays at 100. After 1 + 2 s
  // the button is ready with 3 charges: two uses only lower the label, the third starts the 4 s
  // normal cool-down. There the overlay sweeps without text, so 1 s leaves (4 - 1) / 4 = 75
  // percent.
  const std::vector<Step> steps = {
      {"first cool-down", [] {}, {true, true, 100, true, "3", false, nullptr}},
      {"first cool-down a second later",
       [&] { frames.advance(1.0); },
       {true, true, 100, true, "2", false, nullptr}},
      {"ready with 3 charges",
       [&] { frames.advance(2.0); },
       {false, false, 0, false, "", true, "3"}},
      {"charged: 2 left",
       [] { SkillDispatchItem::startSkillCD(1, 7, 1); },
       {false, false, 0, false, "", true, "2"}},
      {"charged: 1 left",
       [] { SkillDispatchItem::startSkillCD(1, 7, 1); },
       {false, false, 0, false, "", true, "1"}},
      {"normal cool-down, the label still 1",
       [] { SkillDispatchItem::startSkillCD(1, 7, 1); },
       {true, true, 100, false, "", false, "1"}},
      {"normal cool-down sweeping",
       [&] { frames.advance(1.0); },
       {true, true, 75, false, "", false, "1"}},
      {"ready with no charges",
       [&] { frames.advance(3.0); },
       {false, false, 0, false, "", true, nullptr}},
      {"every later use cools down",
       [] { SkillDispatchItem::startSkillCD(1, 7, 1); },
       {true, true, 100, false, "", false, nullptr}},
      {"disabled",
       [] { SkillDispatchItem::disableItem(1, 7, 1); },
       {true, false, 0, false, "", false, nullptr}},
  };
  for (const Step& s : steps) {
    SCOPED_TRACE(s.state);
    s.act();
    expectLook(item, s.look);
  }
  // These checks rely on the last row having disabled the button: it then also refuses touches and
  // is drawn with a gray shader.
  EXPECT_FALSE(item->isTouchEnabled());
  auto* picture = dynamic_cast<engine::Sprite*>(item->getNodeNormal());
  ASSERT_NE(picture, nullptr);
  ASSERT_NE(picture->getGLProgram(), nullptr);
  EXPECT_NE(picture->getGLProgram()->getVertexShaderName().find("gray"), std::string::npos);
}

TEST_F(SkillButtonLooks, PassiveSkillNeverShowsAnOverlay) {
  SkillDispatchItem* item = make(8, 1);
  ASSERT_NE(item, nullptr);
  EXPECT_TRUE(item->isPassive());
  // A passive skill is neither cooling down nor marked ready, and passing time must not change
  // that.
  expectLook(item, {false, false, 0, false, "", false, nullptr});
  frames.advance(2.0);
  expectLook(item, {false, false, 0, false, "", false, nullptr});
}

TEST_F(SkillButtonLooks, UpdateNumShowsAndHidesTheCharges) {
  SkillDispatchItem* item = make(7, 1);
  ASSERT_NE(item, nullptr);
  auto* num = dynamic_cast<engine::ui::Text*>(item->getNodeNormal()->getChildByName("num"));
  ASSERT_NE(num, nullptr);
  item->updateNum(4);
  EXPECT_TRUE(num->isVisible());
  EXPECT_EQ(num->getString(), "4");
  EXPECT_EQ(item->getCharges(), 4);
  item->updateNum(0);
  EXPECT_FALSE(num->isVisible());
}

// Two paid clears per button; the third leaves the cool-down running.
TEST_F(SkillButtonLooks, TwoPaidClearsWorkAndAThirdDoesNothing) {
  // With a single charge no number is shown, and each use goes straight into a cool-down.
  SkillDispatchItem* item = make(7, 1);
  ASSERT_NE(item, nullptr);
  // Uses up the 3 s first cool-down, so that every use below starts the 4 s normal one.
  frames.advance(3.0);
  for (int clear = 1; clear <= 3; ++clear) {
    SCOPED_TRACE(testing::Message() << "clear " << clear);
    SkillDispatchItem::startSkillCD(1, 7, 1);
    frames.advance(1.0);
    ASSERT_TRUE(item->isInCD());
    item->clearSkillCD(true);
    if (clear <= 2) {
      expectLook(item, {false, false, 0, false, "", true, nullptr});
      EXPECT_EQ(item->getCDClear(), 2 - clear);
    } else {
      // Still 75 percent after 1 of 4 s: the refused clear neither ended nor restarted the
      // cool-down, so 3 more seconds finish it.
      expectLook(item, {true, true, 75, false, "", false, nullptr});
      EXPECT_EQ(item->getCDClear(), 0);
      // Its own cool-down still ends it.
      frames.advance(3.0);
      expectLook(item, {false, false, 0, false, "", true, nullptr});
    }
  }
}

}  // namespace
}  // namespace battlescreens
