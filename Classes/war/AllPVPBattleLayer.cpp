/*
 * Runs one attack on another player's base on top of CBattleBaseLayer, adding the war's own
 * messages, the gradual arrival of the defender's support and the way home. The battle's data is
 * the shared IPublicData::m_battle_info: the start and cancel requests take their target from it,
 * and the support tick uses up its def_support list in place. dispatchSupport sets the drop point
 * and starts that tick, which calls updatePlaceDefSupport. returnBase has to come last, since it
 * takes the layer out of the scene and resets the shared data.
 */
#include "war/AllPVPBattleLayer.h"

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBattleRandom.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "data/IPublicData.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "widgets/ScreenOpener.h"

AllPVPBattleLayer* AllPVPBattleLayer::createWithData(const msg::battle_start_info& info) {
  return engine::createWith<AllPVPBattleLayer>(
      [&](AllPVPBattleLayer* layer) { return layer->initWithData(info); });
}

bool AllPVPBattleLayer::initWithData(const msg::battle_start_info&) {
  engine::log("before AllPVPBattleLayer::init");
  if (!CBattleBaseLayer::init()) return false;
  // Entities report to one static pointer, so the layer that sets it last receives their calls. A
  // failed base init returns before this line and does not register the layer.
  CEntity::m_pCallBack = this;
  engine::log("after AllPVPBattleLayer::init");
  setTag(kTag);
  setLocalZOrder(kTag);
  // A missing scene is only logged: init still returns true, and the layer then stands in no
  // scene.
  if (ScreenOpener::addToRunningScene(this, kTag, kTag, getName()) == nullptr) {
    engine::log("AllPVPBattleLayer: no running scene to show the battle on");
  }
  return true;
}

void AllPVPBattleLayer::initData(bool scripted) { CBattleBaseLayer::initData(scripted); }
void AllPVPBattleLayer::updateInitBuildings(float dt) { CBattleBaseLayer::updateInitBuildings(dt); }

void AllPVPBattleLayer::SendStartCmd() {
  auto request = baserequests::WithIdentity<msg::allpvp_start_attack_send>();
  request.set_target_id(IPublicData::m_battle_info.def_user().uid());
  baserequests::Send(292, request);
}

void AllPVPBattleLayer::SendEndCmd() {
  auto request = baserequests::WithIdentity<msg::allpvp_end_attack_send>();
  request.mutable_info()->CopyFrom(getEndRecord());
  baserequests::Send(293, request);
  m_bEndSent = true;
}

// The player's own support goes straight to the base class; any other uid counts as the defender's
// side, for which only the drop point is noted and the tick started.
void AllPVPBattleLayer::dispatchSupport(int uid, engine::Vec2& tile) {
  if (uid == IPublicData::m_nUID) {
    CBattleBaseLayer::dispatchSupport(uid, tile);
    return;
  }
  if (IPublicData::m_battle_info.def_support_size() == 0) return;
  // A call while the tick runs only moves the drop point, so the next units appear at the new
  // place at an unchanged pace.
  if (!isScheduled(kDropTick)) {
    schedule([this](float dt) { updatePlaceDefSupport(dt); }, kDropStep, kDropTick);
  }
  m_defDropTile = tile;
  showSupportArrival(CTileMap::getTileMap(), tile);
}

void AllPVPBattleLayer::updatePlaceDefSupport(float) {
  CUnitMgr* mgr = CUnitMgr::getUnitMgr();
  CTileMap* map = CTileMap::getTileMap();
  auto* support = IPublicData::m_battle_info.mutable_def_support();
  // Once the battle has ended nothing more enters the field or its record.
  if (!isInBattle()) return;
  // These tests stand before the draw, so a tick that cannot drop takes no number from the
  // generator. The empty list must stop here too, as a remainder by a size of 0 is undefined.
  if (mgr == nullptr || map == nullptr || mgr->getPlayerCount() < 1 || support->empty()) return;
  // One draw per tick that drops: the order of kinds repeats with the seed.
  const int index = CBattleRandom::rand() % support->size();
  // A reference into the shared list: it must not be used once DeleteSubrange has run.
  msg::troop_info& entry = *support->Mutable(index);
  int left = entry.num();
  if (left > 0) {
    const int defender = IPublicData::m_battle_info.def_user().uid();
    const engine::Vec2 point = map->getBirthPoint(m_defDropTile, 0);
    CEntity* unit = mgr->createCombatUnit(defender, entry.id(), entry.lv(), point, 0);
    if (unit == nullptr) {
      engine::log("AllPVPBattleLayer: support %d not made", entry.id());
    } else {
      applyGeneralTotals(unit, m_nDefTotals);
      checkAirUnit(unit, false);
      recordPlaced(m_vecDefSupport, entry.id(), entry.lv(), defender, unit->getEntityID(),
                   map->convertMapToTileCoord(point), m_fTimer);
    }
    // The count falls even when no unit could be made, so a failing kind is used up rather than
    // drawn again without end. A num of 3 becomes 2 and stays in the list; a num of 1 becomes 0
    // and its entry is deleted below.
    --left;
  }
  if (left > 0) {
    entry.set_num(left);
  } else {
    support->DeleteSubrange(index, 1);
  }
}

void AllPVPBattleLayer::returnBase() {
  // The cancel takes its target from the battle's data, so it is built before resetData runs.
  if (!m_bStarted) {
    auto cancel = baserequests::WithIdentity<msg::allpvp_cancel_attack_send>();
    cancel.set_target_id(IPublicData::m_battle_info.def_user().uid());
    baserequests::Send(298, cancel);
  }
  // The director's time scale outlives this screen, so a battle speed left set would also drive
  // the home base.
  engine::Director::getInstance()->setTimeScale(1);
  // Leaving the scene would free this screen in the middle of its own call.
  retain();
  // Pairs with the retain: the extra count is given back when the pool is next drained, after this
  // method has returned.
  autorelease();
  removeFromParent();
  IPublicData::resetData();
  baserequests::Send(291, baserequests::WithIdentity<msg::get_allpvp_list_send>());
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->removeFromParent();
  CBaseLayer::create();
}

void AllPVPBattleLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  if (cmd != 43 && cmd != 49) return;
  if (!standing(this, cmd, "AllPVPBattleLayer")) return;
  // Above the battle: at z 0 the dialog would stand under this screen,
  // whose touches would hide it.
  if (cmd == 43) onBuyHitReply(data, len, kTag);
  if (cmd == 49) onClearSkillCdReply(data, len, kTag);
}

// A war battle moves no loot and records no deaths.
void AllPVPBattleLayer::hpDelCallback(CEntity*, int, int) {}
void AllPVPBattleLayer::moveCallback(CEntity*, engine::Vec2&) {}
void AllPVPBattleLayer::fireCallback(CEntity*, CEntity*) {}
void AllPVPBattleLayer::deadCallback(CEntity*) {}
