#pragma once
// The plain description tree of a layout file: what the JSON says, before any
// widget exists. The layout reader builds widgets from it; tests and the fuzz
// target use it alone.
//
// File shape: {"widgetTree": W} with W = {"classname", "name", "options": {...},
// "children": [W...]}. Unknown keys are ignored. Pure; any thread.

#include <string>
#include <utility>
#include <vector>

namespace engine {

// A JSON value, kept in file order.
struct LayoutValue {
  enum class Kind { Null, Bool, Number, String, Array, Object };
  Kind kind = Kind::Null;
  bool boolean = false;
  double number = 0.0;
  std::string string;
  std::vector<LayoutValue> items;                            // Array
  std::vector<std::pair<std::string, LayoutValue>> members;  // Object

  // Member `key` of an object (the last one when repeated), or null.
  const LayoutValue* find(const std::string& key) const;
  bool isNumber() const { return kind == Kind::Number; }
};

struct WidgetDescription {
  std::string className;
  std::string name;
  LayoutValue options;  // an Object (empty when the file has none)
  std::vector<WidgetDescription> children;
};

class LayoutDescription {
 public:
  // Nesting limits: widgets deeper than this, or JSON values nested deeper,
  // make the file invalid rather than exhausting the stack.
  static constexpr int kMaxWidgetDepth = 64;
  static constexpr int kMaxValueDepth = 128;

  // False with `error` set for bad JSON or no "widgetTree" object. Mistyped
  // "classname", "name", "options" or "children" take their defaults and add
  // a line to `warnings` (one per fault).
  static bool parse(const std::string& json, WidgetDescription* root, std::string* error,
                    std::vector<std::string>* warnings);
};

}  // namespace engine
