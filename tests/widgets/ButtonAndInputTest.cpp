// The node button (press scale, callback timing, click sound, fitted looks)
// and the text input (positions with the deterministic text metrics, the
// character limit with multi-byte and invalid UTF-8, keyboard by taps).

#include <gtest/gtest.h>

#include <string>

#include "WidgetsTestBase.h"
#include "engine/base/ObjectFactory.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Layer.h"
#include "support/TypingHook.h"
#include "widgets/CNodeButton.h"
#include "widgets/InputTextEx.h"

namespace {

// Checks two widgets against numbers that can be worked out by hand. The button tests build a
// CNodeButton from bare sized nodes, press it through the touch injector and read back the scale,
// visibility and place of its looks, while clicks are counted from the playEffect calls the audio
// double has noted. The input tests give the field the keyboard by a tap, send text through the
// typing hook and read the string, the field's place and the cursor. Both fixtures put a new
// widget on the scene of the shared WidgetsTest base.
engine::Node* look(float w, float h) {
  engine::Node* node = engine::Node::create();
  node->setContentSize(engine::Size(w, h));
  return node;
}

class NodeButtonTest : public widgetstest::WidgetsTest {
 protected:
  // The two looks stay reachable through the fixture, so a test can inspect them after the button
  // has taken them as children. Both are 100 x 40, which the expected sizes and scales below rely
  // on.
  CNodeButton* makeButton() {
    normal = look(100, 40);
    pressed = look(100, 40);
    CNodeButton* button = CNodeButton::create(normal, pressed, nullptr);
    button->setPosition(300, 300);
    scene->addChild(button);
    return button;
  }
  size_t clicks() { return audio()->callsOf("playEffect").size(); }

  engine::Node* normal = nullptr;
  engine::Node* pressed = nullptr;
};

TEST_F(NodeButtonTest, PressShrinksCallsBackOnTouchDownAndReleaseClicks) {
  CNodeButton* button = makeButton();
  EXPECT_EQ(button->getContentSize(), engine::Size(100, 40));  // the normal look's size
  // The look is centred in the button: half of 100 x 40.
  EXPECT_EQ(normal->getPosition(), engine::Vec2(50, 20));
  engine::Node* badge = look(10, 10);
  button->addChild(badge);  // a caller's own child shrinks too
  int presses = 0;
  button->setPressCallback([&](engine::Ref* sender) {
    EXPECT_EQ(sender, button);
    ++presses;
  });
  // 99 is a value the listener has to overwrite. If ENDED never arrived, the later check against 0
  // would fail instead of passing by accident.
  size_t clicksAtEnd = 99;
  button->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) clicksAtEnd = clicks();
  });
  const engine::Vec2 centre = testsupport::TouchInjector::worldCenterOf(button);
  touch.began(0, centre);
  EXPECT_EQ(presses, 1);  // before any release
  // A press takes 0.1 off the scale, so 1.0 becomes 0.9.
  EXPECT_FLOAT_EQ(normal->getScaleX(), 0.9f);
  EXPECT_FLOAT_EQ(badge->getScaleY(), 0.9f);
  EXPECT_TRUE(normal->isVisible());
  EXPECT_TRUE(pressed->isVisible());
  touch.ended(0, centre);
  EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
  EXPECT_FALSE(pressed->isVisible());
  EXPECT_EQ(clicksAtEnd, 0u);  // listeners first, then the sound
  ASSERT_EQ(clicks(), 1u);
  EXPECT_EQ(audio()->callsOf("playEffect").back().path, "sound/click.mp3");
}

// With the effect off, touch down neither scales nor shows the pressed look, and the press
// callback stays silent too. Listeners and the click sound do not depend on that switch.
TEST_F(NodeButtonTest, PressEffectOffKeepsLooksButStillClicks) {
  CNodeButton* button = makeButton();
  button->setPressedActionEnabled(false);
  int presses = 0, ended = 0;
  button->setPressCallback([&](engine::Ref*) { ++presses; });
  button->addTouchEventListener([&](engine::Ref*, engine::ui::Widget::TouchEventType type) {
    if (type == engine::ui::Widget::TouchEventType::ENDED) ++ended;
  });
  const engine::Vec2 centre = testsupport::TouchInjector::worldCenterOf(button);
  touch.began(0, centre);
  EXPECT_FLOAT_EQ(normal->getScaleX(), 1.0f);
  EXPECT_FALSE(pressed->isVisible());
  touch.ended(0, centre);
  EXPECT_EQ(presses, 0);
  EXPECT_EQ(ended, 1);
  EXPECT_EQ(clicks(), 1u);
}

