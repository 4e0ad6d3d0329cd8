// The replies that change buildings on the base map: walls upgraded (29), a
// new building confirmed (30), an upgrade started or finished (31, 32),
// buildings moved (33), a construction time over (34), a construction or
// upgrade cancelled (35), a builder hired (36), a diamond-shop item (204)
// and an acceleration card (205). A building changes only when the server
// has said so; the selection, the placement state and the forbidden-tile
// overlay follow.
//
// Buildings are looked up by entity id at each use: a reply may name one
// that has gone, which is then skipped while the rest of the reply (the
// resources, the HUD) still applies.
#include <algorithm>
#include <vector>

#include "base/BaseRequests.h"
#include "base/BaseTileRules.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "messages/msg.pb.h"
#include "progression/VipShopUILayer.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"

using baserequests::parsed;

namespace {

constexpr int kUnitWall = 1;
constexpr int kProductionKind = 10009;
constexpr int kTagWorkerButton = 2;
constexpr int kWorkerBoughtPrompt = 89;

}  // namespace

// --- shared steps ---

void CBaseLayer::finishBuilding(CBuildingUnit* building, bool wallAboveLevelOne) {
  if (building == nullptr) return;
  building->accomplishUpgrade(true);
  if (building->getType() != kUnitWall) return;
  if (wallAboveLevelOne && building->getLv() <= 1) return;
  if (CUnitMgr* units = CUnitMgr::getUnitMgr()) units->upgradeWall(building);
}

void CBaseLayer::rebuildUnableArea() {
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (map == nullptr) return;
  map->clearUnable();
  if (units != nullptr) {
    std::vector<CEntity*> own;
    units->getAllUnit(IPublicData::m_nUID, own, false);
    for (CEntity* entity : own) {
      auto* building = dynamic_cast<CBuildingUnit*>(entity);
      if (building != nullptr && !building->isPlanBuild()) building->createUnableArea();
    }
  }
  map->showUnable(true);
}

CBuildingUnit* CBaseLayer::firstSelected() const {
  return m_vecSelectUnits.empty() ? nullptr : CUnitMgr::buildingById(m_vecSelectUnits.front());
}

void CBaseLayer::removeBuilding(CBuildingUnit* building) {
  if (building == nullptr) return;
  const int id = building->getEntityID();
  // The unit manager drops the building from the map on the next frame; no
  // touch or selection may hold it from now on.
  if (m_nTouchUnitID == id || m_pTouchUnit == building) {
    m_pTouchUnit = nullptr;
    m_nTouchUnitID = 0;
  }
  m_vecSelectUnits.erase(std::remove(m_vecSelectUnits.begin(), m_vecSelectUnits.end(), id),
                         m_vecSelectUnits.end());
  if (CUnitMgr* units = CUnitMgr::getUnitMgr()) units->removeUnit(building);
}

void CBaseLayer::renameBuilding(int oldId, int newId) {
  if (m_nTouchUnitID == oldId) m_nTouchUnitID = newId;
  std::replace(m_vecSelectUnits.begin(), m_vecSelectUnits.end(), oldId, newId);
}

// --- the next wall piece ---

engine::Vec2 CBaseLayer::getAdjacentPos(const engine::Vec2& tile, int direction) {
  return basetiles::getAdjacentPos(tile, direction);
}

engine::Vec2 CBaseLayer::randomRampartPos(const engine::Vec2& tile) {
  return basetiles::randomRampartPos(tile);
}

// --- the replies ---

