#pragma once
// Reads an XML property list whose top level is a <dict> (inside <plist>, or
// bare) into a ValueMap.
//
// Values: <string>, <date> and <data> as text (data stays base64 text),
// <integer> as int (atoi rules, saturating), <real> as double, <true/> and
// <false/> as bools, <dict> as ValueMap and <array> as ValueVector. Anything
// else, a key without a value, or nesting deeper than 64 levels is a fault:
// parse() returns false with a one-line description in `error` and leaves
// `out` empty. Any thread.

#include <string>

#include "engine/base/Value.h"

namespace engine {

class PropertyListReader {
 public:
  static bool parse(const std::string& text, ValueMap* out, std::string* error);
};

}  // namespace engine
