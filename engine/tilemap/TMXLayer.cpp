/*
 * Holds one tile layer as two parallel arrays, ids and flip flags, copied from the parsed map.
 * Tile reads and writes go through indexOf(), which floors the coordinates and rejects those off
 * the map, so the arrays must keep width * height entries. getPositionAt() is pure arithmetic and
 * skips that check.
 */
#include "engine/tilemap/TMXLayer.h"

#include <cmath>

#include "engine/tilemap/TMXProperties.h"

namespace engine {

TMXLayer* TMXLayer::create(const TMXLayerInfo& layer, const TMXMapInfo& map) {
  auto* l = new TMXLayer();
  if (!l->initWithInfo(layer, map)) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool TMXLayer::initWithInfo(const TMXLayerInfo& layer, const TMXMapInfo& map) {
  if (!Node::init()) return false;
  layerName_ = layer.name;
  layerSize_ = Size(static_cast<float>(layer.width), static_cast<float>(layer.height));
  tileSize_ = Size(map.tileWidth, map.tileHeight);
  orientation_ = map.orientation;
  gids_ = layer.gids;
  flags_ = layer.flags;
  properties_ = TMXProperties::toValueMap(layer.properties);
  setName(layer.name);
  setVisible(layer.visible);
  // Clamped before scaling so the result fits a byte; 0.5 gives 127.5, which rounds to 128.
  setOpacity(
      static_cast<uint8_t>(std::lround(std::fmin(1.0, std::fmax(0.0, layer.opacity)) * 255)));
  return true;
}

long TMXLayer::indexOf(const Vec2& tile) const {
  // NaN fails both comparisons and so lands off the map.
  const double x = std::floor(tile.x), y = std::floor(tile.y);
  if (!(x >= 0 && y >= 0 && x < layerSize_.width && y < layerSize_.height)) return -1;
  // Row-major: on a map 10 tiles wide, (3.7, 2) floors to (3, 2) and gives 3 + 2 * 10 = 23.
  return static_cast<long>(x) + static_cast<long>(y) * static_cast<long>(layerSize_.width);
}

uint32_t TMXLayer::getTileGIDAt(const Vec2& tile, uint32_t* flags) const {
  long i = indexOf(tile);
  if (flags) *flags = i < 0 ? 0 : flags_[static_cast<size_t>(i)];
  return i < 0 ? 0 : gids_[static_cast<size_t>(i)];
}

void TMXLayer::setTileGID(uint32_t gid, const Vec2& tile, uint32_t flags) {
  long i = indexOf(tile);
  if (i < 0) return;
  gids_[static_cast<size_t>(i)] = gid & ~static_cast<uint32_t>(TMX_FLIPPED_ALL);
  // Flags come from both arguments: gid 0x80000005 with flags 0 stores id 5 and the horizontal
  // flip.
  flags_[static_cast<size_t>(i)] = (flags | gid) & TMX_FLIPPED_ALL;
}

Vec2 TMXLayer::getPositionAt(const Vec2& tile) const {
  const float W = layerSize_.width, H = layerSize_.height;
  const float tw = tileSize_.width, th = tileSize_.height;
  const float tx = tile.x, ty = tile.y;
  if (orientation_ == TMXOrientation::ISOMETRIC) {
    // On a 10 x 10 map, tile (0, 0) lies at (4.5 tw, 9 th), the top of the diamond, and tile (9,
    // 9) at (4.5 tw, 0).
    return Vec2(tw / 2 * (W + tx - ty - 1), th / 2 * (2 * H - tx - ty - 2));
  }
  return Vec2(tx * tw, (H - ty - 1) * th);
}

Value TMXLayer::getProperty(const std::string& name) const {
  auto it = properties_.find(name);
  return it == properties_.end() ? Value() : it->second;
}

}  // namespace engine
