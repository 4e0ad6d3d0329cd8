/*
 * Checks how typed text reaches the field widgets: which one holds the keyboard, what an insert or
 * a delete leaves behind, and where the length limit cuts. Keystrokes are faked with typeText,
 * typeChars and deleteBackward, which go to whichever field is attached, so a test attaches by
 * touch or by attachWithIME before its typing can land. Outcomes are read from the fields' getters
 * and from logs the tests keep: a string of event letters for TextField, and a list of texts for
 * the subclass that overrides setString.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/TextField.h"
#include "engine/ui/TextFieldTTF.h"
#include "support/TypingHook.h"
#include "support/WidgetTestBed.h"

using namespace engine;
using namespace engine::ui;
using testsupport::deleteBackward;
using testsupport::typeChars;
using testsupport::typeText;

namespace {

const std::string kZh = "\xE4\xB8\xAD";  // one 3-byte code point

class TextInputTest : public testsupport::WidgetTestBed {
 protected:
  TextField* makeField() {
    TextField* f = TextField::create("name here", "", 20);
    f->setPosition(Vec2(100, 100));
    f->addEventListener([this](Ref*, TextField::EventType t) { events += "ADIX"[int(t)]; });
    scene()->addChild(f);
    return f;
  }
  std::string events;
};

TEST_F(TextInputTest, TouchEndingInsideAttachesAndTypingInserts) {
  TextField* f = makeField();
  // Empty: measured on the placeholder (9 ASCII chars at size 20).
  EXPECT_EQ(f->getContentSize(), Size(90, 25));
  began(0, Vec2(100, 100));
  EXPECT_FALSE(f->isAttachedWithIME());
  ended(0, Vec2(100, 100));
  EXPECT_TRUE(f->isAttachedWithIME());
  typeText("ab" + kZh);
  EXPECT_EQ(f->getString(), "ab" + kZh);
  EXPECT_EQ(f->getStringLength(), 3);
  // Two ASCII letters at 10 points and one wide character at 20 give 40, now measured on the text
  // instead of the placeholder.
  EXPECT_EQ(f->getContentSize(), Size(40, 25));
  deleteBackward();
  EXPECT_EQ(f->getString(), "ab");
  typeText("c\nlost");
  EXPECT_EQ(f->getString(), "abc");
  EXPECT_FALSE(f->isAttachedWithIME());
  typeText("x");
  EXPECT_EQ(f->getString(), "abc");
  EXPECT_EQ(events, "AIXID");
}

TEST_F(TextInputTest, MaxLengthCountsCodePoints) {
  // The limit of 4 counts characters, not bytes: five 3-byte characters pasted at once are cut to
  // four, which is 12 bytes. With ab already in, a paste of cdef has room for two more and gives
  // abcd.
  struct Case {
    std::vector<std::string> typed;
    bool paste;
    std::string expect;
  } cases[] = {
      {{kZh + kZh + kZh + kZh + kZh}, true, kZh + kZh + kZh + kZh},
      {{"ab", "cdef"}, true, "abcd"},
      {{kZh + "abcdef"}, false, kZh + "abc"},
  };
  for (const Case& c : cases) {
    TextField* f = makeField();
    f->setMaxLengthEnabled(true);
    f->setMaxLength(4);
    f->attachWithIME();
    for (const std::string& t : c.typed) c.paste ? typeText(t) : typeChars(t);
    EXPECT_EQ(f->getString(), c.expect);
    f->detachWithIME();
    f->removeFromParent();
  }
}

TEST_F(TextInputTest, NewAttachDetachesTheOld) {
  TextField* a = makeField();
  TextField* b = makeField();
  a->attachWithIME();
  b->attachWithIME();
  EXPECT_FALSE(a->isAttachedWithIME());
  typeText("z");
  EXPECT_EQ(a->getString(), "");
  EXPECT_EQ(b->getString(), "z");
  // The old field reports its detach before the new one reports its attach; the last letter is the
  // insert into b.
  EXPECT_EQ(events, "ADAI");
}

// Refuses what its flags say.
class Refuser : public TextFieldDelegate {
 public:
  bool onTextFieldAttachWithIME(TextFieldTTF*) override { return refuseAttach; }
  // Returning true refuses. The whole chunk is compared, so this text is turned down only when it
  // arrives in a single insert.
  bool onTextFieldInsertText(TextFieldTTF*, const char* t, size_t n) override {
    return std::string(t, n) == "bad";
  }
  bool onTextFieldDeleteBackward(TextFieldTTF*, const char*, size_t) override {
    return refuseDelete;
  }
  bool refuseAttach = false;
  bool refuseDelete = false;
};

TEST_F(TextInputTest, TextFieldTtfDelegateMayRefuse) {
  TextFieldTTF* t = TextFieldTTF::textFieldWithPlaceHolder("hint", "", 20);
  ASSERT_NE(t, nullptr);
  scene()->addChild(t);
  Refuser r;
  t->setDelegate(&r);
  EXPECT_EQ(t->getString(), "");
  EXPECT_EQ(t->getContentSize(), Size(40, 25));  // the placeholder shows
  r.refuseAttach = true;
  EXPECT_FALSE(t->attachWithIME());
  typeText("x");
  EXPECT_EQ(t->getString(), "");
  r.refuseAttach = false;
  EXPECT_TRUE(t->attachWithIME());
  typeText("ok");
  typeText("bad");
  typeText(kZh);
  EXPECT_EQ(t->getString(), "ok" + kZh);
  EXPECT_EQ(t->getCharCount(), 3);
  r.refuseDelete = true;
  deleteBackward();
  EXPECT_EQ(t->getCharCount(), 3);
  r.refuseDelete = false;
  deleteBackward();
  EXPECT_EQ(t->getString(), "ok");
  typeText("\n");
  EXPECT_FALSE(t->isAttachedWithIME());
}

TEST_F(TextInputTest, EditBoxTakesTheKeyboardOnRelease) {
  EditBox* e = EditBox::create(Size(200, 40), "panel_bg.png");
  ASSERT_NE(e, nullptr);
  e->setPosition(Vec2(200, 200));
  e->setMaxLength(3);
  scene()->addChild(e);
  EXPECT_EQ(e->getBackgroundSprite()->getPreferredSize(), Size(200, 40));
  tap(Vec2(200, 200));
  EXPECT_TRUE(e->isAttachedWithIME());
  typeText("ab" + kZh + "cd");
  EXPECT_EQ(e->getText(), "ab" + kZh);
  EXPECT_EQ(EditBox::create(Size(1, 1), "nope.png"), nullptr);
}

}  // namespace

namespace {

// Like the game's limited field: follows every change through setString.
class FollowingField : public TextFieldTTF {
 public:
  static FollowingField* create() {
    auto* f = new FollowingField();
    f->initWithFont("", "", 20, Size::ZERO, TextHAlignment::LEFT, TextVAlignment::TOP);
    f->autorelease();
    return f;
  }
  void setString(const std::string& text) override {
    TextFieldTTF::setString(text);
    seen.push_back(text);
  }
  std::vector<std::string> seen;
};

using TextFieldTtfTest = testsupport::WidgetTestBed;

TEST_F(TextFieldTtfTest, TypingAndDeletingGoThroughSetString) {
  FollowingField* f = FollowingField::create();
  scene()->addChild(f);
  f->attachWithIME();
  typeText("ab");
  deleteBackward();
  // Each edit hands over the complete new text rather than the piece typed, and neither creation
  // nor attaching adds an entry.
  EXPECT_EQ(f->seen, (std::vector<std::string>{"ab", "a"}));
  EXPECT_EQ(f->getString(), "a");
}

}  // namespace
