// The home base's boss, general and elite-list replies.
//
// The boss replies keep one boss list per boss building (m_vecBossInfo, by
// the building's kind) for the repair tick, and tell the open boss panel;
// the general replies only reach the open general panel. The general point
// and state replies reach the panel before their result is looked at: it
// shows what the server sent back, also with an error.
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "generals/GeneralInfoLayer.h"
#include "messages/msg.pb.h"
#include "widgets/ShareFunction.h"

using baserequests::parsed;

namespace {

constexpr int kOnDutyBit = 0x4;
constexpr int kRepairBit = 0x10;
constexpr int kRepairSound = 123;

// The first building of a kind, as a building; null when there is none.
CBuildingUnit* firstBuilding(int kind) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return nullptr;
  for (CEntity* entity : units->getEntityByNameID(kind))
    if (auto* building = dynamic_cast<CBuildingUnit*>(entity)) return building;
  return nullptr;
}

}  // namespace

// --- boss replies ---

void CBaseLayer::onBossInfoReply(const void* data, int len) {
  msg::get_boss_info_reply reply;
  if (!parsed(90, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  bool repairing = false;
  for (const msg::boss_info& boss : reply.boss_list()) {
    if ((boss.status() & kOnDutyBit) != 0)
      buildBoss(reply.build_id(), boss.id(), boss.lv(), (boss.status() & kRepairBit) == 0);
    if ((boss.status() & kRepairBit) != 0) repairing = true;
  }
  if (repairing) {
    if (CBuildingUnit* building = firstBuilding(reply.build_id())) {
      // Afresh: a second reply must not stack a second animation.
      building->removeRepairAni();
      building->addRepairAni();
    }
    if (m_nRepairSoundID == 0)
      m_nRepairSoundID = static_cast<int>(ShareFunction::SoundPlay(kRepairSound, true));
  }
  bool kept = false;
  for (msg::get_boss_info_reply& entry : m_vecBossInfo) {
    if (entry.build_id() == reply.build_id()) {
      *entry.mutable_boss_list() = reply.boss_list();
      kept = true;
      break;
    }
  }
  if (!kept) m_vecBossInfo.push_back(reply);
  if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer()) panel->resfreshUI(reply);
}

void CBaseLayer::onBossUpgradeReply(const void* data, int len) {
  msg::upgrade_boss_reply reply;
  if (!parsed(92, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
  if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer())
    panel->upgradeOK(reply.boss_id(), reply.level(), reply.status());
}

void CBaseLayer::onBossRepairReply(const void* data, int len) {
  msg::finish_boss_repair_reply reply;
  if (!parsed(94, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The repair sound goes with the repair tick, once no boss repairs.
  for (msg::get_boss_info_reply& entry : m_vecBossInfo) {
    for (msg::boss_info& boss : *entry.mutable_boss_list()) {
      if (boss.id() != reply.boss_id()) continue;
      boss.set_time(0);
      boss.set_status(boss.status() & ~kRepairBit);
      if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer())
        panel->updateRepair(reply.boss_id(), 0);
      if (CBuildingUnit* building = firstBuilding(entry.build_id())) building->removeRepairAni();
      break;
    }
  }
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
}

void CBaseLayer::onBossStateReply(const void* data, int len) {
  msg::change_boss_battle_reply reply;
  if (!parsed(96, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer()) panel->changeState(reply);
}

void CBaseLayer::onBossSkillReply(const void* data, int len) {
  msg::upgrade_boss_skill_reply reply;
  if (!parsed(97, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer())
    panel->skillUpgradeOK(reply.boss_id(), reply.skill_id(), reply.skill_lv());
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
}

// --- general replies ---

void CBaseLayer::onGeneralPointReply(const void* data, int len) {
  msg::general_add_point_reply reply;
  if (!parsed(177, reply, data, len)) return;
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer())
    panel->resfreshGeneral(reply.ginfo());
  baserequests::failed(reply.reply());
}

void CBaseLayer::onGeneralStateReply(const void* data, int len) {
  msg::general_set_stat_reply reply;
  if (!parsed(179, reply, data, len)) return;
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) panel->changeState(reply);
  baserequests::failed(reply.reply());
}

void CBaseLayer::onGeneralSkillReply(const void* data, int len) {
  msg::general_skill_set_reply reply;
  if (!parsed(181, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) {
    panel->resfreshGeneral(reply.ginfo());
    panel->updateSkillbookNum(reply.skill_book());
  }
}

void CBaseLayer::onGeneralWashReply(const void* data, int len) {
  msg::general_wash_point_reply reply;
  if (!parsed(183, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer())
    panel->resfreshGeneral(reply.ginfo());
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
}

void CBaseLayer::onGeneralInfoReply(const void* data, int len) {
  msg::get_general_info_reply reply;
  if (!parsed(184, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (GeneralInfoLayer* panel = GeneralInfoLayer::getGeneralInfoLayer()) panel->resfreshUI(reply);
}

// --- the elite list ---

void CBaseLayer::onEliteListReply(const void* data, int len) {
  msg::get_elite_base_list_reply reply;
  if (!parsed(280, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The selection opens outside the dispatch pass that delivered the list.
  runAction(engine::Sequence::create(
      engine::DelayTime::create(0.1f),
      engine::CallFunc::create([this, reply] { openEliteSelect(reply); })));
}

void CBaseLayer::openEliteSelect(const msg::get_elite_base_list_reply& list) {
  // One map at a time: a newer list (a second press, or the list asked for
  // on the return from an elite battle, which reopens the map empty)
  // takes the place of the open map.
  if (EliteSelectLayer* open = EliteSelectLayer::getEliteSelectLayer()) {
    engine::log("CBaseLayer: elite list of %d bases replaces the open elite map",
                list.elite_list_size());
    open->removeFromParent();
  }
  EliteSelectLayer::createWithData(list);
}
