#pragma once
// Typed values of TMX properties: "int" and "object" read as int, "float" as
// float, "bool" as bool ("true" only), anything else ("string", "color",
// "file", ...) as the text as written.

#include "engine/base/Value.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

class TMXProperties {
 public:
  static Value toValue(const TMXProperty& property);
  static ValueMap toValueMap(const TMXPropertyList& properties);
};

}  // namespace engine
