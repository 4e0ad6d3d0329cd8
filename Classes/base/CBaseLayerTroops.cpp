// The home base's troop bookkeeping: the one-second production and upgrade
// ticks that count the server's snapshots forward on the device, unlocking
// troop kinds at a production building's level, finishing an upgrade or a
// whole queue at once, and the buildings' stored resources.
//
// Each tick counts as one second whatever time passed; a new snapshot from
// the server replaces everything counted here.
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/TroopsProduceLayer.h"
#include "data/CCorpsData.h"
#include "data/CUnitConfig.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "legionbattle/LegionBattleBaseLayer.h"
#include "messages/msg.pb.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

constexpr int kAirUnitType = 103;

// The troop table's row of a kind and level, or null. The replies log a
// missing row; the ticks, which would repeat it every second, do not.
const MapRow* troopRow(int id, int lv, bool logMissing) {
  CCorpsData* table = CCorpsData::getCorpsData();
  const MapRow* row = table != nullptr ? table->findInfo(id, lv) : nullptr;
  if (row == nullptr || row->empty()) {
    if (logMissing) engine::log("CBaseLayer: troop %d level %d is not in the troop table", id, lv);
    return nullptr;
  }
  return row;
}

// Adds `count` to the first troop entry of that kind, or appends one.
void addTroops(int id, int lv, int count) {
  for (msg::troop_info& troop : *IPublicData::m_produce_info.mutable_troops()) {
    if (troop.id() == id) {
      troop.set_num(saturate::add(troop.num(), count));
      return;
    }
  }
  msg::troop_info* troop = IPublicData::m_produce_info.add_troops();
  troop->set_id(id);
  troop->set_lv(lv);
  troop->set_num(count);
}

}  // namespace

int CBaseLayer::troopPopulation(int id, int lv) {
  const MapRow* row = troopRow(id, lv, true);
  return row != nullptr ? CCorpsData::getPopulation(*row) : 0;
}

void CBaseLayer::startTroopTick() {
  const auto tick = static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updateTroopsInfo);
  if (!isScheduled(tick)) schedule(tick, 1.0f);
}

void CBaseLayer::updateTroopsInfo(float dt) {
  if (LegionBattleBaseLayer* first =
          LegionBattleBaseLayer::getLegionBattleLayerByType(LegionBattleBaseLayer::TYPE_FIRST)) {
    if (auto* screen = dynamic_cast<LBFirstLayer*>(first)) screen->updateTime();
  }
  if (IPublicData::m_nlegionSupportTime > 0) --IPublicData::m_nlegionSupportTime;
  TroopsProduceLayer* panel = TroopsProduceLayer::getTroopsProduceLayer();
  if (panel != nullptr) panel->updateTimeCd(dt);

  bool finished = false;
  for (msg::barrack_info& barrack : *IPublicData::m_produce_info.mutable_barracks()) {
    // A barrack whose building is gone still counts; only the looks go.
    CBuildingUnit* building = CUnitMgr::buildingById(barrack.id());
    if (barrack.produces_size() == 0) {
      if (building != nullptr) building->removeProduceTroopAni();
      continue;
    }
    if (building != nullptr) building->addProduceTroopAni();
    msg::produce_info& head = *barrack.mutable_produces(0);
    // A kind the table lacks never finishes: its queue waits for the server.
    const MapRow* row = troopRow(head.id(), head.lv(), false);
    if (row == nullptr) continue;
    if (head.build_time() < CCorpsData::getProduceTime(*row)) {
      head.set_build_time(saturate::add(head.build_time(), 1));
      continue;
    }
    const int population = CCorpsData::getPopulation(*row);
    if (static_cast<long long>(IPublicData::m_nCurTroops) + population > IPublicData::m_nMaxTroops)
      continue;  // no room: the unit waits at its full time
    const int id = head.id();
    const int lv = head.lv();
    addTroops(id, lv, 1);
    IPublicData::m_nTrainingTroops = saturate::add(IPublicData::m_nTrainingTroops, -population);
    IPublicData::m_nCurTroops = saturate::add(IPublicData::m_nCurTroops, population);
    const bool lastOfBatch = head.build_num() <= 1;
    if (panel != nullptr) {
      panel->corpsProduceOver(id, lv, barrack.id());
      if (lastOfBatch) panel->updateProduceList(id);
    }
    if (building != nullptr) {
      building->produceItem(id);
      CUnitConfig* units = CUnitConfig::getUnitConfig();
      const bool air = units != nullptr && units->GetUnitType(id) == kAirUnitType;
      building->placeUnit(air, !air);
    }
    if (lastOfBatch) {
      barrack.mutable_produces()->DeleteSubrange(0, 1);
    } else {
      head.set_build_num(head.build_num() - 1);
      head.set_build_time(0);
    }
    LuaFunc::callTroopTrainOver(IPublicData::m_nCurTroops);
    finished = true;
  }
  if (finished) Send(17, WithIdentity<msg::army_produce_info_send>());
}

