/*
 * Checks the keyboard dispatcher below the widgets, with a plain delegate that records what it is
 * given, and the helpers other tests build on. Typing goes from the helper through the dispatcher
 * to the one attached delegate, and is dropped when there is none. The last test sends a built
 * layout through the real parser and needs no dispatcher.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineReset.h"
#include "engine/ui/IMEDispatcher.h"
#include "engine/ui/LayoutDescription.h"
#include "support/LayoutBuilder.h"
#include "support/TypingHook.h"

using engine::ui::IMEDelegate;
using engine::ui::IMEDispatcher;

namespace {

// Records what the keyboard delivers.
class RecordingDelegate : public IMEDelegate {
 public:
  void insertText(const char* text, size_t length) override {
    inserts.emplace_back(text, length);
  }
  void deleteBackward() override { ++deletes; }
  void didDetachWithIME() override { ++detaches; }
  std::vector<std::string> inserts;
  int deletes = 0;
  int detaches = 0;
};

class TypingTest : public ::testing::Test {
 protected:
  // The dispatcher is shared and outlives a test, so engine state is reset here, after the
  // delegates local to the test body are already destroyed.
  void TearDown() override { engine::EngineReset::runAll(); }
};

TEST_F(TypingTest, OneDelegateAtATime) {
  RecordingDelegate a, b;
  testsupport::typeText("lost");  // nothing attached: nothing happens
  IMEDispatcher::getInstance()->attach(&a);
  EXPECT_TRUE(a.isAttachedWithIME());
  IMEDispatcher::getInstance()->attach(&b);
  EXPECT_EQ(a.detaches, 1);
  EXPECT_FALSE(a.isAttachedWithIME());
  testsupport::typeText("hi");
  testsupport::deleteBackward();
  EXPECT_TRUE(a.inserts.empty());
  ASSERT_EQ(b.inserts.size(), 1u);
  EXPECT_EQ(b.inserts[0], "hi");
  EXPECT_EQ(b.deletes, 1);
}

TEST_F(TypingTest, TypeCharsSplitsWholeCharacters) {
  RecordingDelegate d;
  IMEDispatcher::getInstance()->attach(&d);
  // The split gives one byte, one 3-byte character, and then 0xFF on its own, since that byte
  // cannot start a UTF-8 sequence.
  testsupport::typeChars("a\xE4\xB8\xAD\xFF");
  EXPECT_EQ(d.inserts, (std::vector<std::string>{"a", "\xE4\xB8\xAD", "\xFF"}));
}

TEST_F(TypingTest, DestroyedDelegateDetaches) {
  {
    // The scope destroys the delegate while it is attached. Without a detach on destruction the
    // dispatcher would keep a dangling pointer, and the typing below would go through it.
    RecordingDelegate d;
    IMEDispatcher::getInstance()->attach(&d);
  }
  EXPECT_EQ(IMEDispatcher::getInstance()->getAttachedDelegate(), nullptr);
  testsupport::typeText("safe");
}

TEST(LayoutBuilder, BuildsFilesTheParserReads) {
  using testsupport::LayoutBuilder;
  // The quote in the name and the line break in the text must be escaped in JSON, so getting them
  // back unchanged covers both writer and parser.
  std::string json = LayoutBuilder::widget("Panel", "root")
                         .set("width", 100.0)
                         .set("clip", true)
                         .set("capInsets", std::vector<double>{1, 2, 3, 4})
                         .child(LayoutBuilder::widget("Label", "t\"q").set("text", "a\nb"))
                         .child(LayoutBuilder::widget("Button", "b").image("normal", "x.png"))
                         .json();
  engine::WidgetDescription root;
  std::string error;
  ASSERT_TRUE(engine::LayoutDescription::parse(json, &root, &error, nullptr)) << error;
  ASSERT_EQ(root.children.size(), 2u);
  EXPECT_EQ(root.children[0].name, "t\"q");
  EXPECT_EQ(root.children[0].options.find("text")->string, "a\nb");
  EXPECT_EQ(root.options.find("capInsets")->items.size(), 4u);
  EXPECT_EQ(root.children[1].options.find("normal")->find("source")->string, "file");
}

}  // namespace
