#include "widgets/ShareFunction.h"

#include <cstdio>
#include <cstring>

#include "engine/base/String.h"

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
