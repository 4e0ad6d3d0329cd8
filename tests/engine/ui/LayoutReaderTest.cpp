/*
 * Loads layouts through LayoutReader and checks the live widgets that come out: their types,
 * sizes, options and places in the tree. Input is either a fixture file or JSON made by
 * LayoutBuilder, whose second argument to the reader is the file name used for it. Log lines are
 * part of the contract here, so several tests hold a LogCapture across the load and count what was
 * written. A file that can't be used gives a null widget, while a bad option or an unknown class
 * still gives a widget and a log line.
 */
#include "engine/ui/LayoutReader.h"

#include <gtest/gtest.h>

#include "engine/base/ObjectFactory.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Button.h"
#include "engine/ui/CheckBox.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "engine/ui/ScrollView.h"
#include "engine/ui/Text.h"
#include "engine/ui/TextAtlas.h"
#include "engine/ui/TextField.h"
#include "support/LayoutBuilder.h"
#include "support/LogCapture.h"
#include "support/WidgetTestBed.h"

using namespace engine;
using namespace engine::ui;
using testsupport::LayoutBuilder;

namespace {

using LayoutReaderTest = testsupport::WidgetTestBed;

// Finds a widget by name anywhere under root, root included, and casts it. Null means either that
// no widget has the name or that the first one found is of another type, so a non-null result
// checks both.
template <class T>
T* seek(Widget* root, const char* name) {
  return dynamic_cast<T*>(Helper::seekWidgetByName(root, name));
}

TEST_F(LayoutReaderTest, BuildsEveryWidgetKind) {
  // Must exist before the load, since the lines counted at the end of the test are written while
  // the file is read.
  testsupport::LogCapture logs;
  Widget* root = LayoutReader::widgetFromFile("all_widgets.ExportJson");
  ASSERT_NE(root, nullptr);
  scene()->addChild(root);

  auto* panel = dynamic_cast<Layout*>(root);
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->getContentSize(), Size(480, 320));
  // The four numbers of the capInsets array in file order: x, y, width, height.
  EXPECT_EQ(panel->getBackGroundImageCapInsets(), Rect(10, 12, 20, 22));
  EXPECT_TRUE(panel->isBackGroundImageScale9Enabled());
  EXPECT_EQ(panel->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
  EXPECT_EQ(panel->getBackGroundColor(), Color3B(10, 20, 30));
  EXPECT_EQ(panel->getBackGroundColorOpacity(), 128);
  EXPECT_FALSE(panel->isTouchEnabled());

  auto* ok = seek<Button>(root, "btn_ok");
  ASSERT_NE(ok, nullptr);
  EXPECT_EQ(ok->getTag(), 7);
  EXPECT_EQ(ok->getLocalZOrder(), 2);
  EXPECT_EQ(ok->getPosition(), Vec2(100, 50));
  EXPECT_EQ(ok->getContentSize(), Size(100, 40));
  EXPECT_EQ(ok->getTitleText(), "OK");
  EXPECT_FLOAT_EQ(ok->getTitleFontSize(), 24);
  EXPECT_EQ(ok->getTitleColor(), Color3B(255, 255, 0));
  EXPECT_TRUE(ok->isPressedActionEnabled());
  EXPECT_TRUE(ok->isTouchEnabled());
  // getChildByTag on the root finds the button too, so the tag read from the file works for
  // ordinary node lookup.
  EXPECT_EQ(root->getChildByTag(7), ok);

  auto* icon = seek<ImageView>(root, "img_icon");
  ASSERT_NE(icon, nullptr);
  // A hidden widget is still built and still found by name.
  EXPECT_FALSE(icon->isVisible());
  EXPECT_EQ(icon->getContentSize(), Size(32, 32));

  auto* label = seek<Text>(root, "Label_2");
  ASSERT_NE(label, nullptr);
  EXPECT_EQ(label->getString(), "whole_txt");
  EXPECT_FLOAT_EQ(label->getFontSize(), 16);
  EXPECT_EQ(label->getTextAreaSize(), Size(100, 0));
  // The text area fixes the width at 100, but its height of 0 sets no limit: the content height of
  // 20 doesn't come from the area.
  EXPECT_EQ(label->getContentSize(), Size(100, 20));
  EXPECT_EQ(label->getTextHorizontalAlignment(), TextHAlignment::CENTER);

  auto* atlas = seek<TextAtlas>(root, "atlas_num");
  ASSERT_NE(atlas, nullptr);
  EXPECT_EQ(atlas->getContentSize(), Size(102, 44));

  auto* field = seek<TextField>(root, "input_name");
  ASSERT_NE(field, nullptr);
  EXPECT_TRUE(field->isMaxLengthEnabled());
  EXPECT_EQ(field->getMaxLength(), 8);
  EXPECT_EQ(field->getPlaceHolder(), "name here");

  auto* bar = seek<LoadingBar>(root, "bar_hp");
  ASSERT_NE(bar, nullptr);
  EXPECT_FLOAT_EQ(bar->getPercent(), 40);
  EXPECT_EQ(bar->getDirection(), LoadingBar::Direction::RIGHT);

  auto* check = seek<CheckBox>(root, "chk_sound");
  ASSERT_NE(check, nullptr);
  EXPECT_TRUE(check->isSelected());

  auto* scroll = seek<ScrollView>(root, "scroll");
  ASSERT_NE(scroll, nullptr);
  EXPECT_EQ(scroll->getInnerContainerSize(), Size(200, 300));
  EXPECT_TRUE(scroll->isBounceEnabled());
  EXPECT_TRUE(scroll->isClippingEnabled());
  // The scroll view keeps its children in its inner container, yet its own lookup reaches them,
  // and so does the search from the root on the next line.
  EXPECT_NE(scroll->getChildByName("scroll_txt"), nullptr);
  EXPECT_NE(seek<Text>(root, "scroll_txt"), nullptr);

  auto* list = seek<ListView>(root, "list");
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getItems().size(), 2u);
  EXPECT_FLOAT_EQ(list->getItemsMargin(), 6);
  EXPECT_EQ(list->getItem(1)->getTag(), 2);
  EXPECT_EQ(list->getGravity(), ListView::Gravity::CENTER_HORIZONTAL);

