/*
 * Feeds JSON text to LayoutDescription::parse and checks the plain description tree it fills in,
 * with no widgets built. Input comes from fixture files or from strings put together in the tests.
 * Two outcomes are kept apart: a document that can't be used makes parse return false with an
 * error text, while a mistyped field inside a usable tree only adds a warning and leaves a
 * default.
 */
#include "engine/ui/LayoutDescription.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

using engine::LayoutDescription;
using engine::LayoutValue;
using engine::WidgetDescription;

namespace {

std::string readFixture(const std::string& name) {
  // Binary mode hands the parser the file's bytes unchanged. A file that can't be opened gives an
  // empty string, which parse refuses.
  std::ifstream in(std::string(GAME_FIXTURE_DIR) + "/ui/" + name, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

TEST(LayoutDescription, ReadsTreeInFileOrder) {
  WidgetDescription root;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LayoutDescription::parse(readFixture("all_widgets.ExportJson"), &root, &error,
                                       &warnings))
      << error;
  EXPECT_EQ(root.className, "Panel");
  EXPECT_EQ(root.name, "root");
  ASSERT_EQ(root.children.size(), 12u);
  EXPECT_EQ(root.children[0].name, "btn_ok");
  // A class name the engine doesn't know is no error at this stage: the node keeps its name, its
  // place and its children.
  EXPECT_EQ(root.children[11].className, "MysteryWidget");
  ASSERT_EQ(root.children[11].children.size(), 1u);
  EXPECT_EQ(root.children[11].children[0].name, "deep_label");
  const LayoutValue* insets = root.options.find("capInsets");
  ASSERT_NE(insets, nullptr);
  ASSERT_EQ(insets->kind, LayoutValue::Kind::Array);
  EXPECT_EQ(insets->items[3].number, 22);
  const LayoutValue* bg = root.options.find("background");
  ASSERT_NE(bg, nullptr);
  ASSERT_NE(bg->find("path"), nullptr);
  EXPECT_EQ(bg->find("path")->string, "panel_bg.png");
  EXPECT_TRUE(warnings.empty());
}

TEST(LayoutDescription, BadFilesFail) {
  const std::string cases[] = {
      "",
      readFixture("bad.ExportJson"),
      readFixture("no_tree.ExportJson"),
      "[1,2]",
      R"({"widgetTree": 5})",
      std::string(100000, '[') + std::string(100000, ']'),
  };
  for (const std::string& c : cases) {
    WidgetDescription root;
    std::string error;
    // Null is passed for the warnings, so parse has to work without a list. The substr keeps the
    // 200000-character case from flooding a failure message.
    EXPECT_FALSE(LayoutDescription::parse(c, &root, &error, nullptr)) << c.substr(0, 40);
    EXPECT_FALSE(error.empty());
  }
}

TEST(LayoutDescription, DeepNestingIsRefused) {
  std::string json = R"({"widgetTree": )";
  const int depth = LayoutDescription::kMaxWidgetDepth + 5;
  // Each pass opens an object and an array, and the next loop closes both, so the JSON is well
  // formed and depth alone can refuse it.
  for (int i = 0; i < depth; ++i) json += R"({"classname": "Panel", "children": [)";
  for (int i = 0; i < depth; ++i) json += "]}";
  json += "}";
  WidgetDescription root;
  std::string error;
  EXPECT_FALSE(LayoutDescription::parse(json, &root, &error, nullptr));
  EXPECT_EQ(error, "widgets nested too deeply");

  // Here one widget holds an option of 500 nested arrays, so the refusal can't come from the
  // widget depth.
  std::string options = R"({"widgetTree": {"options": {"a": )";
  for (int i = 0; i < 500; ++i) options += "[";
  for (int i = 0; i < 500; ++i) options += "]";
  options += "}}}";
  EXPECT_FALSE(LayoutDescription::parse(options, &root, &error, nullptr));
}

TEST(LayoutDescription, MistypedStructureWarnsAndDefaults) {
  WidgetDescription root;
  std::string error;
  std::vector<std::string> warnings;
  ASSERT_TRUE(LayoutDescription::parse(
      R"({"widgetTree": {"classname": 3, "name": "r", "options": [1], "children": {}}})", &root,
      &error, &warnings));
  EXPECT_EQ(root.className, "");
  EXPECT_EQ(root.options.kind, LayoutValue::Kind::Object);
  EXPECT_TRUE(root.children.empty());
  // One each for the numeric classname, the array given as options and the object given as
  // children; the valid name adds none.
  EXPECT_EQ(warnings.size(), 3u);
}

}  // namespace
