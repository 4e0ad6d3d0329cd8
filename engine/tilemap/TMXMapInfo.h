#pragma once
// The plain data model of one TMX map as read from its file: no nodes, no
// images, no engine objects. TMXParser fills it; TMXTiledMap builds its nodes
// from it. Everything here is a value type owned by its TMXMapInfo.

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace engine {

enum class TMXOrientation { ORTHOGONAL, ISOMETRIC };

// The three high bits of a stored tile id say how the tile is flipped. They
// are split off the id when a layer is read and kept beside it.
enum TMXTileFlags : uint32_t {
  TMX_FLIPPED_HORIZONTALLY = 0x80000000u,
  TMX_FLIPPED_VERTICALLY = 0x40000000u,
  TMX_FLIPPED_DIAGONALLY = 0x20000000u,
  TMX_FLIPPED_ALL = 0xE0000000u,
};

// One <property>: its declared type ("string" when the file gives none) and
// its text exactly as written.
struct TMXProperty {
  std::string name;
  std::string type = "string";
  std::string value;
};
using TMXPropertyList = std::vector<TMXProperty>;

struct TMXTilesetInfo {
  std::string name;
  uint32_t firstGid = 1;
  // The external .tsx file as the map names it; empty for an embedded set.
  std::string source;
  float tileWidth = 0;   // points
  float tileHeight = 0;  // points
  int spacing = 0;
  int margin = 0;
  int tileCount = 0;
  int columns = 0;
  std::string imageSource;  // recorded only, never loaded
  // Local tile id (gid - firstGid) -> that tile's properties, for the tiles
  // that have any.
  std::map<uint32_t, TMXPropertyList> tileProperties;
};

struct TMXLayerInfo {
  std::string name;  // as written, also inside a group
  // The enclosing <group> elements' names from the outermost, joined by '/'
  // ("buildings/walls"); "" for a layer directly under the map.
  std::string group;
  int width = 0;   // tiles
  int height = 0;  // tiles
  // Combined with the enclosing groups': hidden when any of them is, and
  // their opacities multiplied in.
  bool visible = true;
  float opacity = 1.0f;
  TMXPropertyList properties;
  // Row-major, width * height entries: index = x + y * width, with y = 0 the
  // top row as in the file. Flip bits are stripped from `gids` and kept in
  // `flags` (TMXTileFlags bits, 0 when the tile is not flipped).
  std::vector<uint32_t> gids;
  std::vector<uint32_t> flags;
};

struct TMXObjectInfo {
  int id = 0;
  std::string name;
  std::string type;
  float x = 0, y = 0, width = 0, height = 0;  // file units (pixels, y down)
  uint32_t gid = 0;                           // 0 when the object is no tile
  uint32_t flags = 0;
  TMXPropertyList properties;
};

struct TMXObjectGroupInfo {
  std::string name;
  std::string group;  // the enclosing groups, as for a layer
  TMXPropertyList properties;
  std::vector<TMXObjectInfo> objects;
};

struct TMXMapInfo {
  std::string file;  // the name the map was read under
  TMXOrientation orientation = TMXOrientation::ORTHOGONAL;
  int width = 0;         // tiles
  int height = 0;        // tiles
  float tileWidth = 0;   // points
  float tileHeight = 0;  // points
  TMXPropertyList properties;
  std::vector<TMXTilesetInfo> tilesets;          // in file order
  // Tile layers and object groups in file order, those inside groups (at any
  // depth) in their place among the others.
  std::vector<TMXLayerInfo> layers;
  std::vector<TMXObjectGroupInfo> objectGroups;
};

}  // namespace engine
