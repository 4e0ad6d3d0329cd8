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

// The text of a square isometric base map of `side` tiles (64 x 32 points),
// every ground tile the first of `groundPicture`'s tileset, the "occupy"
// and "enabled" layers empty, all in CSV: a base of any size for tests and
// benchmarks. Header-only, so that the benchmarks can use it.
inline std::string squareBaseTmx(int side, const std::string& groundPicture) {
  std::string ground;
  std::string zero;
  for (int y = 0; y < side; ++y) {
    for (int x = 0; x < side; ++x) {
      const bool last = x == side - 1 && y == side - 1;
      ground += last ? "1" : "1,";
      zero += last ? "0" : "0,";
    }
    ground += "\n";
    zero += "\n";
  }
  const std::string n = std::to_string(side);
  auto layer = [&n](int id, const char* name, const std::string& data, bool visible) {
    return " <layer id=\"" + std::to_string(id) + "\" name=\"" + name + "\" width=\"" + n +
           "\" height=\"" + n + (visible ? "\">" : "\" visible=\"0\">") +
           "\n  <data encoding=\"csv\">\n" + data + "</data>\n </layer>\n";
  };
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
         "<map version=\"1.4\" orientation=\"isometric\" renderorder=\"right-down\" width=\"" +
         n + "\" height=\"" + n + "\" tilewidth=\"64\" tileheight=\"32\">\n"
         " <tileset firstgid=\"1\" name=\"ground\" tilewidth=\"64\" tileheight=\"32\""
         " tilecount=\"4\" columns=\"4\">\n  <image source=\"" + groundPicture +
         "\" width=\"256\" height=\"32\"/>\n </tileset>\n" +
         layer(1, "ground", ground, true) + layer(2, "occupy", zero, false) +
         layer(3, "enabled", zero, false) + "</map>\n";
}

}  // namespace testsupport
