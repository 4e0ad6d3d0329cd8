#pragma once
// The plain tile logic of the battle and base map: coordinate conversions,
// the building area, placement marks, occupancy and blocks, free spawn tiles,
// random patrol tiles and path finding. CTileMap wraps it in the engine's
// node tree; everything here is arithmetic on the map's size and tile size,
// the "enabled" layer's tile ids and the A* grid, so it is tested on its own.
//
// Spaces: a map point is a point in the map node's own space; a tile is an
// integer pair on the isometric grid, (0, 0) the top corner of the diamond, x
// growing toward the lower right and y toward the lower left. Tiles are passed
// as float pairs as the callers hold them; tile arguments are truncated toward
// zero where an integer tile is needed, and values that are not numbers or
// lie far outside any map read as off the map.
//
// Randomness comes from CBattleRandom only. Main thread only.

#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <vector>

#include "battlesim/CAstar.h"
#include "engine/base/Vec2.h"
#include "engine/tilemap/TMXMapInfo.h"

class CEntity;

class TileGrid {
 public:
  // Tile ids of the "enabled" layer: disabled, and enabled again.
  static constexpr uint32_t TILE_DISABLED = 40000;
  static constexpr uint32_t TILE_ENABLED = 30000;

  // width, height: map size in tiles (1..CAstar::MAX_SIDE); tileWidth,
  // tileHeight: tile size in points (above 0); enabledIds: the "enabled"
  // layer, row-major (x + y * width), or empty when the map has none (every
  // tile enabled until marked). Returns null on sizes outside those bounds.
  static std::unique_ptr<TileGrid> create(int width, int height, float tileWidth, float tileHeight,
                                          bool baseMode, std::vector<uint32_t> enabledIds);

  // From a parsed TMX map: its size in tiles and tile size, and its "enabled"
  // layer (a map without one logs a line and starts with every tile enabled).
  // Null, after a log line naming the file, when the sizes are out of range.
  static std::unique_ptr<TileGrid> createFromMapInfo(const engine::TMXMapInfo& info, bool baseMode);

  int getWidth() const { return m_nWidth; }
  int getHeight() const { return m_nHeight; }
  float getTileWidth() const { return m_fTileWidth; }
  float getTileHeight() const { return m_fTileHeight; }
  bool isBaseMode() const { return m_bBaseMode; }
  CAstar* getAstar() { return m_pAstar.get(); }

  // Map point of a tile's centre; defined for any tile, also off the map.
  engine::Vec2 convertTileToMapCoord(const engine::Vec2& tile) const;
  // Tile under a map point, each coordinate truncated toward zero and then
  // clamped into the map: every point yields a tile of the map. In the
  // header: moving units convert their points several times a tick.
  engine::Vec2 convertMapToTileCoord(const engine::Vec2& point) const {
    const float w = static_cast<float>(m_nWidth);
    const float h = static_cast<float>(m_nHeight);
    const float tx = h - point.y / m_fTileHeight + point.x / m_fTileWidth - w / 2;
    const float ty = h - point.y / m_fTileHeight - point.x / m_fTileWidth + w / 2;
    return engine::Vec2(static_cast<float>(clampTrunc(tx, m_nWidth)),
                        static_cast<float>(clampTrunc(ty, m_nHeight)));
  }
  // Draw order of a map point: tx + ty of its tile.
  int getOrderByPoint(const engine::Vec2& point) const { return orderOfTile(convertMapToTileCoord(point)); }
  // Draw order of a tile of the map.
  static int orderOfTile(const engine::Vec2& tile) {
    return static_cast<int>(tile.x) + static_cast<int>(tile.y);
  }

  // 0 <= tx < width and 0 <= ty < height.
  bool isLicitTile(const engine::Vec2& tile) const;
  // In base mode a margin of two tiles on every side is kept free of
  // buildings; otherwise the same as isLicitTile.
  bool isBuildingArea(const engine::Vec2& tile) const;

  // Occupancy (the occupying entity, not owned) and blocks.
  CEntity* getOccupy(const engine::Vec2& tile) const;
  // An occupier other than self, or a block while the occupier is not self.
  bool isOccupy(const engine::Vec2& tile, const CEntity* self) const;
  // Blocked, or off the map.
  bool isBlock(const engine::Vec2& tile) const;
  // Sets the occupier only when the tile has none.
  void setOccupy(const engine::Vec2& tile, CEntity* entity);
  // Clears the occupier only when it is that entity.
  void freeOccupy(const engine::Vec2& tile, const CEntity* entity);
  // Clears every occupier, for a removal of all entities at once: the grid
  // keeps no pointer to an entity that is about to go.
  void freeAllOccupy();
  void setBlock(const engine::Vec2& tile);
  void freeBlock(const engine::Vec2& tile);

  // Placement marks. False off the map and where the "enabled" layer holds
  // TILE_DISABLED.
  bool isEnabled(const engine::Vec2& tile) const;
  // Id of the "enabled" layer at an on-map tile (0 off the map).
  uint32_t getEnabledId(const engine::Vec2& tile) const;
  void setEnabledId(const engine::Vec2& tile, uint32_t id);
  // Disables the tile and its eight neighbours where they lie in the building
  // area and are still enabled; returns the tiles newly disabled, in order
  // (i outer, j inner, each from -1 to 1) for the caller's marks.
  std::vector<engine::Vec2> disableAround(const engine::Vec2& tile);

