/*
 * Answers tile questions for an isometric map from two stores: the row-major "enabled" ids kept
 * here, and the occupiers, blocks and search of the A* grid. Float tile arguments go through
 * tileInt before either store is indexed, so wild values turn into -1. A path query is converted
 * from map points to tiles, looked up among the stored answers, and passed to the path finder only
 * when no answer of its current version is held. Spawn and patrol searches read both the ids and
 * the blocks, and give back map points.
 */
#include "battlesim/TileGrid.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "battlesim/CBattleRandom.h"
#include "engine/core/Log.h"

using engine::Vec2;

std::unique_ptr<TileGrid> TileGrid::create(int width, int height, float tileWidth, float tileHeight,
                                           bool baseMode, std::vector<uint32_t> enabledIds) {
  // The upper bound also serves FindPathAnswer, whose key packs coordinates as digits in base
  // MAX_SIDE.
  if (width < 1 || height < 1 || width > CAstar::MAX_SIDE || height > CAstar::MAX_SIDE) {
    engine::log("TileGrid: map size %d x %d out of range", width, height);
    return nullptr;
  }
  // The negated comparisons also refuse not-a-number, which a plain <= 0 test would let through.
  // convertMapToTileCoord divides by both sizes, so neither may be zero.
  if (!(tileWidth > 0) || !(tileHeight > 0) || !std::isfinite(tileWidth) ||
      !std::isfinite(tileHeight)) {
    engine::log("TileGrid: tile size %f x %f out of range", tileWidth, tileHeight);
    return nullptr;
  }
  // An empty layer is accepted here and means every tile is enabled. The cast comes before the
  // multiplication so that the product is formed in size_t.
  if (!enabledIds.empty() && enabledIds.size() != static_cast<size_t>(width) * height) {
    engine::log("TileGrid: enabled layer holds %zu tiles, map has %d x %d", enabledIds.size(),
                width, height);
    return nullptr;
  }
  return std::unique_ptr<TileGrid>(
      new TileGrid(width, height, tileWidth, tileHeight, baseMode, std::move(enabledIds)));
}

std::unique_ptr<TileGrid> TileGrid::createFromMapInfo(const engine::TMXMapInfo& info,
                                                      bool baseMode) {
  std::vector<uint32_t> enabled;
  bool found = false;
  for (const engine::TMXLayerInfo& layer : info.layers) {
    // The first layer with this name decides; later ones are not looked at. A size that differs
    // from the map's refuses the whole map, since getEnabledId indexes the ids by the map's width.
    if (layer.name != "enabled") continue;
    if (layer.width != info.width || layer.height != info.height) {
      engine::log("TileGrid: layer enabled of %s is %d x %d, map is %d x %d", info.file.c_str(),
                  layer.width, layer.height, info.width, info.height);
      return nullptr;
    }
    enabled = layer.gids;
    found = true;
    break;
  }
  if (!found) engine::log("TileGrid: map %s has no layer enabled", info.file.c_str());
  auto grid = create(info.width, info.height, info.tileWidth, info.tileHeight, baseMode,
                     std::move(enabled));
  if (grid == nullptr) engine::log("TileGrid: map %s refused", info.file.c_str());
  return grid;
}

// The tested marks start at 0 and getBirthPoint raises its stamp before using it, so no tile
// counts as tested at first.
TileGrid::TileGrid(int width, int height, float tileWidth, float tileHeight, bool baseMode,
                   std::vector<uint32_t> enabledIds)
    : m_nWidth(width),
      m_nHeight(height),
      m_fTileWidth(tileWidth),
      m_fTileHeight(tileHeight),
      m_bBaseMode(baseMode),
      m_enabled(std::move(enabledIds)),
      m_pAstar(std::make_unique<CAstar>(width, height)),
      m_tested(static_cast<size_t>(width) * height, 0) {}

int TileGrid::tileInt(float value) {
  // Converting a float outside int's range is undefined, so the range is checked first, in a form
  // that not-a-number fails too. Truncation goes toward zero: 3.9 gives 3, and -0.7 gives 0, a
  // tile on the map.
  if (!(value > -1e9f && value < 1e9f)) return -1;
  return static_cast<int>(value);
}

// The -1 moves the point from the tile's top corner to its centre. With 10 x 10 tiles of 100 x 50
// points, tile (0, 0) gives (500, 475); convertMapToTileCoord turns that into 0.5 and 0.5, which
// truncate back to (0, 0).
Vec2 TileGrid::convertTileToMapCoord(const Vec2& tile) const {
  const float w = static_cast<float>(m_nWidth);
  const float h = static_cast<float>(m_nHeight);
  return Vec2(m_fTileWidth / 2 * (w + tile.x - tile.y),
              m_fTileHeight / 2 * (2 * h - tile.x - tile.y - 1));
}

