#pragma once
// Shared helpers of every screen. This part holds the string helpers that the
// configuration loaders use: attribute records of XML elements and the
// parsing of points, sizes, rectangles and separated lists from their text.
//
// All members are static. The helpers that build engine objects (GetXmlLine)
// belong to the main thread; the pure text helpers may run anywhere.

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <vector>

#include "engine/base/Dictionary.h"
#include "engine/base/Rect.h"
#include "engine/base/Size.h"
#include "engine/base/Vec2.h"

class ShareFunction {
 public:
  // A new engine dictionary (autoreleased) with one entry per attribute of
  // `element`, in document order: attribute name to an engine string holding
  // its value. A repeated name keeps its last value; no attributes (or a null
  // element) give an empty dictionary.
  static engine::Dictionary* GetXmlLine(const rapidxml::xml_node<>* element);

  // Appends to `out` (not cleared) every non-empty piece of `text` between
  // separator characters: any character of `separators` separates, a run of
  // them counts as one, none at either end gives an empty piece. A null or
  // empty text appends nothing.
  static void splitString(const char* text, const char* separators, std::vector<std::string>& out);

  // "%f,%f" into a point; null or empty text gives (0, 0), numbers that do
  // not parse stay 0.
  static engine::Vec2 strToPoint(const char* text);
  // "%f,%f,%f,%f" (x, y, width, height); null or empty gives the zero
  // rectangle, numbers that do not parse stay 0.
  static engine::Rect strToRect(const char* text);
  // "%f,%f" (width, height) into a size starting at 0 by 0. Null reads as the
  // empty text.
  static engine::Size strToSize(const char* text);

  // Fills a name or text pattern from a data file ("tank_%d.png", "dwzs_tb_%d.png", a
  // message text used as a format) with integers, one per "%d" in order. Only "%d" (with an
  // optional "0" flag and a width of at most two digits) and "%%" are accepted: any other
  // conversion, or more "%d" than `args`, logs "format rejected: <pattern>" and gives false
  // with `out` empty, so a damaged file can never make the formatter read what was not
  // passed. Surplus arguments are ignored, as printf ignores them. Pure, any thread.
  static bool formatInts(const std::string& pattern, const std::vector<int>& args,
                         std::string& out);
  // The same with one integer; "" when the pattern is rejected.
  static std::string formatInt(const std::string& pattern, int value);
};
