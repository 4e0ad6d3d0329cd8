#pragma once
// Reads the text of a TMX map (and of the external .tsx tilesets it names)
// into a TMXMapInfo. Only orthogonal and isometric maps are accepted. Any
// fault (bad XML, an unknown orientation or encoding, a layer whose decoded
// tile count is not its width x height, a missing or malformed tileset) makes
// the whole parse fail with one log line that names the file and the fault.
//
// Layers and object groups inside <group> elements (nested at any depth) are
// read in document order among the others, under their own names; the
// groups they stand in are kept in their `group` field, and a hidden or
// translucent group hides or dims them. What is not read is never dropped
// silently: each image layer, each group's own properties and each other
// unknown element of the map or of a group gives one log line
// ("TMX <file>: image layer '<name>' not read", "... element <x> not read")
// and the map still loads.
// Main thread or any thread: the parser holds no state between calls.

#include <functional>
#include <memory>
#include <string>

#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

class TMXParser {
 public:
  // Reads the file at `path` into `out`; false when it cannot be read.
  using FileReader = std::function<bool(const std::string& path, std::string& out)>;

  // Bounds that keep a hostile file from asking for unbounded memory.
  // Compressed layer data is tiny next to what it inflates to, so the map
  // as a whole is bounded too, not only each layer.
  static constexpr int kMaxSide = 4096;           // tiles per side
  static constexpr long kMaxTiles = 1L << 20;     // tiles per layer
  static constexpr long kMaxMapTiles = 4L << 20;  // tiles of all layers together

  // `mapFile` is the map's own path: it names the map in log lines, and
  // external tilesets are resolved relative to its folder and read through
  // `readTileset`. Returns null on failure (after logging).
  static std::unique_ptr<TMXMapInfo> parse(const std::string& xml, const std::string& mapFile,
                                           const FileReader& readTileset);

  // The folder part of `path` including its final '/', or "" without one.
  static std::string folderOf(const std::string& path);
};

}  // namespace engine
