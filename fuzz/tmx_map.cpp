// Arbitrary bytes as a TMX map; every external tileset it names reads as the
// same bytes, so tileset parsing is exercised too.
#include <cstddef>
#include <cstdint>
#include <string>

#include "engine/core/Log.h"
#include "engine/tilemap/TMXParser.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::string text(reinterpret_cast<const char*>(data), size);
  engine::TMXParser::parse(text, "fuzz/map.tmx", [&](const std::string&, std::string& out) {
    out = text;
    return true;
  });
  return 0;
}
