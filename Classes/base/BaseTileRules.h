#pragma once
// The tile rules that every editable base shares (the home base and the
// legion defence-base editor): the neighbour of a tile, the spot for the
// next wall piece, the building a tap on a tile means, and the search for
// the nearest spot where a building fits. They act on the current tile map
// and unit manager (CTileMap::getTileMap, CUnitMgr::getUnitMgr) and do
// nothing (or answer the empty result) without them. Main thread only.
#include "engine/base/Vec2.h"

class CBuildingUnit;

namespace basetiles {

inline constexpr int kWallPiece = 30000;  // the only kind a near-miss tap picks
inline constexpr int kUnitWall = 1;       // unit type of wall pieces

// Direction 0 (x + 1, y), 1 (x, y + 1), 2 (x - 1, y), 3 (x, y - 1); any
// other direction the tile itself.
engine::Vec2 getAdjacentPos(const engine::Vec2& tile, int direction);
// A free building tile next to `tile` for a new wall piece, continuing a
// neighbouring wall in a straight line; (0, 0) when the tile is walled in
// on all four sides or no neighbour is free.
engine::Vec2 randomRampartPos(const engine::Vec2& tile);
// The building on the tile, else a wall piece one tile lower in y, else one
// lower in x (or both): a wall piece is drawn taller than its tile.
CBuildingUnit* trySelectUnit(const engine::Vec2& tile);
// Moves `building` (lifted, its tiles not freed) over rings of growing
// squares around `tile`, ring j < the tile height in points, each square in
// x-major order, to the first spot where it fits, and ends its move there
// (moveEnd(false)); true then. When none fits it stays lifted on the last
// tile of the search (false). Each ring tries only its border and skips
// tiles off the map: the inside failed at the smaller rings already and
// nothing changes between tries, so the first fit and the last tile are
// those of a scan of every whole square. `point` gets the map point where
// the building ends up.
bool berthNearby(CBuildingUnit* building, const engine::Vec2& tile, engine::Vec2* point);

}  // namespace basetiles
