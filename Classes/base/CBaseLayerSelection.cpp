// The home base's building selection: one tapped building with its menu, a
// wall row chosen through the menu, or the one new building being placed,
// with the search for a free spot and the OK/cancel buttons of a placement.
//
// The selection keeps entity ids, never pointers: a building may go while it
// is selected (a cancelled new building, a new base reply, a destroyed wall),
// and a gone building then simply drops out of the selection.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/BaseRequests.h"
#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "base/CBuildingMenu.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "widgets/LuaFunc.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

constexpr int kUnitWall = 1;

}  // namespace

std::vector<CBuildingUnit*> CBaseLayer::getSelectUnits() const {
  std::vector<CBuildingUnit*> out;
  for (int id : m_vecSelectUnits)
    if (CBuildingUnit* building = CUnitMgr::buildingById(id)) out.push_back(building);
  return out;
}

void CBaseLayer::setUnitSelect(CBuildingUnit* building) {
  CBuildingMenu::removeMenu();
  const std::vector<CBuildingUnit*> selected = getSelectUnits();
  const bool several = m_vecSelectUnits.size() > 1;
  for (CBuildingUnit* old : selected) {
    buildingBackPosition(old, several);
    old->setSelect(false, false);
    old->setBaseInfoVisible(false);
  }
  m_vecSelectUnits.clear();
  if (building == nullptr) return;
  // Tapping a building with resources to collect collects them (20) and
  // selects nothing.
  if (building->collectResource(false)) return;
  if (CBuildingMenu* menu = CBuildingMenu::create()) menu->initMenu(building);
  building->setSelect(true, false);
  building->setBaseInfoVisible(true);
  m_vecSelectUnits.push_back(building->getEntityID());
  if (CTileMap* map = CTileMap::getTileMap()) {
    if (engine::Node* hand = map->findUIByName("skik_action")) hand->removeFromParent();
  }
  basetiles::bounce(building);
}

void CBaseLayer::setMultiSelect(const std::vector<CBuildingUnit*>& buildings) {
  m_vecSelectUnits.clear();
  for (CBuildingUnit* building : buildings)
    if (building != nullptr) m_vecSelectUnits.push_back(building->getEntityID());
  for (CBuildingUnit* building : buildings) {
    if (building == nullptr) continue;
    building->setSelect(true, true);
    basetiles::bounce(building);
  }
}

void CBaseLayer::buildingBackPosition(CBuildingUnit* building, bool several) {
  if (building == nullptr) return;
  if (building->canBerth()) {
    building->moveEnd(several);
  } else {
    building->backPosition(several);
  }
  if (building->getType() == kUnitWall) {
    if (CUnitMgr* units = CUnitMgr::getUnitMgr()) units->createWall(building->getCamp(), building);
  }
}

void CBaseLayer::moveBuildingUnit(CBuildingUnit* building, const engine::Vec2& mapPoint) {
  basetiles::moveBuildingUnit(building, mapPoint);
}

void CBaseLayer::setBuildingUnit(CBuildingUnit* building) {
  if (building == nullptr) return;
  if (awaitingCreation()) {
    engine::log(
        "CBaseLayer: building %d (kind %d) not placed: building %d awaits the reply to "
        "its creation",
        building->getEntityID(), building->getNameID(), m_vecSelectUnits.front());
    removeBuilding(building);
    return;
  }
  // A second purchase replaces the planned building silently: the scripts
  // hear only of cancels the player chose.
  endPlacement(false);
  setUnitSelect(nullptr);
  m_bBuildCreating = true;
  building->setSelect(true, false);
  m_vecSelectUnits.push_back(building->getEntityID());
  building->moveStart(false);

  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) {
    building->addBuildMenu();
    return;
  }
  const engine::Vec2 tile = map->convertMapToTileCoord(building->getPosition());
  // Fitting or not, the building waits where the search left it.
  engine::Vec2 point;
  basetiles::berthNearby(building, tile, &point);
  building->addBuildMenu();
  map->moveToScreenCenterByPos(point);
}

void CBaseLayer::buildStart(CBuildingUnit* building) {
  if (building == nullptr) return;
  building->setPlanBuild(false);
  building->moveEnd(false);
  CTileMap* map = CTileMap::getTileMap();
  const engine::Vec2 tile =
      map != nullptr ? map->convertMapToTileCoord(building->getPosition()) : engine::Vec2();
  auto request = WithIdentity<msg::build_create_send>();
  request.set_type(building->getNameID());
  request.set_posx(static_cast<int>(tile.x));
  request.set_posy(static_cast<int>(tile.y));
  request.set_local_id(building->getEntityID());
  // The placement's own building: from now on only the reply ends it.
  if (m_bBuildCreating && !m_vecSelectUnits.empty() &&
      m_vecSelectUnits.front() == building->getEntityID())
    m_nBuildSentID = building->getEntityID();
  Send(30, request);
  // The placement lasts until the server's answer (30) ends it.
  building->removeBuildMenu();
}

void CBaseLayer::selectBuildButton(engine::Node* button) {
  const auto entityId = static_cast<long long>(reinterpret_cast<intptr_t>(button->getUserData()));
  if (entityId <= 0 || entityId > INT32_MAX) return;
  CBuildingUnit* building = CUnitMgr::buildingById(static_cast<int>(entityId));
  if (building == nullptr) return;
  if (button->getName() == "build_ok") {
    if (building->canBerth()) buildStart(building);
  } else if (button->getName() == "build_cancel") {
    endPlacement(true);
  }
}

bool CBaseLayer::awaitingCreation() const {
  return m_bBuildCreating && m_nBuildSentID != 0 && !m_vecSelectUnits.empty() &&
         m_vecSelectUnits.front() == m_nBuildSentID;
}

void CBaseLayer::endPlacement(bool tellScripts) {
  // The server was asked to build it: the reply to that request decides.
  if (!m_bBuildCreating || m_vecSelectUnits.empty() || awaitingCreation()) return;
  m_bBuildCreating = false;
  CBuildingUnit* planned = CUnitMgr::buildingById(m_vecSelectUnits.front());
  m_vecSelectUnits.clear();
  if (planned != nullptr) {
    const int nameId = planned->getNameID();
    planned->removeBuildMenu();
    removeBuilding(planned);
    if (tellScripts) LuaFunc::callEntityBuildCancel(nameId);
  }
  if (tellScripts) getShopCanBuildNum();
}
