#pragma once
// The log lines of the engine and the game for a file the resource set
// lacks: a sheet, a frame of a sheet, a texture, a layout, an armature data
// file or an armature in it, a map, or a table row naming one. Tests of the
// sample resources assert that a path logs none.

#include <string>
#include <vector>

namespace testsupport {

// The lines of `lines` that say a file is missing, in order.
std::vector<std::string> missingFileLines(const std::vector<std::string>& lines);
// The same for the lines of `text`.
std::vector<std::string> missingFileLines(const std::string& text);

}  // namespace testsupport