// Each look gets its own factor, button size divided by look size. For 200 x 120 the normal look
// gets 200 / 100 = 2 and 120 / 40 = 3, and the disabled one 200 / 50 = 4 and 120 / 10 = 12.
TEST_F(NodeButtonTest, FixedSizeStretchesEachLookAndShrinksFromThere) {
  CNodeButton* button = makeButton();
  engine::Node* disabled = look(50, 10);
  button->setNodeDisabled(disabled);
  // The button otherwise takes the size of its normal look, so this comes before the fixed size is
  // set.
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(engine::Size(200, 120));
  EXPECT_FLOAT_EQ(normal->getScaleX(), 2.0f);
  EXPECT_FLOAT_EQ(normal->getScaleY(), 3.0f);
  EXPECT_FLOAT_EQ(disabled->getScaleX(), 4.0f);
  EXPECT_FLOAT_EQ(disabled->getScaleY(), 12.0f);
  EXPECT_EQ(normal->getPosition(), engine::Vec2(100, 60));
  touch.began(0, testsupport::TouchInjector::worldCenterOf(button));
  // The press subtracts 0.1 from the fitted scale and does not multiply it: 2.0 gives 1.9, where a
  // factor of 0.9 would give 1.8.
  EXPECT_FLOAT_EQ(normal->getScaleX(), 1.9f);
  EXPECT_FLOAT_EQ(normal->getScaleY(), 2.9f);
  // The press is ended here so that the disabled state is checked on a button that is not held
  // down.
  touch.cancelled(0, testsupport::TouchInjector::worldCenterOf(button));

  button->setEnabled(false);
  EXPECT_TRUE(disabled->isVisible());
  EXPECT_FALSE(normal->isVisible());
  EXPECT_EQ(button->getVirtualRenderer(), disabled);
}

// A width of 0 gives no factor for 300 / 0, so the look is left as it is, although its height of
// 30 could be fitted.
TEST_F(NodeButtonTest, ZeroSizedLookKeepsScaleOneAndItsPlace) {
  CNodeButton* button = makeButton();
  engine::Node* flat = look(0, 30);
  button->setNodePressed(flat);
  // Moved after it was handed over, so a later centring would show: it would put the look at (150,
  // 40).
  flat->setPosition(7, 8);
  button->ignoreContentAdaptWithSize(false);
  button->setContentSize(engine::Size(300, 80));
  EXPECT_FLOAT_EQ(flat->getScaleX(), 1.0f);
  EXPECT_EQ(flat->getPosition(), engine::Vec2(7, 8));
}

TEST_F(NodeButtonTest, ReplacingALookRemovesTheOldOneNextFrame) {
  CNodeButton* button = makeButton();
  size_t before = button->getChildrenCount();
  button->setNodeNormal(normal);   // the same node: nothing
  button->setNodeNormal(nullptr);  // clearing is not supported: nothing
  EXPECT_EQ(button->getChildrenCount(), before);
  EXPECT_EQ(button->getNodeNormal(), normal);
  // The test needs its own reference, because the button lets go of the old look in the next frame
  // and the parent is read after that.
  normal->retain();
  engine::Node* next = look(80, 80);
  button->setNodeNormal(next);
  EXPECT_EQ(button->getNodeNormal(), next);
  // The old look is still a child at this point, although the button already reports the new one
  // and has taken its size.
  EXPECT_EQ(normal->getParent(), button);
  EXPECT_EQ(button->getContentSize(), engine::Size(80, 80));
  frames.step();
  EXPECT_EQ(normal->getParent(), nullptr);
  normal->release();
}

TEST_F(NodeButtonTest, RegisteredWithTheObjectFactory) {
  engine::Ref* made = engine::ObjectFactory::getInstance()->create("CNodeButton");
  // The cast gives null both for an unknown name and for an object of another class, so one check
  // covers both.
  EXPECT_NE(dynamic_cast<CNodeButton*>(made), nullptr);
}

// ---- text input --------------------------------------------------------------------

class InputTextTest : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    input = CInputText::createWithPlaceHolder("name", "Arial", 20, engine::Size(300, 40));
    ASSERT_NE(input, nullptr);
    input->setPosition(100, 300);
    scene->addChild(input);
    field = input->getField();
    cursor = input->getChildByName("cursor");
  }
  // The field gives up the keyboard while it still exists, before the base fixture takes its turn.
  void TearDown() override {
    field->detachWithIME();
    WidgetsTest::TearDown();
  }
  void tapInside() { touch.tap({200, 300}); }

  CInputText* input = nullptr;
  CTextFieldTTFEx* field = nullptr;
  engine::Node* cursor = nullptr;
};

