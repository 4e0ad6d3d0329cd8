// Arbitrary bytes as a UI layout file: the description parser must fail
// cleanly or produce a tree, never crash or recurse without bound.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/LayoutDescription.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string json(reinterpret_cast<const char*>(data), size);
  engine::WidgetDescription root;
  std::string error;
  std::vector<std::string> warnings;
  engine::LayoutDescription::parse(json, &root, &error, &warnings);
  return 0;
}
