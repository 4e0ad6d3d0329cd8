#pragma once
// One tile layer of a TMX map: a child of its TMXTiledMap, named after the
// layer, covering the whole map (same content size, at (0, 0)). It keeps the
// layer's tile ids with their flip bits split off; tiles are not drawn.
//
// Tile coordinates are (tx, ty) with (0, 0) the first tile of the file (the
// top corner of an isometric diamond, the top-left of an orthogonal grid).
// Fractional coordinates are floored. Off-map tiles read 0 and ignore writes,
// silently: callers probe neighbours off the edge on purpose. Main thread.

#include <cstdint>
#include <string>
#include <vector>

#include "engine/base/Size.h"
#include "engine/base/Value.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Node.h"
#include "engine/tilemap/TMXMapInfo.h"

namespace engine {

class TMXLayer : public Node {
 public:
  // Made by TMXTiledMap from the parsed layer.
  static TMXLayer* create(const TMXLayerInfo& layer, const TMXMapInfo& map);

  const std::string& getLayerName() const { return layerName_; }
  // Tiles.
  const Size& getLayerSize() const { return layerSize_; }
  // Points.
  const Size& getMapTileSize() const { return tileSize_; }
  TMXOrientation getLayerOrientation() const { return orientation_; }

  // The id at `tile` without its flip bits, 0 for an empty or off-map tile;
  // the flip bits (TMXTileFlags) go to `flags` when given.
  uint32_t getTileGIDAt(const Vec2& tile, uint32_t* flags = nullptr) const;
  // Stores any id, also one beyond every tileset (the game marks tiles with
  // 40000 and 30000). Flip bits in `gid` itself are moved into the flags.
  void setTileGID(uint32_t gid, const Vec2& tile, uint32_t flags = 0);

  // The lower-left corner of the tile's bounding rectangle in the map's
  // space. Isometric: (tw/2 (W + tx - ty - 1), th/2 (2H - tx - ty - 2));
  // orthogonal: (tx tw, (H - ty - 1) th). Defined for any tile.
  Vec2 getPositionAt(const Vec2& tile) const;

  const ValueMap& getProperties() const { return properties_; }
  // Value::Null when absent.
  Value getProperty(const std::string& name) const;

 protected:
  TMXLayer() = default;
  bool initWithInfo(const TMXLayerInfo& layer, const TMXMapInfo& map);

 private:
  // Index into the tile arrays, or -1 off the map.
  long indexOf(const Vec2& tile) const;

  std::string layerName_;
  Size layerSize_;
  Size tileSize_;
  TMXOrientation orientation_ = TMXOrientation::ORTHOGONAL;
  std::vector<uint32_t> gids_;
  std::vector<uint32_t> flags_;
  ValueMap properties_;
};

}  // namespace engine
