// Arbitrary bytes as an XML property list (particle and other resource files).
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/storage/PropertyListReader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::ValueMap map;
  std::string error;
  engine::PropertyListReader::parse(text, &map, &error);
  return 0;
}
