/*
 * Turns layout JSON into a tree of WidgetDescription objects. parse reads the text and finds
 * "widgetTree", Builder::widget walks the widgets recursively, and convert copies each widget's
 * options into LayoutValue objects that no longer depend on the JSON document. Wrongly typed
 * fields only add a warning, while bad JSON, a missing tree or too much nesting fails the whole
 * parse.
 */
#include "engine/ui/LayoutDescription.h"

#include "engine/base/RapidJson.h"

#include <cmath>

namespace engine {

const LayoutValue* LayoutValue::find(const std::string& key) const {
  if (kind != Kind::Object) return nullptr;
  // Scans from the back so that the last of several equal keys wins: {"a":1,"a":2} gives 2.
  // convert keeps duplicates in file order, which this relies on. The pointer returned refers into
  // members and is valid only while that vector is unchanged.
  for (auto it = members.rbegin(); it != members.rend(); ++it) {
    if (it->first == key) return &it->second;
  }
  return nullptr;
}

namespace {

using JsonValue = rapidjson::Value;

bool convert(const JsonValue& in, LayoutValue* out, int depth) {
  // Checked on entry to each level, which bounds the recursion. On false, out may be half filled
  // and the caller must discard it.
  if (depth > LayoutDescription::kMaxValueDepth) return false;
  if (in.IsNull()) {
    out->kind = LayoutValue::Kind::Null;
  } else if (in.IsBool()) {
    out->kind = LayoutValue::Kind::Bool;
    out->boolean = in.GetBool();
  } else if (in.IsNumber()) {
    out->kind = LayoutValue::Kind::Number;
    double v = in.GetDouble();
    out->number = std::isfinite(v) ? v : 0.0;
  } else if (in.IsString()) {
    out->kind = LayoutValue::Kind::String;
    // The explicit length keeps any NUL characters inside the string.
    out->string.assign(in.GetString(), in.GetStringLength());
  } else if (in.IsArray()) {
    out->kind = LayoutValue::Kind::Array;
    out->items.resize(in.Size());
    for (rapidjson::SizeType i = 0; i < in.Size(); ++i) {
      if (!convert(in[i], &out->items[i], depth + 1)) return false;
    }
  } else if (in.IsObject()) {
    out->kind = LayoutValue::Kind::Object;
    out->members.reserve(in.MemberCount());
    for (auto m = in.MemberBegin(); m != in.MemberEnd(); ++m) {
      out->members.emplace_back(std::string(m->name.GetString(), m->name.GetStringLength()),
                                LayoutValue{});
      if (!convert(m->value, &out->members.back().second, depth + 1)) return false;
    }
  }
  return true;
}

// Carries the outputs shared by the whole walk. warnings may be null, in which case the lines are
// dropped; error is set just before widget returns false.
struct Builder {
  std::vector<std::string>* warnings;
  std::string error;

  void warn(const std::string& line) {
    if (warnings) warnings->push_back(line);
  }

  bool widget(const JsonValue& in, WidgetDescription* out, int depth) {
    if (depth > LayoutDescription::kMaxWidgetDepth) {
      error = "widgets nested too deeply";
      return false;
    }
    // Set before any early return, so options is an empty object, not a null value, when the field
    // is absent or has the wrong type.
    out->options.kind = LayoutValue::Kind::Object;
    if (!in.IsObject()) {
      warn("widget is not an object");
      // A bad child still takes its slot as an empty description, so the children keep the same
      // count and positions as in the file.
      return true;
    }
    auto cls = in.FindMember("classname");
    if (cls != in.MemberEnd()) {
      if (cls->value.IsString()) {
        out->className = cls->value.GetString();
      } else {
        warn("classname is not a string");
      }
    }
    auto name = in.FindMember("name");
    if (name != in.MemberEnd()) {
      if (name->value.IsString()) {
        out->name = name->value.GetString();
      } else {
        warn("name of " + out->className + " is not a string");
      }
    }
    auto options = in.FindMember("options");
    if (options != in.MemberEnd()) {
      if (options->value.IsObject()) {
        // Option values count on from the widget's depth: for a widget at depth 3, the options
        // object starts at 4.
        if (!convert(options->value, &out->options, depth + 1)) {
          error = "options nested too deeply in " + out->name;
          return false;
        }
      } else {
        warn("options of " + out->name + " is not an object");
      }
    }
    auto children = in.FindMember("children");
    if (children != in.MemberEnd()) {
      if (children->value.IsArray()) {
        out->children.resize(children->value.Size());
        for (rapidjson::SizeType i = 0; i < children->value.Size(); ++i) {
          if (!widget(children->value[i], &out->children[i], depth + 1)) return false;
        }
      } else {
        warn("children of " + out->name + " is not an array");
      }
    }
    return true;
  }
};

}  // namespace

bool LayoutDescription::parse(const std::string& json, WidgetDescription* root,
                              std::string* error, std::vector<std::string>* warnings) {
  // Parsing stops once the root value is complete, so text after it is ignored and raises no
  // error.
  rapidjson::Document doc;
  // Iterative parsing: a deeply nested hostile file cannot overflow the stack.
  doc.Parse<rapidjson::kParseIterativeFlag | rapidjson::kParseStopWhenDoneFlag>(json.data(),
                                                                               json.size());
  if (doc.HasParseError()) {
    if (error) {
      *error = std::string("bad JSON at offset ") + std::to_string(doc.GetErrorOffset()) + ": " +
               rapidjson::GetParseError_En(doc.GetParseError());
    }
    return false;
  }
  // FindMember may be called only on an object, so this check must come before the lookup.
  if (!doc.IsObject()) {
    if (error) *error = "root is not an object";
    return false;
  }
  auto tree = doc.FindMember("widgetTree");
  if (tree == doc.MemberEnd() || !tree->value.IsObject()) {
    if (error) *error = "no widgetTree";
    return false;
  }
  Builder b{warnings, {}};
  // The tree is built in a local and moved into *root only on success; after a failure the
  // caller's root is untouched, though warnings may already have gained lines.
  WidgetDescription out;
  if (!b.widget(tree->value, &out, 0)) {
    if (error) *error = b.error;
    return false;
  }
  *root = std::move(out);
  return true;
}

}  // namespace engine
