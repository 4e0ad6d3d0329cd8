/*
 * Finds tiles for buildings of an editable base, moves them there, and keeps boss units beside
 * their buildings. A move has three stages: moveStart() lifts a building, moveBuilding() shifts
 * it, and moveEnd() settles it, with canBerth() deciding between them whether the current spot
 * will do. dragPressed() leads into moveGroup() while the finger moves, and endGroupMove() closes
 * the move. Searches work in tile coordinates while buildings are moved in map points, so the tile
 * map converts in between. Nothing is stored here: the selection, the finger tiles and the boss
 * list belong to the caller.
 */
#include "base/BaseTileRules.h"

#include <algorithm>
#include <cmath>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CCombatUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"

namespace basetiles {

engine::Vec2 getAdjacentPos(const engine::Vec2& tile, int direction) {
  switch (direction) {
    case 0:
      return tile + engine::Vec2(1, 0);
    case 1:
      return tile + engine::Vec2(0, 1);
    case 2:
      return tile + engine::Vec2(-1, 0);
    case 3:
      return tile + engine::Vec2(0, -1);
    default:
      return tile;
  }
}

// The result is not random: it depends only on the walls and free tiles around. With no wall next
// to the tile, `last` stays 0 and the tile at x + 1 is tried first.
engine::Vec2 randomRampartPos(const engine::Vec2& tile) {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (map == nullptr || units == nullptr) return engine::Vec2::ZERO;
  // The neighbours are numbered left, up, right, down, while the directions
  // of getAdjacentPos start on the right: the wall found last (number n) makes
  // direction n the first tried, the one opposite to it, so the line goes on.
  const engine::Vec2 neighbours[4] = {tile + engine::Vec2(-1, 0), tile + engine::Vec2(0, -1),
                                      tile + engine::Vec2(1, 0), tile + engine::Vec2(0, 1)};
  int walls = 0;
  int last = 0;
  for (int i = 0; i < 4; ++i) {
    CBuildingUnit* near = units->getBuildingByTile(neighbours[i]);
    if (near != nullptr && near->getType() == kUnitWall) {
      ++walls;
      last = i;
    }
  }
  if (walls == 4) return engine::Vec2::ZERO;
  // For tile (5, 5) with one wall at (4, 5), `last` is 0 and (6, 5) is tried first. With walls at
  // (4, 5) and (6, 5), `last` is 2: direction 2 leads back to (4, 5), and once that is refused as
  // occupied, direction 3 tries (5, 4).
  for (int i = 0; i < 4; ++i) {
    const engine::Vec2 candidate = getAdjacentPos(tile, (last + i) % 4);
    if (map->isBuildingArea(candidate) && !map->isOccupy(candidate, nullptr)) return candidate;
  }
  return engine::Vec2::ZERO;
}

CBuildingUnit* trySelectUnit(const engine::Vec2& tile) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return nullptr;
  if (CBuildingUnit* standing = units->getBuildingByTile(tile)) return standing;
  // dx = 0 is tried last so that its find wins over dx = -1; a find ends
  // only its own dx pass.
  CBuildingUnit* found = nullptr;
  // For a tap on (8, 8) the order is (7, 7), (7, 8), (8, 7). A wall at (7, 7) keeps (7, 8) from
  // being asked, but one at (8, 7) still replaces it.
  for (int dx = -1; dx <= 0; ++dx) {
    for (int dy = -1; dy <= 0; ++dy) {
      if (dx == 0 && dy == 0) continue;
      CBuildingUnit* near = units->getBuildingByTile(
          tile + engine::Vec2(static_cast<float>(dx), static_cast<float>(dy)));
      if (near != nullptr && near->getNameID() == kWallPiece) {
        found = near;
        break;
      }
    }
  }
  return found;
}