// The cursor stands 2 points after the visible text: 10 + 100 + 2 = 112 for ten characters. Thirty
// characters are 300 wide against 270 that can show, so the field moves to 270 - 300 = -30 and the
// cursor stops at 10 + 270 + 2 = 282.
TEST_F(InputTextTest, PositionsFollowTheTextWidth) {
  ASSERT_NE(field, nullptr);
  ASSERT_NE(cursor, nullptr);
  EXPECT_FALSE(cursor->isVisible());
  EXPECT_EQ(field->getMaxShowLen(), 270);
  EXPECT_EQ(field->getPosition(), engine::Vec2(10, 20));
  tapInside();
  testsupport::typeChars("abcdefghij");  // 10 points each at size 20
  EXPECT_EQ(input->getString(), "abcdefghij");
  EXPECT_FLOAT_EQ(cursor->getPositionX(), 112);
  EXPECT_FLOAT_EQ(field->getPositionX(), 10);
  testsupport::typeText(std::string(20, 'x'));  // 300 points: the end stays in view
  EXPECT_FLOAT_EQ(field->getPositionX(), -30);
  EXPECT_FLOAT_EQ(cursor->getPositionX(), 282);
  input->setString(std::string(30, 'y'));  // shows its beginning
  EXPECT_FLOAT_EQ(field->getPositionX(), 10);
  EXPECT_FLOAT_EQ(cursor->getPositionX(), 282);
  input->setString("");
  // Empty text is a case of its own: the cursor goes to 8, not to the 12 that a width of 0 would
  // give.
  EXPECT_FLOAT_EQ(cursor->getPositionX(), 8);
}

TEST_F(InputTextTest, LimitCountsCharactersNotBytes) {
  input->setMaxCount(10);
  tapInside();
  const std::string han = "\xe4\xb8\xad";  // one character, three bytes
  std::string ten;
  for (int i = 0; i < 10; ++i) ten += han;
  testsupport::typeChars(ten);
  // Ten characters are thirty bytes here, so a limit counted in bytes would have stopped after the
  // third.
  EXPECT_EQ(input->getString(), ten);
  testsupport::typeChars("a");
  EXPECT_EQ(input->getString(), ten);  // the eleventh is dropped
  input->setString("");
  testsupport::typeText("abcdefgh" + han + han + han);  // a paste keeps what fits
  // Eight letters leave room for two of the three characters, and the third is dropped whole.
  EXPECT_EQ(input->getString(), "abcdefgh" + han + han);
}

TEST_F(InputTextTest, TruncatedSequencesNeverReadPastTheEnd) {
  // The letters count one each and the cut four-byte sequence counts as one more, which makes 3.
  EXPECT_EQ(CTextFieldTTFEx::countChars("ab\xf0\x9f", 4), 3);
  EXPECT_EQ(CTextFieldTTFEx::charLength(reinterpret_cast<const unsigned char*>("\xf0"), 1), 1u);
  // Follower bytes without a lead byte count one each.
  EXPECT_EQ(CTextFieldTTFEx::countChars("\x80\x80", 2), 2);
  input->setMaxCount(2);
  tapInside();
  testsupport::typeText("ab\xf0\x9f");
  // The limit of 2 is used up by the letters, so the broken third character is dropped with both
  // its bytes.
  EXPECT_EQ(input->getString(), "ab");
  input->setString("");
  input->setMaxCount(1);
  testsupport::typeText("\xe4\xb8");  // a lead byte with one of its two followers
  // Only the upper bound is fixed: the field may keep or drop the two bytes, but must not gain
  // any.
  EXPECT_LE(input->getString().size(), 2u);
}

TEST_F(InputTextTest, TapsOpenAndCloseTheKeyboardAndGoOn) {
  auto* below = engine::Layer::create();
  scene->addChild(below, -1);
  int reached = 0;
  auto* listener = engine::EventListenerTouchOneByOne::create();
  // Returning true claims the touch, and the counter shows whether a tap got past the input to the
  // layer below.
  listener->onTouchBegan = [&](engine::Touch*, engine::Event*) {
    ++reached;
    return true;
  };
  below->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, below);

  tapInside();
  testsupport::typeText("a");
  EXPECT_EQ(input->getString(), "a");
  touch.tap({900, 600});  // outside: closes, and the tap still reaches below
  testsupport::typeText("b");
  EXPECT_EQ(input->getString(), "a");
  // Both taps so far were heard below, the one that opened the keyboard as well as the one that
  // closed it.
  EXPECT_EQ(reached, 2);

  // A hidden input must not open the keyboard, even when the tap lands where it stands.
  input->setVisible(false);
  tapInside();
  testsupport::typeText("c");
  EXPECT_EQ(input->getString(), "a");
}

}  // namespace