  // Stand-ins, the unknown class and its children.
  EXPECT_NE(seek<Text>(root, "bmf"), nullptr);
  // A Slider is built as a plain Layout, and the unknown class below gets one too, so children
  // such as deep_label still have a parent.
  EXPECT_NE(seek<Layout>(root, "slider"), nullptr);
  EXPECT_NE(seek<Layout>(root, "mystery"), nullptr);
  EXPECT_NE(seek<Text>(root, "deep_label"), nullptr);
  EXPECT_TRUE(logs.contains("layout: unknown class MysteryWidget in all_widgets.ExportJson"));
  EXPECT_TRUE(logs.contains("layout: LabelBMFont read as Text in all_widgets.ExportJson"));
  EXPECT_TRUE(logs.contains("layout: Slider read as Panel in all_widgets.ExportJson"));
  EXPECT_TRUE(logs.contains("layout: bad option x of mystery in all_widgets.ExportJson"));
  EXPECT_EQ(logs.lines().size(), 4u);
}

// The tree is dup, then a with an x inside it, then a second x directly under dup. Pre-order
// visits dup, a, a's x and then the other x, so the deeper one wins although the second is nearer
// to the root.
TEST_F(LayoutReaderTest, LookupIsPreOrderAndFirstMatchWins) {
  Widget* root = LayoutReader::widgetFromJsonString(
      LayoutBuilder::widget("Panel", "dup")
          .child(LayoutBuilder::widget("Panel", "a").child(LayoutBuilder::widget("Label", "x")))
          .child(LayoutBuilder::widget("Label", "x").set("tag", 5.0))
          .json(),
      "t.json");
  ASSERT_NE(root, nullptr);
  // The search starts with the root itself, not with its children.
  EXPECT_EQ(Helper::seekWidgetByName(root, "dup"), root);
  Widget* x = Helper::seekWidgetByName(root, "x");
  ASSERT_NE(x, nullptr);
  EXPECT_EQ(x->getParent()->getName(), "a");
  EXPECT_EQ(Helper::seekWidgetByName(root, "nope"), nullptr);
  // Only the second x has tag 5, so the tag reaches the widget that the search by name passes
  // over.
  EXPECT_EQ(Helper::seekWidgetByTag(root, 5)->getName(), "x");
}

TEST_F(LayoutReaderTest, FactoryClassesAndBadFiles) {
  // A class name registered with the ObjectFactory can be used in a layout like a built-in one;
  // the lambda makes the widget.
  ObjectFactory::getInstance()->registerType("MyButton", [] { return Button::create(); });
  testsupport::LogCapture logs;
  Widget* w = LayoutReader::widgetFromJsonString(
      LayoutBuilder::widget("MyButton", "mine").json(), "f.json");
  EXPECT_NE(dynamic_cast<Button*>(w), nullptr);
  // The factory is a shared instance, so the entry is taken out again to keep it from reaching
  // later tests.
  ObjectFactory::getInstance()->unregisterType("MyButton");
  // A registered class is not reported as unknown.
  EXPECT_TRUE(logs.lines().empty());

  EXPECT_EQ(LayoutReader::widgetFromFile("missing.ExportJson"), nullptr);
  EXPECT_EQ(LayoutReader::widgetFromFile("bad.ExportJson"), nullptr);
  EXPECT_EQ(LayoutReader::widgetFromFile("no_tree.ExportJson"), nullptr);
  // The capture was still empty above, so these are one line for each of the three failed loads.
  // ASSERT stops the test here if there are fewer, before the first line is indexed.
  ASSERT_EQ(logs.lines().size(), 3u);
  EXPECT_EQ(logs.lines()[0], "layout: cannot find missing.ExportJson");
}

