/*
 * Turns property-list XML text into a tree of values. parse() finds the top-level dict and hands
 * it to readPlistDict, which pairs keys with values and passes each value to readPlistValue; that
 * one handles arrays itself and calls back for nested dicts, so the two recurse through each
 * other. A depth count travels down with them. A failure travels straight up as false with the
 * error text already set, and parse() then empties the result.
 */
#include "engine/storage/PropertyListReader.h"

#include <tinyxml2.h>

#include <cstring>

#include "engine/base/String.h"

namespace engine {
namespace {

// Deeper nesting than any real property list; keeps a hostile file from
// exhausting the stack.
constexpr int kMaxPlistDepth = 64;

bool readPlistValue(const tinyxml2::XMLElement* e, int depth, Value* out, std::string* error);

bool readPlistDict(const tinyxml2::XMLElement* dict, int depth, ValueMap* out,
                   std::string* error) {
  if (depth > kMaxPlistDepth) {
    *error = "nested too deeply";
    return false;
  }
  // Keys and values are siblings, so each round consumes two elements: key "a" followed by integer
  // 1 stores 1 under "a", and the walk resumes after the integer.
  const tinyxml2::XMLElement* e = dict->FirstChildElement();
  while (e != nullptr) {
    if (std::strcmp(e->Name(), "key") != 0) {
      *error = std::string("<") + e->Name() + "> where a <key> was expected";
      return false;
    }
    // GetText() is null for an empty element, and a null pointer must not become a std::string; an
    // empty key is stored under "".
    const char* key = e->GetText() != nullptr ? e->GetText() : "";
    const tinyxml2::XMLElement* valueElement = e->NextSiblingElement();
    if (valueElement == nullptr) {
      *error = std::string("key \"") + key + "\" has no value";
      return false;
    }
    Value v;
    // A repeated key overwrites the value read earlier.
    if (!readPlistValue(valueElement, depth + 1, &v, error)) return false;
    (*out)[key] = std::move(v);
    e = valueElement->NextSiblingElement();
  }
  return true;
}

bool readPlistValue(const tinyxml2::XMLElement* e, int depth, Value* out, std::string* error) {
  const char* name = e->Name();
  const char* text = e->GetText() != nullptr ? e->GetText() : "";
  if (std::strcmp(name, "string") == 0 || std::strcmp(name, "date") == 0 ||
      std::strcmp(name, "data") == 0) {
    *out = Value(std::string(text));
  } else if (std::strcmp(name, "integer") == 0) {
    *out = Value(String::toInt(text));
  } else if (std::strcmp(name, "real") == 0) {
    *out = Value(String::toDouble(text));
  } else if (std::strcmp(name, "true") == 0) {
    *out = Value(true);
  } else if (std::strcmp(name, "false") == 0) {
    *out = Value(false);
  } else if (std::strcmp(name, "dict") == 0) {
    ValueMap map;
    if (!readPlistDict(e, depth, &map, error)) return false;
    *out = Value(std::move(map));
  } else if (std::strcmp(name, "array") == 0) {
    // Dicts are checked on entry to readPlistDict, so arrays need their own check here. The top
    // dict has depth 0 and a container directly inside it depth 1; depth 64 still passes and 65
    // fails.
    if (depth > kMaxPlistDepth) {
      *error = "nested too deeply";
      return false;
    }
    ValueVector items;
    for (const tinyxml2::XMLElement* c = e->FirstChildElement(); c != nullptr;
         c = c->NextSiblingElement()) {
      Value v;
      if (!readPlistValue(c, depth + 1, &v, error)) return false;
      items.push_back(std::move(v));
    }
    *out = Value(std::move(items));
  } else {
    *error = std::string("unknown element <") + name + ">";
    return false;
  }
  return true;
}

}  // namespace

bool PropertyListReader::parse(const std::string& text, ValueMap* out, std::string* error) {
  out->clear();
  error->clear();
  tinyxml2::XMLDocument doc;
  if (doc.Parse(text.data(), text.size()) != tinyxml2::XML_SUCCESS) {
    *error = doc.ErrorStr() != nullptr ? doc.ErrorStr() : "bad XML";
    return false;
  }
  const tinyxml2::XMLElement* root = doc.RootElement();
  const tinyxml2::XMLElement* dict = nullptr;
  if (root != nullptr) {
    dict = std::strcmp(root->Name(), "dict") == 0 ? root : root->FirstChildElement("dict");
  }
  if (dict == nullptr) {
    *error = "no top-level <dict>";
    return false;
  }
  if (!readPlistDict(dict, 0, out, error)) {
    // Pairs read before the fault are already in the map, so they are dropped here.
    out->clear();
    return false;
  }
  return true;
}

}  // namespace engine
