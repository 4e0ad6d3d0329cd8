#pragma once
// Builds layout files in code, for tests that need many variants of a tree:
//   LayoutBuilder::widget("Panel", "root").set("width", 100).child(...)
// then json() for the file text or write(dir, name) for a file on disk.

#include <string>
#include <vector>

namespace testsupport {

class LayoutBuilder {
 public:
  static LayoutBuilder widget(const std::string& className, const std::string& name);

  LayoutBuilder& set(const std::string& key, double value);
  LayoutBuilder& set(const std::string& key, bool value);
  LayoutBuilder& set(const std::string& key, const char* value);
  LayoutBuilder& set(const std::string& key, const std::string& value);
  // An array of numbers ([r, g, b], [x, y, w, h]).
  LayoutBuilder& set(const std::string& key, const std::vector<double>& values);
  // An image {"path", "source"}; source is "file" or "frame".
  LayoutBuilder& image(const std::string& key, const std::string& path,
                       const std::string& source = "file");
  // Any JSON text as the value.
  LayoutBuilder& raw(const std::string& key, const std::string& json);
  LayoutBuilder& child(const LayoutBuilder& child);

  // This widget as a W object.
  std::string widgetJson() const;
  // The whole file: {"widgetTree": W}.
  std::string json() const;

 private:
  std::string className_;
  std::string name_;
  std::vector<std::pair<std::string, std::string>> options_;  // key, JSON value
  std::vector<LayoutBuilder> children_;
};

}  // namespace testsupport