bool berthNearby(CBuildingUnit* building, const engine::Vec2& tile, engine::Vec2* point) {
  CTileMap* map = CTileMap::getTileMap();
  if (building == nullptr || map == nullptr) return false;
  const float rings = map->getTileSize().height;
  engine::Vec2 last = tile;
  bool tried = false;
  for (int r = 0; static_cast<float>(r) < rings; ++r) {
    for (int dx = -r; dx <= r; ++dx) {
      const bool edgeColumn = dx == -r || dx == r;
      // Edge columns walk every tile, inner columns jump from -r straight to r. For r = 2 that is
      // 5 + 2 + 2 + 2 + 5 = 16 tiles, the border of the 5 by 5 square. At r = 0 the only column is
      // an edge column, so the step is 1 and never 0, which would loop forever.
      for (int dy = -r; dy <= r; dy += edgeColumn ? 1 : 2 * r) {
        // `tile` may carry a fraction: x = 3.7 with dx = -1 gives 2.7 and is cut to 2.
        const engine::Vec2 candidate(std::trunc(tile.x + static_cast<float>(dx)),
                                     std::trunc(tile.y + static_cast<float>(dy)));
        // Noted before the map test, so the tile kept for the fallback may itself be off the map.
        last = candidate;
        tried = true;
        if (!map->isLicitTile(candidate)) continue;
        const engine::Vec2 at = map->convertTileToMapCoord(candidate);
        // canBerth() takes no position and answers for where the building stands, so each
        // candidate has to be tried by really moving there.
        building->moveBuilding(at, false);
        if (building->canBerth()) {
          building->moveEnd(false);
          if (point != nullptr) *point = at;
          return true;
        }
      }
    }
  }
  const engine::Vec2 at = map->convertTileToMapCoord(tried ? last : tile);
  building->moveBuilding(at, false);
  if (point != nullptr) *point = at;
  return false;
}

void moveBuildingUnit(CBuildingUnit* building, const engine::Vec2& mapPoint) {
  if (building != nullptr) {
    // Asked before the move, while the answer still concerns the old spot; after it the test would
    // speak for the new one.
    if (building->canBerth()) building->moveStart(true);
    building->moveBuilding(mapPoint, false);
  }
  if (CTileMap* map = CTileMap::getTileMap()) map->showBuildingAreaVisible();
}

bool moveGroup(const std::vector<CBuildingUnit*>& group, const engine::Vec2& offset) {
  bool all = true;
  for (CBuildingUnit* building : group) {
    if (building->canBerth()) building->moveStart(true);
    building->moveBuilding(building->getPosition() + offset, false);
    // Once one piece fails, canBerth() is no longer asked for the rest, but each of them is still
    // moved, so the group keeps its shape.
    all = all && building->canBerth();
  }
  // One flash for the group: a flash per piece looks the same and would make
  // three actions per piece on every move event.
  if (CTileMap* map = CTileMap::getTileMap()) map->showBuildingAreaVisible();
  // One piece that cannot stand marks the whole group.
  if (!all && group.size() >= 2)
    for (CBuildingUnit* building : group) building->setBerth(false);
  return all;
}

// The whole group is tested before any piece is settled, so it never ends half placed and half
// sent back. An empty group answers true and calls nothing.
bool endGroupMove(const std::vector<CBuildingUnit*>& group,
                  const std::function<void(CBuildingUnit*, bool several)>& goBack) {
  const bool several = group.size() > 1;
  bool all = true;
  for (CBuildingUnit* building : group) all = all && building->canBerth();
  for (CBuildingUnit* building : group) {
    if (all)
      building->moveEnd(several);
    else
      goBack(building, several);
  }
  return all;
}

void pinch(const std::vector<engine::Touch*>& touches, std::vector<engine::Vec2>& fingerTiles) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || touches.size() < 2) return;
  engine::Vec2 a = touches[0]->getLocation();
  engine::Vec2 b = touches[1]->getLocation();
  map->touchesMoved(a, b);
  // Read after touchesMoved(), since zooming or panning changes which tile lies under a screen
  // point.
  fingerTiles.clear();
  for (engine::Touch* t : touches) fingerTiles.push_back(map->getTileCoordByScreen(t->getLocation()));
}

namespace {
// The jump of bounce, found again by endBounce.
constexpr int kBounceJumpTag = 0x6a756d70;
}  // namespace

void bounce(CBuildingUnit* building) {
  if (building == nullptr) return;
  engine::JumpTo* jump = engine::JumpTo::create(0.2f, building->getPosition(), 10, 1);
  jump->setTag(kBounceJumpTag);
  building->runAction(jump);
  // Runs beside the jump and takes the same 0.2 s in all. It has no tag, so endBounce() leaves it
  // to play out.
  building->runAction(engine::Sequence::create(engine::ScaleTo::create(0.1f, 1.3f),
                                               engine::ScaleTo::create(0.1f, 1.0f)));
  engine::log("selectPostion(%d,%d)", static_cast<int>(building->getPosition().x),
              static_cast<int>(building->getPosition().y));
}

