#pragma once
// Reads the project's armature data file (JSON, ".ExportJson"):
//   {"armatures": [{"name", "width", "height", "anchorX", "anchorY",
//                   "frameRate" (default 60),
//                   "movements": [{"name", "frames", "loop",
//                                  "events": [{"frame", "name"}]}]}]}
// Unknown keys are ignored. A malformed file (bad JSON, a missing name, a
// value of the wrong type, a frame rate that is not above 0) yields nothing at
// all and one log line naming the file and the fault. Any thread.

#include <string>
#include <vector>

#include "engine/armature/ArmatureData.h"

namespace engine {

class ArmatureFileParser {
 public:
  // On success replaces `out` with the file's armatures and returns true; on
  // failure leaves `out` empty and returns false.
  static bool parse(const std::string& json, const std::string& file,
                    std::vector<ArmatureData>& out);
};

}  // namespace engine
