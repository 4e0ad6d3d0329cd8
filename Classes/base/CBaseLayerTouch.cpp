// The home base map under the player's fingers: a hold or a tap selects a
// building, a drag moves the selection and commits the move (33), a drag on
// free ground pans, two fingers zoom; while a troops-panel entry is picked a
// tap deploys one unit and a hold deploys every 0.22 s along the finger; the
// collect bubble and the back key.
//
// One touch at a time: m_vTouchPos is where it is, m_pTouchUnit the building
// it grabbed, m_bMoved whether it panned (its release then taps nothing),
// m_bHold whether it deploys repeatedly.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "base/BaseRequests.h"
#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "engine/core/Clock.h"
#include "engine/events/Touch.h"
#include "engine/storage/UserDefault.h"
#include "messages/msg.pb.h"
#include "session/CLoadingLayer.h"
#include "session/PlatformBridge.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

constexpr float kHoldSeconds = 0.5f;
constexpr float kSerialDelay = 0.22f;
constexpr float kPanThreshold = 5;
constexpr float kGrabbedPanThreshold = 2;
constexpr float kGrabRadiusTiles = 2;

engine::SEL_SCHEDULE holdTimer() {
  return static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::delaySelectUnit);
}
engine::SEL_SCHEDULE serialStartTimer() {
  return static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::delaySerialPlace);
}
engine::SEL_SCHEDULE serialTimer() {
  return static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updatePlaceUint);
}

}  // namespace

CBuildingUnit* CBaseLayer::trySelectUnit(const engine::Vec2& tile) {
  return basetiles::trySelectUnit(tile);
}

void CBaseLayer::selectUnitByPosition(const engine::Vec2& mapPoint) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr || m_bBuildCreating) return;
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CBuildingUnit* building =
      units != nullptr ? units->getBuildingByTile(map->convertMapToTileCoord(mapPoint)) : nullptr;
  setUnitSelect(building);
}

void CBaseLayer::delaySelectUnit(float) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  if (CBuildingUnit* building = trySelectUnit(map->getTileCoordByScreen(m_vTouchPos)))
    setUnitSelect(building);
}

void CBaseLayer::cancelTouchTimers() {
  unschedule(serialStartTimer());
  unschedule(serialTimer());
  unschedule(holdTimer());
}

bool CBaseLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  if (m_bTouchDisabled) return true;
  m_vTouchPos = touch->getLocation();
  m_pTouchUnit = nullptr;
  m_nTouchUnitID = 0;
  if (m_nSelectItemID >= 0) {
    scheduleOnce(serialStartTimer(), kSerialDelay);
    return true;
  }
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return true;
  const engine::Vec2 tile = map->getTileCoordByScreen(m_vTouchPos);
  const std::vector<CBuildingUnit*> selected = getSelectUnits();
  if (CBuildingUnit* unit = trySelectUnit(tile)) {
    // While a new building is placed only that building may be grabbed.
    if (m_bBuildCreating && (selected.empty() || selected.front() != unit)) return true;
    m_pTouchUnit = unit;
    m_nTouchUnitID = unit->getEntityID();
    scheduleOnce(holdTimer(), kHoldSeconds);
    return true;
  }
  for (CBuildingUnit* building : selected) {
    const engine::Vec2 at = map->convertMapToTileCoord(building->getPosition());
    if (at.distance(tile) < kGrabRadiusTiles) {
      m_pTouchUnit = building;
      m_nTouchUnitID = building->getEntityID();
      break;
    }
  }
  return true;
}

void CBaseLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  if (m_bTouchDisabled) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  engine::Vec2 delta = touch->getDelta();
  // A grabbed building that has gone since the touch began is let go.
  m_pTouchUnit = CUnitMgr::buildingById(m_nTouchUnitID);
  if (m_pTouchUnit == nullptr) {
    m_nTouchUnitID = 0;
    if (m_bHold || (std::fabs(delta.x) <= kPanThreshold && std::fabs(delta.y) <= kPanThreshold)) {
      m_vTouchPos = touch->getLocation();
      return;
    }
    cancelTouchTimers();
    m_bHold = false;
    map->updatePosition(delta);
    m_bMoved = true;
    return;
  }
  cancelTouchTimers();
  m_bHold = false;
  const engine::Vec2 target = map->getMapCoordByScreen(touch->getLocation());
  const std::vector<CBuildingUnit*> selected = getSelectUnits();
  if (m_bBuildCreating) {
    if (!selected.empty() && selected.front() == m_pTouchUnit) moveBuildingUnit(m_pTouchUnit, target);
    return;
  }
  if (basetiles::dragPressed(map, selected, m_pTouchUnit, target, delta, kGrabbedPanThreshold)) m_bMoved = true;
}