// Compares the untruncated values: on a map 10 wide, x = 9.5 passes, but x = -0.5 fails although
// tileInt would make it 0.
bool TileGrid::isLicitTile(const Vec2& tile) const {
  return tile.x >= 0 && tile.x < static_cast<float>(m_nWidth) && tile.y >= 0 &&
         tile.y < static_cast<float>(m_nHeight);
}

bool TileGrid::isBuildingArea(const Vec2& tile) const {
  if (!m_bBaseMode) return isLicitTile(tile);
  // A base 40 tiles wide allows x from 2 to 37. A side shorter than 5 tiles leaves no building
  // area.
  return tile.x >= 2 && tile.x <= static_cast<float>(m_nWidth - 3) && tile.y >= 2 &&
         tile.y <= static_cast<float>(m_nHeight - 3);
}

CEntity* TileGrid::getOccupy(const Vec2& tile) const {
  return m_pAstar->GetBuild(tileInt(tile.x), tileInt(tile.y));
}

bool TileGrid::isOccupy(const Vec2& tile, const CEntity* self) const {
  CEntity* occupier = getOccupy(tile);
  if (occupier != nullptr && occupier != self) return true;
  // Reached with no occupier or with self as the occupier. An entity's own block does not count
  // against it, so it can be tested on the tiles it already stands on.
  return isBlock(tile) && occupier != self;
}

bool TileGrid::isBlock(const Vec2& tile) const {
  return !m_pAstar->IsPassable(tileInt(tile.x), tileInt(tile.y));
}

void TileGrid::setOccupy(const Vec2& tile, CEntity* entity) {
  // The first occupier keeps the tile; a later entity gets it only after the first one has been
  // freed.
  if (getOccupy(tile) == nullptr) m_pAstar->SetBuild(tileInt(tile.x), tileInt(tile.y), entity);
}

void TileGrid::freeOccupy(const Vec2& tile, const CEntity* entity) {
  // The comparison keeps an entity that leaves from clearing a tile which another one holds.
  if (getOccupy(tile) == entity) m_pAstar->SetBuild(tileInt(tile.x), tileInt(tile.y), nullptr);
}

void TileGrid::freeAllOccupy() {
  for (int y = 0; y < m_nHeight; ++y) {
    for (int x = 0; x < m_nWidth; ++x) {
      if (m_pAstar->GetBuild(x, y) != nullptr) m_pAstar->SetBuild(x, y, nullptr);
    }
  }
}

void TileGrid::setBlock(const Vec2& tile) {
  // SetOccupy carries the block flag that isBlock reads back through IsPassable; the occupying
  // entity goes through SetBuild instead.
  m_pAstar->SetOccupy(tileInt(tile.x), tileInt(tile.y), true);
}

void TileGrid::freeBlock(const Vec2& tile) {
  m_pAstar->SetOccupy(tileInt(tile.x), tileInt(tile.y), false);
}

uint32_t TileGrid::getEnabledId(const Vec2& tile) const {
  const int tx = tileInt(tile.x);
  const int ty = tileInt(tile.y);
  // The 0 for an empty layer differs from TILE_DISABLED, so isEnabled reads such tiles as enabled.
  if (!onMap(tx, ty) || m_enabled.empty()) return 0;
  return m_enabled[static_cast<size_t>(ty) * m_nWidth + tx];
}

void TileGrid::setEnabledId(const Vec2& tile, uint32_t id) {
  const int tx = tileInt(tile.x);
  const int ty = tileInt(tile.y);
  if (!onMap(tx, ty)) return;
  // The layer is created at the first mark, filled with 0, which counts as enabled. On a map 10
  // wide, tile (3, 2) is entry 23.
  if (m_enabled.empty()) m_enabled.assign(static_cast<size_t>(m_nWidth) * m_nHeight, 0);
  m_enabled[static_cast<size_t>(ty) * m_nWidth + tx] = id;
}

bool TileGrid::isEnabled(const Vec2& tile) const {
  // Needed because getEnabledId gives 0 off the map, which would otherwise pass as enabled.
  if (!onMap(tileInt(tile.x), tileInt(tile.y))) return false;
  return getEnabledId(tile) != TILE_DISABLED;
}

