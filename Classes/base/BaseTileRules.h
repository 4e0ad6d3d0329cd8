#pragma once
// The tile rules that every editable base shares (the home base and the
// legion defence-base editor): the neighbour of a tile, the spot for the
// next wall piece, the building a tap on a tile means, the search for the
// nearest spot where a building fits, a building or group moved under the
// finger, the look of a building being selected, and the boss units that
// stand beside the boss buildings. They act on the current tile map
// and unit manager (CTileMap::getTileMap, CUnitMgr::getUnitMgr), or on the
// ones given, and do nothing (or answer the empty result) without them.
// Main thread only.
#include <functional>
#include <vector>

#include "engine/base/Vec2.h"

class CBuildingUnit;
class CEntity;
class CTileMap;
class CUnitMgr;
namespace engine {
class Touch;
}  // namespace engine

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

// Lifts `building` when it stands where it fits (freeing its tiles), moves
// it to `mapPoint` and flashes the building area; null only flashes.
void moveBuildingUnit(CBuildingUnit* building, const engine::Vec2& mapPoint);
// Moves every building of `group` by `offset` as moveBuildingUnit does, the
// building area flashed once; when one cannot stand and the group has two
// or more, all show as misplaced. True when all fit.
bool moveGroup(const std::vector<CBuildingUnit*>& group, const engine::Vec2& offset);
// Ends the move of a lifted `group` as one: when every building can berth
// where it stands, each ends its move there (moveEnd) and the answer is
// true; otherwise each goes back through `goBack` and the answer is false.
// Both are told whether the group has two or more.
bool endGroupMove(const std::vector<CBuildingUnit*>& group,
                  const std::function<void(CBuildingUnit*, bool several)>& goBack);
// Two fingers or more zoom and pan the map between the first two, and
// `fingerTiles` becomes the tiles under every finger (a finger lifted on one
// of them later taps nothing). Fewer than two: nothing.
void pinch(const std::vector<engine::Touch*>& touches, std::vector<engine::Vec2>& fingerTiles);
// A finger moving over the map with `pressed` (a building) under it: the
// selection follows the finger to map point `target` when `pressed` is part
// of it; otherwise the map pans by `delta` once it exceeds `panThreshold` on
// both axes. True when the map panned.
bool dragPressed(CTileMap* map, const std::vector<CBuildingUnit*>& selected, CBuildingUnit* pressed,
                 const engine::Vec2& target, engine::Vec2 delta, float panThreshold);

// The boss buildings' kinds; a boss unit stands beside each.
inline constexpr int kFirstBossBuilding = 10015;
inline constexpr int kLastBossBuilding = 10019;
inline constexpr bool isBossBuilding(int kind) { return kind >= kFirstBossBuilding && kind <= kLastBossBuilding; }
// A boss unit standing beside its boss building, one per building kind.
struct BossSpot {
  int nameId = 0;    // the boss building's kind (10015 to 10019)
  int entityId = 0;  // the boss unit standing there now
};
inline constexpr int kBossAbove = 1000;  // bosses are drawn over the buildings
// A new boss of `bossKind` and `level`, the player's, beside the first
// building of `buildingKind` (at its place offset; the map origin without
// one) and over the buildings; the boss `bosses` kept for that kind leaves
// the map first and the list keeps the new one. Null when the unit manager
// makes no boss (the old one is gone then). `host` gets that building, or
// null.
CEntity* placeBoss(CUnitMgr* units, std::vector<BossSpot>& bosses, int buildingKind, int bossKind, int level,
                   CEntity** host = nullptr);
// The boss kept for `building`'s kind follows it: an air boss flies to it,
// another stands at its place offset, over the buildings.
void bossFollow(CUnitMgr* units, const std::vector<BossSpot>& bosses, CBuildingUnit* building);

// A jump on the spot (0.2 s, 10 points) and a pulse to 1.3 and back
// (0.1 s each), with the line "selectPostion(x,y)".
void bounce(CBuildingUnit* building);
// Ends the jump of bounce at once on each of `buildings` (null skipped), each
// down on the spot it rests on, and returns them. While the jump runs a
// building is drawn up to 10 points above that spot, a tile off on a small
// map: whatever reads where a building stands to move it, turn it or tell
// the server calls this first.
std::vector<CBuildingUnit*> endBounce(std::vector<CBuildingUnit*> buildings);

}  // namespace basetiles