void CBaseLayer::onTouchesMoved(const std::vector<engine::Touch*>& touches, engine::Event*) {
  if (m_bTouchDisabled || !getSelectUnits().empty()) return;
  basetiles::pinch(touches, m_vecTouchTiles);
}

void CBaseLayer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void CBaseLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_bTouchDisabled) return;
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  map->touchesEnded();
  const engine::Vec2 tile = map->getTileCoordByScreen(touch->getLocation());
  if (m_bHold) {
    m_bHold = false;
  } else if (m_nSelectItemID >= 0 && !m_bMoved) {
    // A tap deploys one unit where the finger lifted.
    m_vTouchPos = touch->getLocation();
    placeItem();
  }
  cancelTouchTimers();
  auto finish = [this] {
    m_bMoved = false;
    m_pTouchUnit = nullptr;
    m_nTouchUnitID = 0;
  };
  auto pinch = std::find(m_vecTouchTiles.begin(), m_vecTouchTiles.end(), tile);
  if (pinch != m_vecTouchTiles.end()) {
    // A lifted finger of a pinch taps nothing.
    m_vecTouchTiles.erase(pinch);
    finish();
    return;
  }
  m_vecTouchTiles.clear();
  if (m_bMoved) {
    finish();
    return;
  }
  CBuildingUnit* tapped = trySelectUnit(tile);
  if (tapped != nullptr && tapped->getCamp() != IPublicData::m_nUID) {
    finish();
    return;
  }
  const std::vector<CBuildingUnit*> selected = getSelectUnits();
  const bool several = selected.size() > 1;
  CBuildingUnit* grabbed = CUnitMgr::buildingById(m_nTouchUnitID);
  if (m_bBuildCreating) {
    if (!selected.empty()) buildingBackPosition(selected.front(), several);
  } else if (grabbed != nullptr) {
    const bool isSelected = std::find(selected.begin(), selected.end(), grabbed) != selected.end();
    if (isSelected && grabbed->isMoving()) {
      // Either every building ends its move where it stands, or all go back.
      const bool all = basetiles::endGroupMove(
          selected, [this](CBuildingUnit* building, bool group) { buildingBackPosition(building, group); });
      if (all) {
        if (basetiles::isBossBuilding(selected.front()->getNameID())) bossFollowBuilding(selected.front());
        auto request = WithIdentity<msg::build_move_send>();
        for (CBuildingUnit* building : selected) {
          const engine::Vec2 at = map->convertMapToTileCoord(building->getPosition());
          msg::move_struct* move = request.add_moves();
          move->set_id(building->getEntityID());
          move->set_type(building->getNameID());
          move->set_posx(static_cast<int>(at.x));
          move->set_posy(static_cast<int>(at.y));
        }
        Send(33, request);
      }
    } else if (tapped != nullptr) {
      setUnitSelect(tapped);
      map->showUnable(true);
    }
  } else {
    setUnitSelect(tapped);
    if (tapped != nullptr) map->showUnable(true);
  }
  finish();
}

void CBaseLayer::touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr || m_bBuildCreating) return;
  const auto id = static_cast<long long>(reinterpret_cast<intptr_t>(node->getUserData()));
  if (id <= 0 || id > INT32_MAX) return;
  if (CBuildingUnit* building = CUnitMgr::buildingById(static_cast<int>(id)))
    setUnitSelect(building);
}

void CBaseLayer::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
  if (code != engine::EventKeyboard::KeyCode::KEY_BACK &&
      code != engine::EventKeyboard::KeyCode::KEY_BACKSPACE)
    return;
  // While the loading screen is up its own back-key rule holds.
  if (CLoadingLayer::getLoadingLayer() != nullptr) return;
  engine::UserDefault::getInstance()->setIntegerForKey(
      "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
  PlatformBridge::getInstance()->doSdkQuit(true);
}
