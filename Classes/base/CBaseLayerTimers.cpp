// The home base's two one-second ticks: updateStaminaCd (idle logout,
// shield and shield-purchase countdowns, the all-player war countdown,
// stamina regeneration and the daily refresh) and updateBossInfo (repair
// countdowns of the player's bosses).
#include <ctime>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "buildings/ShiledBaseLayer.h"
#include "data/CMsgTxt.h"
#include "data/CSysParam.h"
#include "data/IPublicData.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Clock.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "session/ComService.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

constexpr int kIdleLogoutSeconds = 9000;
constexpr int kRepairBit = 0x10;

void showCountdown(engine::Label* label, int seconds) {
  if (label == nullptr) return;
  label->setString(ShareFunction::formatTime3(seconds));
  label->setVisible(true);
}

// Whether the local time (through the clock seam) is 05:01:00.
bool isDailyRefreshSecond() {
  const std::time_t now = static_cast<std::time_t>(engine::Clock::wallSeconds());
  std::tm local{};
  if (localtime_r(&now, &local) == nullptr) return false;
  return local.tm_hour == 5 && local.tm_min == 1 && local.tm_sec == 0;
}

}  // namespace

int CBaseLayer::staminaCap() { return saturate::add(IPublicData::m_nLv, 59); }

void CBaseLayer::updateStaminaCd(float) {
  const int idle = ComService::ShareComService()->GetIntervalFromLastTime();
  engine::log("nLastTime: %d", idle);
  if (idle > kIdleLogoutSeconds) Send(11, WithIdentity<msg::logout_send>());

  // The purchase countdown pauses while a shield is up.
  if (m_nSheildCD >= 1) {
    --m_nSheildCD;
    if (m_pShieldLabel != nullptr) m_pShieldLabel->setString(CMsgTxt::getMsgTxt(888));
    showCountdown(m_pShieldTimeLabel, m_nSheildCD);
  } else if (m_nSheildBuyCD < 1) {
    if (m_pShieldLabel != nullptr) m_pShieldLabel->setString(CMsgTxt::getMsgTxt(17));
    if (m_pShieldTimeLabel != nullptr) m_pShieldTimeLabel->setVisible(false);
  } else {
    --m_nSheildBuyCD;
    if (m_pShieldLabel != nullptr) m_pShieldLabel->setString(CMsgTxt::getMsgTxt(889));
    showCountdown(m_pShieldTimeLabel, m_nSheildBuyCD);
  }

  if (m_nAllPvpCD > 0) {
    --m_nAllPvpCD;
    showCountdown(m_pAllPvpLabel, m_nAllPvpCD);
  }

  if (ShiledBaseLayer* shield = ShiledBaseLayer::getShiledBaseLayer()) shield->refreshRes();

  if (IPublicData::m_nStamina < staminaCap()) {
    // A countdown at 0 pays out on this tick without counting first: with
    // a step of c seconds stamina rises every c + 1 ticks.
    if (IPublicData::m_nStamina_cd != 0) {
      IPublicData::m_nStamina_cd = saturate::add(IPublicData::m_nStamina_cd, -1);
    } else {
      IPublicData::m_nStamina =
          saturate::add(IPublicData::m_nStamina, CSysParam::timeUpAddStamina());
      IPublicData::m_nStamina_cd = CSysParam::cdAddStamina();
      initUserInfo();
    }
    if (isDailyRefreshSecond()) Send(13, WithIdentity<msg::user_info_send>());
  } else {
    IPublicData::m_nStamina_cd = CSysParam::cdAddStamina();
  }
}

void CBaseLayer::updateBossInfo(float dt) {
  bool anyRepairing = false;
  for (msg::get_boss_info_reply& reply : m_vecBossInfo) {
    bool finished = false;
    bool running = false;
    for (msg::boss_info& boss : *reply.mutable_boss_list()) {
      if ((boss.status() & kRepairBit) == 0) continue;
      // Single precision, cut towards zero: 100 s less a tick of 1.02 s
      // leaves 98. Near the int limit the float is beyond it: saturated.
      const int left = saturate::truncToInt(static_cast<float>(boss.time()) - dt);
      if (left > 0) {
        boss.set_time(left);
        running = true;
      } else {
        boss.set_status(boss.status() & ~kRepairBit);
        boss.set_time(0);
        finished = true;
      }
      BossInfoLayer* panel = BossInfoLayer::getBossInfoLayer();
      if (panel != nullptr && panel->getNameID() == reply.build_id())
        panel->updateRepair(boss.id(), boss.time());
    }
    if (running) anyRepairing = true;
    if (finished && !running) {
      if (CUnitMgr* units = CUnitMgr::getUnitMgr()) {
        for (CEntity* entity : units->getEntityByNameID(reply.build_id())) {
          if (entity->isDead()) continue;
          if (auto* building = dynamic_cast<CBuildingUnit*>(entity)) building->removeRepairAni();
          break;
        }
      }
    }
  }
  if (!anyRepairing && m_nRepairSoundID != 0) {
    engine::AudioEngine::getInstance()->stopEffect(static_cast<unsigned>(m_nRepairSoundID));
    m_nRepairSoundID = 0;
  }
}
