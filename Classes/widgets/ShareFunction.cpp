#include "widgets/ShareFunction.h"

#include <cstdio>
#include <cstring>

#include "engine/base/String.h"
#include "engine/core/Log.h"

engine::Dictionary* ShareFunction::GetXmlLine(const rapidxml::xml_node<>* element) {
  engine::Dictionary* line = engine::Dictionary::create();
  if (!element) return line;
  for (const rapidxml::xml_attribute<>* a = element->first_attribute(); a;
       a = a->next_attribute()) {
    std::string name(a->name(), a->name_size());
    std::string value(a->value(), a->value_size());
    line->setObject(engine::String::create(value), name);  // a repeated name: last wins
  }
  return line;
}

void ShareFunction::splitString(const char* text, const char* separators,
                                std::vector<std::string>& out) {
  if (!text || !*text) return;
  const char* seps = separators ? separators : "";
  const char* p = text;
  while (*p) {
    size_t skip = std::strspn(p, seps);
    p += skip;
    if (!*p) break;
    size_t len = std::strcspn(p, seps);
    out.emplace_back(p, len);
    p += len;
  }
}

engine::Vec2 ShareFunction::strToPoint(const char* text) {
  float x = 0, y = 0;
  if (text && *text) std::sscanf(text, "%f,%f", &x, &y);
  return engine::Vec2(x, y);
}

engine::Rect ShareFunction::strToRect(const char* text) {
  float x = 0, y = 0, w = 0, h = 0;
  if (text && *text) std::sscanf(text, "%f,%f,%f,%f", &x, &y, &w, &h);
  return engine::Rect(x, y, w, h);
}

engine::Size ShareFunction::strToSize(const char* text) {
  float w = 0, h = 0;
  if (text && *text) std::sscanf(text, "%f,%f", &w, &h);
  return engine::Size(w, h);
}

bool ShareFunction::formatInts(const std::string& pattern, const std::vector<int>& args,
                               std::string& out) {
  out.clear();
  std::string result;
  size_t next = 0;
  for (size_t i = 0; i < pattern.size(); ++i) {
    char c = pattern[i];
    if (c != '%') {
      result += c;
      continue;
    }
    size_t j = i + 1;
    if (j < pattern.size() && pattern[j] == '%') {
      result += '%';
      i = j;
      continue;
    }
    bool zero = j < pattern.size() && pattern[j] == '0';
    if (zero) ++j;
    int width = 0;
    int digits = 0;
    while (j < pattern.size() && pattern[j] >= '0' && pattern[j] <= '9' && digits < 3) {
      width = width * 10 + (pattern[j] - '0');
      ++j;
      ++digits;
    }
    if (digits > 2 || j >= pattern.size() || pattern[j] != 'd' || next >= args.size()) {
      engine::log("format rejected: %s", pattern.c_str());
      return false;
    }
    char buffer[128];
    std::snprintf(buffer, sizeof buffer, zero ? "%0*d" : "%*d", width, args[next++]);
    result += buffer;
    i = j;
  }
  out.swap(result);
  return true;
}

std::string ShareFunction::formatInt(const std::string& pattern, int value) {
  std::string out;
  formatInts(pattern, {value}, out);
  return out;
}
