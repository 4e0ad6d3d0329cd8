/*
 * Turns the parser's text properties into typed Values, one at a time or as a map keyed by name,
 * where a repeated name keeps its last value.
 */
#include "engine/tilemap/TMXProperties.h"

#include <cstdlib>

namespace engine {

Value TMXProperties::toValue(const TMXProperty& p) {
  if (p.type == "int" || p.type == "object") return Value(Value(p.value).asInt());
  if (p.type == "float") return Value(static_cast<float>(std::strtod(p.value.c_str(), nullptr)));
  if (p.type == "bool") return Value(p.value == "true");
  return Value(p.value);
}

ValueMap TMXProperties::toValueMap(const TMXPropertyList& properties) {
  ValueMap map;
  for (const TMXProperty& p : properties) map[p.name] = toValue(p);
  return map;
}

}  // namespace engine
