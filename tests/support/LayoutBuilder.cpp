/*
 * Collects a widget's options as pairs of key and ready JSON text, and its children as builders,
 * then joins them into a layout by string concatenation. The typed setters turn their value into
 * JSON text and end in raw(), which stores it unchecked. widgetJson() calls itself on the children
 * to write the tree.
 */
#include "support/LayoutBuilder.h"

#include <cstdio>

namespace testsupport {

namespace {
std::string quote(const std::string& s) {
  std::string out = "\"";
  for (char c : s) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += c;
    } else if (static_cast<unsigned char>(c) < 0x20) {
      char buf[8];
      std::snprintf(buf, sizeof buf, "\\u%04x", c);
      out += buf;
    } else {
      out += c;
    }
  }
  return out + "\"";
}

std::string number(double v) {
  char buf[64];
  // Nine significant digits are enough to get any float back exactly, and 100 still prints as 100.
  std::snprintf(buf, sizeof buf, "%.9g", v);
  return buf;
}
}  // namespace

LayoutBuilder LayoutBuilder::widget(const std::string& className, const std::string& name) {
  LayoutBuilder b;
  b.className_ = className;
  b.name_ = name;
  return b;
}

LayoutBuilder& LayoutBuilder::set(const std::string& key, double value) {
  return raw(key, number(value));
}
LayoutBuilder& LayoutBuilder::set(const std::string& key, bool value) {
  return raw(key, value ? "true" : "false");
}
// Without this overload a string literal would convert to bool and be written as true.
LayoutBuilder& LayoutBuilder::set(const std::string& key, const char* value) {
  return raw(key, quote(value));
}
LayoutBuilder& LayoutBuilder::set(const std::string& key, const std::string& value) {
  return raw(key, quote(value));
}
LayoutBuilder& LayoutBuilder::set(const std::string& key, const std::vector<double>& values) {
  std::string a = "[";
  for (size_t i = 0; i < values.size(); ++i) a += (i ? "," : "") + number(values[i]);
  return raw(key, a + "]");
}
LayoutBuilder& LayoutBuilder::image(const std::string& key, const std::string& path,
                                    const std::string& source) {
  return raw(key, "{\"path\":" + quote(path) + ",\"source\":" + quote(source) + "}");
}
LayoutBuilder& LayoutBuilder::raw(const std::string& key, const std::string& json) {
  // Appends without looking for the key: setting one twice writes it twice, in call order.
  options_.emplace_back(key, json);
  return *this;
}
LayoutBuilder& LayoutBuilder::child(const LayoutBuilder& child) {
  // Stores a copy, so later changes to the caller's builder do not reach this tree.
  children_.push_back(child);
  return *this;
}

std::string LayoutBuilder::widgetJson() const {
  std::string s = "{\"classname\":" + quote(className_) + ",\"name\":" + quote(name_) +
                  ",\"options\":{";
  for (size_t i = 0; i < options_.size(); ++i) {
    s += (i ? "," : "") + quote(options_[i].first) + ":" + options_[i].second;
  }
  s += "},\"children\":[";
  for (size_t i = 0; i < children_.size(); ++i) s += (i ? "," : "") + children_[i].widgetJson();
  return s + "]}";
}

std::string LayoutBuilder::json() const { return "{\"widgetTree\":" + widgetJson() + "}"; }

}  // namespace testsupport