bool dragPressed(CTileMap* map, const std::vector<CBuildingUnit*>& selected, CBuildingUnit* pressed,
                 const engine::Vec2& target, engine::Vec2 delta, float panThreshold) {
  if (pressed != nullptr && std::find(selected.begin(), selected.end(), pressed) != selected.end()) {
    // The whole selection shifts by what brings the pressed building to the target: from (100, 40)
    // to (130, 60) each piece moves by (30, 20). The answer is still false, because it reports
    // only a pan of the map.
    moveGroup(selected, target - pressed->getPosition());
    return false;
  }
  // Both axes must pass the threshold: with 5, a delta of (12, 3) does not pan.
  if (map == nullptr || std::fabs(delta.x) <= panThreshold || std::fabs(delta.y) <= panThreshold) return false;
  map->updatePosition(delta);
  return true;
}

namespace {
engine::Vec2 bossOffset(int nameId) {
  CUnitConfig* config = CUnitConfig::getUnitConfig();
  return config != nullptr ? config->GetUnitPlace(nameId) : engine::Vec2::ZERO;
}
}  // namespace

CEntity* placeBoss(CUnitMgr* units, std::vector<BossSpot>& bosses, int buildingKind, int bossKind, int level,
                   CEntity** host) {
  if (host != nullptr) *host = nullptr;
  if (units == nullptr) return nullptr;
  const std::vector<CEntity*> buildings = units->getEntityByNameID(buildingKind);
  CEntity* building = buildings.empty() ? nullptr : buildings.front();
  if (host != nullptr) *host = building;
  const engine::Vec2 spot =
      building != nullptr ? building->getPosition() + bossOffset(buildingKind) : engine::Vec2::ZERO;
  BossSpot* kept = nullptr;
  for (BossSpot& entry : bosses) {
    if (entry.nameId == buildingKind) {
      kept = &entry;
      break;
    }
  }
  if (kept != nullptr) {
    // The list keeps ids, not pointers, so a boss that has already left the map is simply not
    // found here.
    if (CEntity* old = units->getEntityByID(kept->entityId)) units->removeUnit(old);
  }
  CEntity* boss = units->createCombatUnit(IPublicData::m_nUID, bossKind, level, spot, 0);
  if (boss == nullptr) return nullptr;
  boss->setLocalZOrder(boss->getLocalZOrder() + kBossAbove);
  // The entry is rewritten in place, which keeps one entry per building kind; bossFollow() stops
  // at the first match and relies on that.
  if (kept != nullptr) {
    kept->entityId = boss->getEntityID();
  } else {
    bosses.push_back(BossSpot{buildingKind, boss->getEntityID()});
  }
  return boss;
}

void bossFollow(CUnitMgr* units, const std::vector<BossSpot>& bosses, CBuildingUnit* building) {
  if (building == nullptr || units == nullptr) return;
  for (const BossSpot& entry : bosses) {
    if (entry.nameId != building->getNameID()) continue;
    CEntity* boss = units->getEntityByID(entry.entityId);
    if (boss == nullptr) return;
    if (boss->getType() == UNIT_AIR) {
      if (auto* unit = dynamic_cast<CCombatUnit*>(boss)) unit->GotoTarget(building->getPosition());
    } else {
      boss->setPosition(building->getPosition() + bossOffset(boss->getNameID()), true);
      boss->setLocalZOrder(boss->getLocalZOrder() + kBossAbove);
    }
    return;
  }
}

// Takes the list by value and hands it back, so a call can be wrapped around the list another
// function is about to use.
std::vector<CBuildingUnit*> endBounce(std::vector<CBuildingUnit*> buildings) {
  for (CBuildingUnit* building : buildings) {
    if (building == nullptr) continue;
    // The jump's last step puts the building down where it rests, moves made
    // during the jump included.
    while (engine::Action* jump = building->getActionByTag(kBounceJumpTag)) {
      // 1.0 is the end of the action's progress from 0 to 1. Two quick bounces can leave two jumps
      // under the same tag, hence the loop: each round finishes and removes one.
      jump->update(1.0f);
      building->stopActionByTag(kBounceJumpTag);
    }
  }
  return buildings;
}

}  // namespace basetiles