// Tiles that were already disabled are left out of the result, so a caller that undoes exactly the
// returned tiles leaves earlier marks alone. Around (2, 2) in base mode at most four tiles are
// marked, x and y each 2 or 3.
std::vector<Vec2> TileGrid::disableAround(const Vec2& tile) {
  std::vector<Vec2> marked;
  for (int i = -1; i <= 1; ++i) {
    for (int j = -1; j <= 1; ++j) {
      Vec2 t(tile.x + static_cast<float>(i), tile.y + static_cast<float>(j));
      if (!isBuildingArea(t) || !isEnabled(t)) continue;
      setEnabledId(t, TILE_DISABLED);
      marked.push_back(t);
    }
  }
  return marked;
}

bool TileGrid::isFreeAt(int tx, int ty, int radius) const {
  // A square wider than the map can never lie on it.
  if (2L * radius + 1 > m_nWidth || 2L * radius + 1 > m_nHeight) return false;
  // Radius 1 at (5, 5) tests the nine tiles from (4, 4) to (6, 6); the first one that fails ends
  // the test.
  for (int x = tx - radius; x <= tx + radius; ++x) {
    for (int y = ty - radius; y <= ty + radius; ++y) {
      if (!onMap(x, y)) return false;
      Vec2 t(static_cast<float>(x), static_cast<float>(y));
      if (!isEnabled(t) || !m_pAstar->IsPassable(x, y)) return false;
    }
  }
  return true;
}

bool TileGrid::isFree(const Vec2& tile, int radius) const {
  // With a negative radius the loops of isFreeAt would run zero times and report any tile as free,
  // so it is raised to 0.
  return isFreeAt(tileInt(tile.x), tileInt(tile.y), std::max(radius, 0));
}

Vec2 TileGrid::getBirthPoint(const Vec2& tile, int radius) const {
  radius = std::max(radius, 0);
  Vec2 t = tile;
  // A tile far off the map (from a script or the server) starts from the
  // nearest tile of the map instead, so the rings stay few.
  const float w = static_cast<float>(m_nWidth);
  const float h = static_cast<float>(m_nHeight);
  // The negated test sends not-a-number to the clamp as well. One bad coordinate clamps both: on a
  // 40 x 40 map (200, 5.5) becomes (39, 5).
  if (!(t.x >= -w && t.x < 2 * w && t.y >= -h && t.y < 2 * h)) {
    t = Vec2(static_cast<float>(clampTrunc(t.x, m_nWidth)),
             static_cast<float>(clampTrunc(t.y, m_nHeight)));
  }
  const int bx = tileInt(t.x);
  const int by = tileInt(t.y);
  // Past this ring every candidate lies off the map.
  const int lastRing = std::max({std::abs(bx), std::abs(m_nWidth - 1 - bx), std::abs(by),
                                 std::abs(m_nHeight - 1 - by)}) +
                       1;

  // Raising the stamp invalidates the marks of earlier calls without clearing the vector. When the
  // counter wraps to 0, old marks could match again, so they are wiped and counting restarts at 1.
  if (++m_nTestStamp == 0) {
    std::fill(m_tested.begin(), m_tested.end(), 0);
    m_nTestStamp = 1;
  }
  // Holds the latest candidate: the result when a test succeeds, and the basis of the fallback
  // when none does.
  int lastX = bx;
  int lastY = by;
  // Each ring tests only its own border: the tiles inside were tested by the
  // smaller rings and nothing changes between rounds, so the first free tile
  // is the one a full test of every square in the same order would find.
  auto test = [&](int j, int k) {
    lastX = tileInt(t.x + static_cast<float>(j));
    lastY = tileInt(t.y + static_cast<float>(k));
    // Must come before the mark is read, as an off-map tile has no entry in m_tested.
    if (!onMap(lastX, lastY)) return false;
    uint32_t& seen = m_tested[static_cast<size_t>(lastY) * m_nWidth + lastX];
    // Truncation can map two offsets to one tile: from x = 0.5, the offsets 0 and -1 both give
    // column 0.
    if (seen == m_nTestStamp) return false;
    seen = m_nTestStamp;
    return isFreeAt(lastX, lastY, radius);
  };
  // Ring 0 is the tile itself. From (3, 4) on a 10 x 10 map the last ring is 7: the farthest edge
  // is 6 tiles away, plus one.
  for (int i = 0; i <= lastRing; ++i) {
    for (int j = -i; j <= i; ++j) {
      // The two outer columns of the ring are walked in full, the columns between only at their
      // two ends. Ring 1 therefore tests 8 tiles, ring 2 tests 16.
      if (j == -i || j == i) {
        for (int k = -i; k <= i; ++k) {
          if (test(j, k)) return convertTileToMapCoord(Vec2(lastX, lastY));
        }
      } else {
        if (test(j, -i)) return convertTileToMapCoord(Vec2(lastX, lastY));
        if (test(j, i)) return convertTileToMapCoord(Vec2(lastX, lastY));
      }
    }
  }
  // The last candidate is the far corner of the last ring, so in the example above (10, 11) is
  // clamped to (9, 9). The point returned here is not a free one.
  return convertTileToMapCoord(Vec2(static_cast<float>(std::clamp(lastX, 0, m_nWidth - 1)),
                                    static_cast<float>(std::clamp(lastY, 0, m_nHeight - 1))));
}

