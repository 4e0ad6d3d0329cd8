#include "data/RapidXmlDocument.h"

#include <cstring>
#include <exception>

#include "engine/core/Log.h"

bool RapidXmlDocument::parse(std::string_view text, const std::string& fileName) {
  doc_.clear();
  if (!nestingWithin(text, kMaxDepth)) {
    engine::log("Parse xml(%s) error = elements nested deeper than %d", fileName.c_str(),
                kMaxDepth);
    return false;
  }
  // In-place parsing writes into the text and needs a terminating zero.
  buffer_ = engine::PageBuffer(text.size() + 1);
  if (!text.empty()) std::memcpy(buffer_.data(), text.data(), text.size());
  buffer_.data()[text.size()] = '\0';
  try {
    doc_.parse<0>(buffer_.data());
  } catch (const rapidxml::parse_error& e) {
    doc_.clear();
    engine::log("Parse xml(%s) error = %s", fileName.c_str(), e.what());
    return false;
  } catch (const std::exception& e) {
    doc_.clear();
    engine::log("Parse xml(%s) error = %s", fileName.c_str(), e.what());
    return false;
  }
  return true;
}

std::string RapidXmlDocument::value(const rapidxml::xml_base<>* node) {
  if (!node || node->value_size() == 0) return std::string();
  return std::string(node->value(), node->value_size());
}

std::string RapidXmlDocument::name(const rapidxml::xml_base<>* node) {
  if (!node || node->name_size() == 0) return std::string();
  return std::string(node->name(), node->name_size());
}

const rapidxml::xml_attribute<>* RapidXmlDocument::attribute(const rapidxml::xml_node<>* node,
                                                             const char* name) {
  return node ? node->first_attribute(name) : nullptr;
}

namespace {

// Index just past the first occurrence of `end` at or after `from`, or npos.
size_t skipPast(std::string_view text, size_t from, const char* end) {
  size_t at = text.find(end, from);
  return at == std::string_view::npos ? std::string_view::npos
                                      : at + std::char_traits<char>::length(end);
}

bool startsWith(std::string_view text, size_t at, const char* prefix) {
  return text.compare(at, std::char_traits<char>::length(prefix), prefix) == 0;
}

}  // namespace

bool RapidXmlDocument::nestingWithin(std::string_view text, int limit) {
  // Follows the parser's own reading of markup, so that what it treats as one
  // nesting level (and so one level of recursion) is counted here as one:
  // comments, CDATA, processing instructions and declarations are skipped the
  // way it skips them, start tags are read with their quoted attribute values.
  // Text the parser would reject anyway may be counted loosely.
  int depth = 0;
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    i = text.find('<', i);
    if (i == std::string_view::npos) break;
    if (startsWith(text, i, "<?")) {
      i = skipPast(text, i + 2, "?>");
    } else if (startsWith(text, i, "<!--")) {
      i = skipPast(text, i + 4, "-->");
    } else if (startsWith(text, i, "<![CDATA[")) {
      i = skipPast(text, i + 9, "]]>");
    } else if (startsWith(text, i, "<!")) {
      // DOCTYPE and other declarations: up to a '>' outside brackets.
      i += 2;
      int brackets = 0;
      while (i < n && !(text[i] == '>' && brackets == 0)) {
        if (text[i] == '[') ++brackets;
        if (text[i] == ']' && brackets > 0) --brackets;
        ++i;
      }
      if (i < n) ++i;
    } else if (startsWith(text, i, "</")) {
      if (depth > 0) --depth;
      i = skipPast(text, i + 2, ">");
    } else {
      // A start tag: one level down, back up when it closes itself.
      if (++depth > limit) return false;
      ++i;
      char quote = '\0';
      while (i < n) {
        char c = text[i];
        if (quote) {
          if (c == quote) quote = '\0';
        } else if (c == '"' || c == '\'') {
          quote = c;
        } else if (c == '>') {
          if (text[i - 1] == '/') --depth;
          ++i;
          break;
        }
        ++i;
      }
    }
  }
  return true;
}