  // Every tile of the (2r + 1) x (2r + 1) square around the tile is on the
  // map, enabled and not blocked (occupiers without a block do not count).
  bool isFree(const engine::Vec2& tile, int radius) const;
  // Map point of the first free tile (isFree with the radius) in rings of
  // growing size around the tile, in the order j outer, k inner, each from -i
  // to i. Each tile is tested once, and the rings stop once they cover the
  // map. Without any free tile: the last candidate, clamped into the map.
  engine::Vec2 getBirthPoint(const engine::Vec2& tile, int radius) const;
  // Map point of a random tile within +-(range - 1) of the centre that is on
  // the map, enabled and (when avoiding blocks) not blocked; up to range.x *
  // range.y attempts of four draws each; the centre when none succeeds.
  engine::Vec2 getPatrolPoint(const engine::Vec2& centre, const engine::Vec2& range,
                              bool avoidBlocks) const;

  // Path of tile-centre map points from the first step after `from` to the
  // end of the search. False (path untouched) when the search is rejected;
  // false with an empty path when the path is empty or ends farther than one
  // tile from `to`. A query asked again while the path finder would replay
  // its stored answer (the grid unchanged) gets the points it got before
  // without asking the path finder, whose nodes then keep the data of its
  // last search.
  bool FindPathByMap(const engine::Vec2& fromTile, const engine::Vec2& toTile,
                     std::deque<engine::Vec2>& path, bool avoidBlocks, bool weighWalls);
  // The answer of a path query as the stored answers hold it, shared rather
  // than copied: a unit that weighs two paths copies only the one it takes.
  // rejected: the search was rejected (a deque would be left untouched);
  // points: null when there are none.
  struct PathAnswer {
    bool rejected = false;
    bool ok = false;
    std::shared_ptr<const std::vector<engine::Vec2>> points;
    size_t size() const { return points != nullptr ? points->size() : 0; }
  };
  PathAnswer FindPathAnswer(const engine::Vec2& fromTile, const engine::Vec2& toTile,
                            bool avoidBlocks, bool weighWalls);
  // FindConnectPath and FindDirectPath as answers, for an empty path.
  PathAnswer FindConnectAnswer(const engine::Vec2& from, const engine::Vec2& to);
  PathAnswer FindDirectAnswer(const engine::Vec2& from, const engine::Vec2& to);

  // Around blocked tiles, wall pieces weigh more.
  bool FindConnectPath(const engine::Vec2& from, const engine::Vec2& to,
                       std::deque<engine::Vec2>& path);
  // Through blocked tiles, wall pieces weigh more; a neighbouring destination
  // along a side is appended directly.
  bool FindDirectPath(const engine::Vec2& from, const engine::Vec2& to,
                      std::deque<engine::Vec2>& path);
  // As FindDirectPath, but neither blocks nor walls count (flight).
  bool FindDirectPath2(const engine::Vec2& from, const engine::Vec2& to,
                       std::deque<engine::Vec2>& path);

  // A tile coordinate as an int, truncated toward zero; not-a-number and
  // values far outside any map give -1 (off the map).
  static int tileInt(float value);

 private:
  // Truncates toward zero, then clamps into 0..size-1 (also not-a-number, to 0).
  static int clampTrunc(float value, int size) {
    if (!(value > -1.0f)) return 0;
    if (value >= static_cast<float>(size)) return size - 1;
    return static_cast<int>(value);
  }
  TileGrid(int width, int height, float tileWidth, float tileHeight, bool baseMode,
           std::vector<uint32_t> enabledIds);
  bool onMap(int tx, int ty) const { return tx >= 0 && tx < m_nWidth && ty >= 0 && ty < m_nHeight; }
  bool isFreeAt(int tx, int ty, int radius) const;
  bool FindDirect(const engine::Vec2& from, const engine::Vec2& to, std::deque<engine::Vec2>& path,
                  bool weighWalls);

  int m_nWidth;
  int m_nHeight;
  float m_fTileWidth;
  float m_fTileHeight;
  bool m_bBaseMode;
  std::vector<uint32_t> m_enabled;  // row-major; empty: every tile enabled
  std::unique_ptr<CAstar> m_pAstar;
  // Answers of FindPathByMap the path finder keeps, by query, with the
  // path finder's version they hold for; bounded, emptied when full.
  struct Answer {
    uint64_t version = 0;
    bool ok = false;
    std::shared_ptr<const std::vector<engine::Vec2>> points;  // null unless ok
  };
  static constexpr size_t kMaxAnswers = 8192;
  std::unordered_map<uint64_t, Answer> m_answers;
  // Tiles already tested by the running getBirthPoint (stamped, never cleared).
  mutable std::vector<uint32_t> m_tested;
  mutable uint32_t m_nTestStamp = 0;
};