void CBaseLayer::onWallsUpReply(const void* data, int len) {
  msg::walls_up_reply reply;
  if (!parsed(29, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  initUserInfo();
  for (int id : reply.id()) {
    CBuildingUnit* wall = CUnitMgr::buildingById(id);
    if (wall != nullptr && wall->getType() == kUnitWall) finishBuilding(wall, true);
  }
  setUnitSelect(nullptr);
}

void CBaseLayer::onBuildCreateReply(const void* data, int len) {
  msg::build_create_reply reply;
  if (!parsed(30, reply, data, len)) return;
  // A placement whose creation was sent ends with the reply to that request
  // alone: the answer for another building (a script's) leaves it as it is.
  const bool placementKept = awaitingCreation() && reply.local_id() != m_nBuildSentID;
  if (reply.local_id() == m_nBuildSentID) m_nBuildSentID = 0;
  if (reply.reply().err_no() != 0) {
    // The placement is undone, so the player can start again. Only the
    // building being placed goes: a building confirmed by a script has no
    // placement, and what the player selected meanwhile stays.
    if (m_bBuildCreating && !placementKept) {
      m_bBuildCreating = false;
      if (CBuildingUnit* planned = firstSelected()) {
        planned->removeBuildMenu();
        removeBuilding(planned);
      }
      m_vecSelectUnits.clear();
    }
    baserequests::failed(reply.reply());
    return;
  }
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  const int localId = reply.local_id();
  const int id = reply.id();
  CBuildingUnit* building = nullptr;
  if (CUnitMgr::buildingById(localId) == nullptr) {
    engine::log("CBaseLayer: building confirmed under local id %d, which names no building",
                localId);
  } else if (id <= 0 || (id != localId && units->getEntityByID(id) != nullptr)) {
    // Renaming would change nothing, and the entity under `id` is another.
    engine::log("CBaseLayer: building %d confirmed as id %d, which is taken or invalid", localId,
                id);
  } else {
    units->alterEntityID(localId, id);
    renameBuilding(localId, id);
    building = CUnitMgr::buildingById(id);
  }
  IPublicData::setResource(reply.resource(), true);
  const bool wall = building != nullptr && building->getType() == kUnitWall;
  if (building != nullptr) {
    building->createUnableArea();
    alterRescuoreStore(building->getNameID(), building->getLv(), false);
    if (wall) {
      // Wall pieces have no construction time.
      finishBuilding(building, true);
    } else {
      building->setBuildTime(0);
      LuaFunc::callEntityBuildStart(building->getNameID());
    }
  }
  alterResStorage(reply.builds());
  if (!placementKept) {
    setUnitSelect(nullptr);
    m_bBuildCreating = false;
  }
  if (wall) {
    units->createWall(IPublicData::m_nUID, building);
    const int nameId = building->getNameID();
    int built = 0;
    for (CEntity* entity : units->getEntityByNameID(nameId)) built += entity->isDead() ? 0 : 1;
    CBuildingData* table = CBuildingData::getBuildingData();
    const int allowed =
        table != nullptr ? CBuildingData::getMaxCount(table->getInfo(nameId, 1), getCastleLv()) : 0;
    CTileMap* map = CTileMap::getTileMap();
    if (built < allowed && map != nullptr) {
      const engine::Vec2 next =
          randomRampartPos(map->convertMapToTileCoord(building->getPosition()));
      if (next != engine::Vec2::ZERO) {
        auto* piece = dynamic_cast<CBuildingUnit*>(units->createBuildingUnit(
            IPublicData::m_nUID, nameId, 0, map->convertTileToMapCoord(next), 0, false));
        if (piece != nullptr) {
          piece->setPlanBuild(true);
          setBuildingUnit(piece);
        }
      }
    }
  }
  getShopCanBuildNum();
  initUserInfo();
  if (CTileMap* map = CTileMap::getTileMap()) map->showUnable(true);
}

void CBaseLayer::onBuildUpReply(const void* data, int len) {
  msg::build_up_reply reply;
  if (!parsed(31, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) {
    setUnitSelect(nullptr);
    return;
  }
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  initUserInfo();
  if (CBuildingUnit* building = CUnitMgr::buildingById(reply.id())) {
    if (reply.type() == 0)
      building->setBuildTime(0);
    else if (reply.type() == 1)
      finishBuilding(building, false);
  }
  setUnitSelect(nullptr);
}

void CBaseLayer::onBuildUpFinishReply(const void* data, int len) {
  msg::build_up_finsh_reply reply;
  if (!parsed(32, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  finishBuilding(CUnitMgr::buildingById(reply.id()), false);
  setUnitSelect(nullptr);
  initUserInfo();
}

void CBaseLayer::onBuildMoveReply(const void* data, int len) {
  msg::build_move_reply reply;
  if (!parsed(33, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  rebuildUnableArea();
}

void CBaseLayer::onBuildFinishedReply(const void* data, int len) {
  msg::build_is_finish_reply reply;
  if (!parsed(34, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  const msg::build_info& build = reply.build();
  CBuildingUnit* building = CUnitMgr::buildingById(build.id());
  if (build.has_build_time()) {
    // Not finished yet: the count goes on from the server's time.
    if (building != nullptr) building->setBuildTime(build.build_time());
  } else {
    if (building != nullptr) {
      finishBuilding(building, true);
      if (firstSelected() == building) setUnitSelect(nullptr);
    }
    if (build.type() == kProductionKind) alterTroopsUnlocked(build.id(), build.lv());
  }
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
}

void CBaseLayer::onCancelBuildReply(const void* data, int len) {
  msg::cancel_build_wait_reply reply;
  if (!parsed(35, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  initUserInfo();
  // The cancel came from the building menu of the first selected building.
  CBuildingUnit* building = firstSelected();
  if (building == nullptr) return;
  if (building->getLv() != 0) {
    building->accomplishUpgrade(false);
  } else {
    const int nameId = building->getNameID();
    removeBuilding(building);
    LuaFunc::callEntityBuildCancel(nameId);
    m_vecSelectUnits.clear();
    getShopCanBuildNum();
    rebuildUnableArea();
  }
  setUnitSelect(nullptr);
}

void CBaseLayer::onBuyWorkerReply(const void* data, int len) {
  msg::buy_worker_reply reply;
  if (!parsed(36, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_nMaxWorker = reply.max_worker_num();
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  initUserInfo();
  CPromptMsg::createMsg(kWorkerBoughtPrompt);
  playHudButtonFlourish(hudChild(kTagWorkerButton));
}

void CBaseLayer::onDiamondItemReply(const void* data, int len) {
  msg::buy_diamond_item_reply reply;
  if (!parsed(204, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    // The open shop reports its own purchase's failure: one error, not two.
    if (VipShopUILayer::getVipShopLayer() == nullptr) baserequests::failed(reply.reply());
    return;
  }
  IPublicData::setResource(reply.resource(), true);
  IPublicData::m_accCards = reply.resource().cards();
  std::sort(IPublicData::m_accCards.begin(), IPublicData::m_accCards.end(), compareCard);
  initUserInfo();
}

void CBaseLayer::onAccCardReply(const void* data, int len) {
  msg::use_acc_card_reply reply;
  if (!parsed(205, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  CBuildingUnit* building = CUnitMgr::buildingById(reply.id());
  if (reply.has_build_time()) {
    // The card shortened the construction without ending it.
    if (building != nullptr) building->setBuildTime(reply.build_time());
  } else {
    if (building != nullptr) {
      finishBuilding(building, true);
      if (firstSelected() == building) setUnitSelect(nullptr);
      if (building->getNameID() == kProductionKind)
        alterTroopsUnlocked(building->getEntityID(), building->getLv());
    }
    IPublicData::m_nCurWorker = reply.free_worker_num();
    initUserInfo();
  }
  for (msg::acc_card& card : IPublicData::m_accCards) {
    if (card.type() == reply.card_left().type()) {
      card = reply.card_left();
      break;
    }
  }
}