Vec2 TileGrid::getPatrolPoint(const Vec2& centre, const Vec2& range, bool avoidBlocks) const {
  // Offsets beyond twice the map's side can only land off the map; the bound
  // keeps a wild range from the tables finite.
  const float limit = 2.0f * static_cast<float>(std::max(m_nWidth, m_nHeight));
  // std::clamp hands not-a-number back unchanged, and the casts below need a finite value, so that
  // case is replaced first.
  auto bound = [limit](float v) { return std::isnan(v) ? 0.0f : std::clamp(v, -limit, limit); };
  const float rangeX = bound(range.x);
  const float rangeY = bound(range.y);
  const int spanX = static_cast<int>(rangeX);
  const int spanY = static_cast<int>(rangeY);
  // The product is taken before truncation: a range of 2.5 x 2.5 gives spans of 2 but 6 attempts.
  int attempts = static_cast<int>(rangeX * rangeY);
  // A span below one tile would divide by zero: no attempt.
  if (spanX == 0 || spanY == 0) attempts = 0;
  while (attempts >= 1) {
    // Four draws in this order; the order is part of the battle's sequence.
    int dx = CBattleRandom::rand() % spanX;
    // A span of 4 gives 0 to 3 before the sign and -3 to 3 after it. The sign is drawn even when
    // dx is 0, so a failed attempt also uses four draws.
    if (CBattleRandom::rand() % 2 == 0) dx = -dx;
    int dy = CBattleRandom::rand() % spanY;
    if (CBattleRandom::rand() % 2 == 0) dy = -dy;
    const int cx = tileInt(centre.x + static_cast<float>(dx));
    const int cy = tileInt(centre.y + static_cast<float>(dy));
    const Vec2 candidate(static_cast<float>(cx), static_cast<float>(cy));
    if (onMap(cx, cy) && isEnabled(candidate) && (!avoidBlocks || m_pAstar->IsPassable(cx, cy))) {
      return convertTileToMapCoord(candidate);
    }
    --attempts;
  }
  // The centre is returned as it came, neither truncated nor tested for being on the map, enabled
  // or unblocked.
  return convertTileToMapCoord(centre);
}

bool TileGrid::FindPathByMap(const Vec2& fromTile, const Vec2& toTile, std::deque<Vec2>& path,
                             bool avoidBlocks, bool weighWalls) {
  const PathAnswer answer = FindPathAnswer(fromTile, toTile, avoidBlocks, weighWalls);
  // Leaves before the path is touched, so a unit keeps its current path when the search is
  // rejected.
  if (answer.rejected) return false;
  if (answer.points != nullptr) {
    // Copies the points, because the stored answer is shared and the caller may consume its deque.
    path.assign(answer.points->begin(), answer.points->end());
  } else {
    path.clear();
  }
  return answer.ok;
}

