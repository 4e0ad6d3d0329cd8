#pragma once
// A RapidXML document parsed in place on its own zero-terminated copy of the
// text (a PageBuffer), for the element-layout files and the RapidXML table dumps.
//
// RapidXML reports bad XML by throwing; parse() catches that and turns it into
// one log line and a false result, so a damaged file fails its table's load
// instead of ending the process. RapidXML also recurses once per nesting
// level, so text nested deeper than kMaxDepth is refused before parsing.
//
// The nodes point into the document's own buffer: they are valid while the
// document lives. Not copyable. One thread at a time.

#include <rapidxml/rapidxml.hpp>
#include <string>
#include <string_view>

#include "engine/storage/PageBuffer.h"

class RapidXmlDocument {
 public:
  static constexpr int kMaxDepth = 256;

  RapidXmlDocument() = default;
  RapidXmlDocument(const RapidXmlDocument&) = delete;
  RapidXmlDocument& operator=(const RapidXmlDocument&) = delete;

  // Parses a copy of `text` with RapidXML's default flags (entities expanded,
  // white space kept). On failure logs "Parse xml(<fileName>) error = <what>"
  // and returns false; the document is then empty.
  bool parse(std::string_view text, const std::string& fileName);

  rapidxml::xml_document<>& document() { return doc_; }
  // The first top-level element with that name, or null.
  rapidxml::xml_node<>* root(const char* name) { return doc_.first_node(name); }

  // The text of an element or attribute value as written after decoding
  // (zero bytes from character references included).
  static std::string value(const rapidxml::xml_base<>* node);
  static std::string name(const rapidxml::xml_base<>* node);
  // An attribute's value, or null when the element lacks it.
  static const rapidxml::xml_attribute<>* attribute(const rapidxml::xml_node<>* node,
                                                    const char* name);

  // True when no element of `text` is nested deeper than `limit` levels,
  // counting conservatively (markup inside comments counts too).
  static bool nestingWithin(std::string_view text, int limit);

 private:
  // Its own copy of the text, given back to the system with the document
  // (a table's text is read for its load only).
  engine::PageBuffer buffer_;
  rapidxml::xml_document<> doc_;
};
