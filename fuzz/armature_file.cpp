// Arbitrary bytes as an armature data file.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/armature/ArmatureFileParser.h"
#include "engine/core/Log.h"

// Hands the whole input to the armature parser as one string and ignores what it yields; the log
// sink is silenced once, on the first call.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static bool quiet = (engine::setLogSink([](const std::string&) {}), true);
  (void)quiet;
  std::vector<engine::ArmatureData> out;
  engine::ArmatureFileParser::parse(std::string(reinterpret_cast<const char*>(data), size),
                                    "fuzz.ExportJson", out);
  return 0;
}
