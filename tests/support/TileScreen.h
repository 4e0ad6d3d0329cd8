#pragma once
// The screen point over a tile's centre on a tile map (the map's screen
// mapping is affine, so three points of it give its inverse). Header-only,
// for tests and benchmarks alike.
#include "battlesim/CTileMap.h"
#include "engine/base/Vec2.h"

namespace testsupport {

inline engine::Vec2 screenOfTile(const CTileMap* map, engine::Vec2 tile) {
  const engine::Vec2 target = map->convertTileToMapCoord(tile);
  const engine::Vec2 o = map->convertScreenToMapCoord(engine::Vec2(0, 0));
  const engine::Vec2 ex = map->convertScreenToMapCoord(engine::Vec2(1, 0)) - o;
  const engine::Vec2 ey = map->convertScreenToMapCoord(engine::Vec2(0, 1)) - o;
  const engine::Vec2 d = target - o;
  const float det = ex.x * ey.y - ex.y * ey.x;
  return engine::Vec2((d.x * ey.y - d.y * ey.x) / det, (ex.x * d.y - ex.y * d.x) / det);
}

}  // namespace testsupport
