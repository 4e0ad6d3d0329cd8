/*
 * Picks out the log lines that report an asset which could not be found or loaded, by searching
 * them for known phrases.
 */
#include "support/MissingFiles.h"

#include <sstream>

namespace testsupport {

namespace {
// Matching is by substring and case-sensitive, so "missing" does not catch "Missing".
const char* const kMarks[] = {"cannot find",
                              "cannot read",
                              "can not read",
                              "can not find",
                              "no sprite frame",
                              "getSpriteFrameByName fail",
                              "no armature data",
                              "no movement",
                              "no sheet",
                              "no picture",
                              "no texture",
                              "missing",
                              "Sprite::create fail",
                              "TMXTiledMap::create fail",
                              "has no first frame"};
}  // namespace

std::vector<std::string> missingFileLines(const std::vector<std::string>& lines) {
  std::vector<std::string> missing;
  for (const std::string& line : lines)
    for (const char* mark : kMarks)
      if (line.find(mark) != std::string::npos) {
        missing.push_back(line);
        // One mark is enough; without the break, a line holding two marks would be listed twice.
        break;
      }
  return missing;
}

std::vector<std::string> missingFileLines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  // A final newline adds no empty line: "a\nb\n" gives two.
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return missingFileLines(lines);
}

}  // namespace testsupport
