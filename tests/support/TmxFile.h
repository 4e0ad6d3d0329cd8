#pragma once
// A map file of the source tree read whole and parsed as the engine parses
// maps (its tilesets read from beside it).

#include <memory>
#include <string>

#include "engine/tilemap/TMXParser.h"

namespace testsupport {

// The whole file into `out`; false when it cannot be read.
bool readFile(const std::string& path, std::string& out);
// The parsed map, or null when the file cannot be read or parsed.
std::unique_ptr<engine::TMXMapInfo> parseTmxFile(const std::string& path);

}  // namespace testsupport