// Each of the four options is wrong in its own way: a number for a string, a string for a bool, a
// color with two parts, and a tag of 1e20, which is a valid JSON number but far outside the range
// of an int. Each costs one log line and the widget is still built.
TEST_F(LayoutReaderTest, MistypedOptionsTakeDefaults) {
  testsupport::LogCapture logs;
  Widget* w = LayoutReader::widgetFromJsonString(
      LayoutBuilder::widget("Label", "t")
          .set("text", 5.0)
          .set("visible", "yes")
          .set("color", std::vector<double>{1, 2})
          .raw("tag", "1e20")
          .json(),
      "m.json");
  ASSERT_NE(w, nullptr);
  // The number 5 is not turned into the text "5"; the string stays empty.
  EXPECT_EQ(dynamic_cast<Text*>(w)->getString(), "");
  EXPECT_TRUE(w->isVisible());
  EXPECT_EQ(w->getTag(), -1);
  EXPECT_EQ(logs.lines().size(), 4u);
}

}  // namespace

namespace {

using LayoutReaderViews = testsupport::WidgetTestBed;

TEST_F(LayoutReaderViews, ScrollViewsTakePanelOptionsAndClipByDefault) {
  Widget* w = LayoutReader::widgetFromJsonString(
      LayoutBuilder::widget("ScrollView", "sv")
          .set("width", 100.0)
          .set("height", 50.0)
          .set("innerHeight", 200.0)
          .image("background", "panel_bg.png")
          .set("bgColorType", 1.0)
          .child(LayoutBuilder::widget("Button", "b").image("normal", "btn_normal.png"))
          .json(),
      "sv.json");
  auto* sv = dynamic_cast<ScrollView*>(w);
  ASSERT_NE(sv, nullptr);
  // The layout sets no clipping option, so this is the default for a scroll view.
  EXPECT_TRUE(sv->isClippingEnabled());
  EXPECT_EQ(sv->getBackGroundImageName(), "panel_bg.png");
  EXPECT_EQ(sv->getBackGroundColorType(), Layout::BackGroundColorType::SOLID);
  // No inner width is given, so the inner container takes the view's 100; the height is the 200
  // from the layout.
  EXPECT_EQ(sv->getInnerContainerSize(), Size(100, 200));
  // Content rests with its top at the top of the view: 50 - 200 = -150.
  EXPECT_EQ(sv->getInnerContainer()->getPosition(), Vec2(0, -150));
  EXPECT_NE(dynamic_cast<Button*>(sv->getChildByName("b")), nullptr);
}

}  // namespace

namespace {

using LayoutReaderSizes = testsupport::WidgetTestBed;

// Shows when the width and height of a layout count. By default a widget takes its picture's size,
// so width 7 on a button with a 100x40 picture changes nothing. Setting ignoreSize to false, or
// turning scale9 on, makes the explicit size hold. With scale9 but no size, the picture's size
// stays, 32x32 for the icon.
TEST_F(LayoutReaderSizes, ExplicitAndPictureSizes) {
  struct Case {
    const char* label;
    LayoutBuilder widget;
    Size size;
  } cases[] = {
      {"picture size", LayoutBuilder::widget("Button", "b").image("normal", "btn_normal.png"),
       Size(100, 40)},
      {"size ignored while adapting",
       LayoutBuilder::widget("Button", "b").image("normal", "btn_normal.png").set("width", 7.0),
       Size(100, 40)},
      {"explicit size", LayoutBuilder::widget("Button", "b")
                            .image("normal", "btn_normal.png")
                            .set("ignoreSize", false)
                            .set("width", 150.0)
                            .set("height", 50.0),
       Size(150, 50)},
      {"nine-slice keeps the explicit size", LayoutBuilder::widget("Button", "b")
                                                 .image("normal", "btn_normal.png")
                                                 .set("scale9", true)
                                                 .set("width", 300.0)
                                                 .set("height", 60.0),
       Size(300, 60)},
      {"nine-slice without a size keeps the picture's",
       LayoutBuilder::widget("ImageView", "i").image("image", "icon.png").set("scale9", true),
       Size(32, 32)},
      {"nine-slice bar", LayoutBuilder::widget("LoadingBar", "l")
                             .image("image", "bar.png")
                             .set("scale9", true)
                             .set("width", 120.0)
                             .set("height", 10.0),
       Size(120, 10)},
  };
  for (const Case& c : cases) {
    Widget* w = LayoutReader::widgetFromJsonString(c.widget.json(), "s.json");
    // The label names the failing row, as the cases share these two checks.
    ASSERT_NE(w, nullptr) << c.label;
    EXPECT_EQ(w->getContentSize(), c.size) << c.label;
  }
}

}  // namespace