void CBaseLayer::updateUpgradeInfo(float) {
  msg::army_update_info_reply& upgrade = IPublicData::m_upgreade_info;
  if (upgrade.id() < 1) return;
  // The record may be put back by the answer to the 24 being asked.
  if (m_bArmyUpdateAsked) return;
  // A kind the table lacks was logged by the upgrade reply.
  const MapRow* row = troopRow(upgrade.id(), upgrade.lv(), false);
  if (row == nullptr) return;  // the upgrade waits for the server
  const int t = saturate::add(upgrade.update_time(), 1);
  if (t < CCorpsData::getUpgradeTime(*row))
    upgrade.set_update_time(t);
  else
    alterTroopsUpgradeInfo();
}

void CBaseLayer::alterTroopsUpgradeInfo() {
  const int kind = IPublicData::m_upgreade_info.id();
  for (msg::army_info& army : *IPublicData::m_corps_info.mutable_army_list()) {
    if (army.id() == kind) {
      army.set_lv(saturate::add(army.lv(), 1));
      break;
    }
  }
  for (msg::troop_info& troop : *IPublicData::m_produce_info.mutable_troops()) {
    if (troop.id() == kind) {
      troop.set_lv(saturate::add(troop.lv(), 1));
      break;
    }
  }
  for (msg::barrack_info& barrack : *IPublicData::m_produce_info.mutable_barracks()) {
    for (msg::produce_info& entry : *barrack.mutable_produces()) {
      if (entry.id() == kind) {
        entry.set_lv(saturate::add(entry.lv(), 1));
        break;
      }
    }
  }
  IPublicData::m_upgreade_info.set_id(0);
  IPublicData::m_upgreade_info.set_lv(0);
  IPublicData::m_upgreade_info.set_update_time(0);
}

void CBaseLayer::accomplishTroopsUpdate() { alterTroopsUpgradeInfo(); }

void CBaseLayer::keepUpgradeRecord() {
  m_upgradeBeforeAsk = IPublicData::m_upgreade_info;
  m_bArmyUpdateAsked = true;
}

void CBaseLayer::accomplishTroopsProduce(int barrackId) {
  for (msg::barrack_info& barrack : *IPublicData::m_produce_info.mutable_barracks()) {
    if (barrack.id() != barrackId) continue;
    for (const msg::produce_info& entry : barrack.produces())
      addTroops(entry.id(), entry.lv(), entry.build_num());
    barrack.clear_produces();
    return;
  }
}

void CBaseLayer::alterTroopsUnlocked(int barrackId, int level) {
  if (CCorpsData* table = CCorpsData::getCorpsData()) {
    for (const auto& kind : table->getArray()) {
      const MapRow* row = table->findInfo(kind.first, 1);
      if (row == nullptr || row->empty()) {
        engine::log("CBaseLayer: troop %d has no level 1 row", kind.first);
        continue;
      }
      if (level < CCorpsData::getUnlockLv(*row)) continue;
      bool known = false;
      for (const msg::army_info& army : IPublicData::m_corps_info.army_list())
        known = known || army.id() == kind.first;
      if (known) continue;
      msg::army_info* army = IPublicData::m_corps_info.add_army_list();
      army->set_id(kind.first);
      army->set_lv(1);
    }
  }
  for (const msg::barrack_info& barrack : IPublicData::m_produce_info.barracks())
    if (barrack.id() == barrackId) return;
  IPublicData::m_produce_info.add_barracks()->set_id(barrackId);
}

int CBaseLayer::getCorpsLv(int id) {
  for (const msg::army_info& army : IPublicData::m_corps_info.army_list())
    if (army.id() == id) return army.lv();
  return 1;
}

void CBaseLayer::alterResStorage(const google::protobuf::RepeatedPtrField<msg::build_info>& builds) {
  initUserInfo();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return;
  for (const msg::build_info& build : builds) {
    CEntity* entity = units->getEntityByID(build.id());
    if (entity == nullptr) continue;
    auto* building = dynamic_cast<CBuildingUnit*>(entity);
    if (building == nullptr) {
      engine::log("CBaseLayer: stored resources for entity %d, which is not a building", build.id());
      continue;
    }
    building->setStoreResource(build.res_store());
  }
}