TileGrid::PathAnswer TileGrid::FindPathAnswer(const Vec2& fromTile, const Vec2& toTile,
                                              bool avoidBlocks, bool weighWalls) {
  const int fromCol = tileInt(fromTile.x);
  const int fromRow = tileInt(fromTile.y);
  const int toCol = tileInt(toTile.x);
  const int toRow = tileInt(toTile.y);
  // The acceptance below reads toTile itself, not only its tile: the key holds
  // whole tiles, so only whole-tile goals are answered from memory.
  const bool keyed = onMap(fromCol, fromRow) && onMap(toCol, toRow) &&
                     toTile.x == static_cast<float>(toCol) &&
                     toTile.y == static_cast<float>(toRow);
  uint64_t key = 0;
  if (keyed) {
    // The four coordinates are digits in base MAX_SIDE, and the two lowest bits hold the flags: 3
    // for a connect query, 1 for a direct one, 0 for flight.
    key = ((((static_cast<uint64_t>(fromCol) * CAstar::MAX_SIDE + fromRow) * CAstar::MAX_SIDE +
             toCol) *
                CAstar::MAX_SIDE +
            toRow)
           << 2) |
          (avoidBlocks ? 2u : 0u) | (weighWalls ? 1u : 0u);
    auto known = m_answers.find(key);
    // An entry of an older version is passed over and stays until the same query overwrites it or
    // the table is emptied.
    if (known != m_answers.end() && known->second.version == m_pAstar->GetVersion()) {
      return PathAnswer{false, known->second.ok, known->second.points};
    }
  }
  PathAnswer answer;
  AstarNode* end = m_pAstar->FindPath(fromCol, fromRow, toCol, toRow, avoidBlocks, weighWalls);
  if (end == nullptr) {
    answer.rejected = true;
    return answer;
  }
  size_t count = 0;
  // The start node has no parent and is not counted, so a search that ends where it began has
  // count 0 and is not ok.
  for (const AstarNode* n = end; n->m_pParent != nullptr; n = n->m_pParent) ++count;
  // Accepted when it ends on the goal or on one of its four straight neighbours.
  const double dx = static_cast<double>(end->m_nCol) - toTile.x;
  const double dy = static_cast<double>(end->m_nRow) - toTile.y;
  // For the goal (5, 5), an end at (5, 4) is at distance 1 and accepted; one at (4, 4) is at about
  // 1.41 and refused.
  answer.ok = count > 0 && !(std::sqrt(dx * dx + dy * dy) > 1.0);
  if (answer.ok) {
    // The chain runs from the end back to the start: filled from the back.
    auto points = std::make_shared<std::vector<Vec2>>(count);
    size_t at = count;
    for (const AstarNode* n = end; n->m_pParent != nullptr; n = n->m_pParent) {
      (*points)[--at] =
          convertTileToMapCoord(Vec2(static_cast<float>(n->m_nCol), static_cast<float>(n->m_nRow)));
    }
    answer.points = std::move(points);
  }
  if (keyed && m_pAstar->LastResultRemembered()) {
    // Emptying the table does not harm answers already handed out, since each shares ownership of
    // its points.
    if (m_answers.size() >= kMaxAnswers) m_answers.clear();
    Answer& stored = m_answers[key];
    stored.version = m_pAstar->GetVersion();
    stored.ok = answer.ok;
    stored.points = answer.points;
  }
  return answer;
}

bool TileGrid::FindConnectPath(const Vec2& from, const Vec2& to, std::deque<Vec2>& path) {
  // The conversion clamps both ends to whole tiles of the map, so these queries always qualify for
  // the stored answers.
  return FindPathByMap(convertMapToTileCoord(from), convertMapToTileCoord(to), path, true, true);
}

bool TileGrid::FindDirect(const Vec2& from, const Vec2& to, std::deque<Vec2>& path,
                          bool weighWalls) {
  const Vec2 a = convertMapToTileCoord(from);
  const Vec2 b = convertMapToTileCoord(to);
  // Both are whole tiles, so this holds for the same tile or a neighbour along a side. The exact
  // point is appended after whatever the path holds, whereas the search below replaces the path's
  // contents.
  if (a.distance(b) <= 1.0f) {
    path.push_back(to);
    return true;
  }
  return FindPathByMap(a, b, path, false, weighWalls);
}

TileGrid::PathAnswer TileGrid::FindConnectAnswer(const Vec2& from, const Vec2& to) {
  return FindPathAnswer(convertMapToTileCoord(from), convertMapToTileCoord(to), true, true);
}

TileGrid::PathAnswer TileGrid::FindDirectAnswer(const Vec2& from, const Vec2& to) {
  const Vec2 a = convertMapToTileCoord(from);
  const Vec2 b = convertMapToTileCoord(to);
  if (a.distance(b) <= 1.0f) {
    // The same short cut as in FindDirect, as a path of one point that is the destination itself
    // and not its tile's centre.
    return PathAnswer{false, true, std::make_shared<const std::vector<Vec2>>(1, to)};
  }
  return FindPathAnswer(a, b, false, true);
}

bool TileGrid::FindDirectPath(const Vec2& from, const Vec2& to, std::deque<Vec2>& path) {
  return FindDirect(from, to, path, true);
}

bool TileGrid::FindDirectPath2(const Vec2& from, const Vec2& to, std::deque<Vec2>& path) {
  return FindDirect(from, to, path, false);
}
