// The home base's shortcuts: from a task or a prompt to the building or the
// screen where it can be done (the pointing hand, the building panels, the
// production panel), the troops-low tip that every battle start asks first
// and the ways on from it, the recharge jump and the re-login the
// under-attack lock asks for.
//
// Callbacks of the tip and of the transitions started here may run after
// this screen is gone: they find the base (or the pop-up they go on with)
// again when they run, or hold a counted reference to it.
#include <memory>
#include <string>
#include <vector>

#include "arena/JJCEnemyMsgLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "boss/WorldBossLayer.h"
#include "buildings/BaseInfoLayer.h"
#include "buildings/CommandCenterLayer.h"
#include "buildings/DefenseInfoLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "buildings/ResInfoLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsInfoLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "campaign/EliteSelectLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "generals/GeneralSearchLayer.h"
#include "messages/msg.pb.h"
#include "progression/VIPLayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/CLoadingLayer.h"
#include "session/CTransitionLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

using baserequests::Send;
using baserequests::WithIdentity;

namespace {

constexpr int kHandAnimation = 52;
constexpr int kHandZOrder = 3000;
constexpr float kHandSeconds = 6.0f;
const char* const kPointerName = "skik_action";
const char* const kStageHandName = "guide_anim";
constexpr int kProductionBuilding = 10009;
constexpr int kTroopsLowPercent = 20;

// The player's living buildings of a kind, in creation order.
std::vector<CEntity*> ownBuildings(int kind) {
  std::vector<CEntity*> out;
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return out;
  for (CEntity* entity : units->getEntityByNameID(kind))
    if (entity->getCamp() == IPublicData::m_nUID && !entity->isDead()) out.push_back(entity);
  return out;
}

void centreOn(CEntity* entity) {
  if (CTileMap* map = CTileMap::getTileMap()) map->moveToScreenCenterByPos(entity->getPosition());
}

// The hand "skik_action" on a building (at most one on the map, gone after
// 6 s), and the map centred on the building.
void pointAt(CEntity* entity) {
  CTileMap* map = CTileMap::getTileMap();
  if (map == nullptr) return;
  if (map->findUIByName(kPointerName) == nullptr) {
    if (CAnimation* hand = CAnimation::createAnimation(kHandAnimation, engine::Vec2::ZERO)) {
      hand->setPosition(entity->getPosition());
      // No reference to the base: the hand may outlive it on the map.
      hand->runAction(engine::Sequence::create(engine::DelayTime::create(kHandSeconds),
                                               engine::CallFuncN::create([](engine::Node* n) {
                                                 if (CBaseLayer* base = CBaseLayer::getBaseLayer())
                                                   base->onShowEnd(n);
                                                 else
                                                   n->removeFromParent();
                                               })));
      hand->setName(kPointerName);
      map->addUnit(hand, kHandZOrder);
    }
  }
  map->moveToScreenCenterByPos(entity->getPosition());
}

// The upgrade page of a building's panel, by its kind; 10011 has none.
void openUpgradePanel(CEntity* building) {
  const int kind = building->getNameID();
  const int id = building->getEntityID();
  const int view = BaseInfoLayer::VIEW_UPGRADE;
  if (kind == 10000) {
    CommandCenterLayer::createWithType(id, view);
  } else if (kind >= 10001 && kind <= 10004) {
    ResInfoLayer::createWithId(id, view);
  } else if (kind == 10008 || kind == 10009 || kind == 10012) {
    TroopsInfoLayer::createWithID(id, view);
  } else if (kind == 10013) {
    LegionInfoLayer::createWithType(id, view);
  } else if (kind >= 30000 && kind <= 30008) {
    DefenseInfoLayer::createWithType(id, view);
  }
}

// The share of the troop capacity the troops fill, in whole percent. A
// capacity of 0 or less (before the first production reply, or with no
// production building) counts as an empty army.
int troopsShare() {
  if (IPublicData::m_nMaxTroops <= 0) return 0;
  return saturate::truncToInt(static_cast<double>(IPublicData::m_nCurTroops) /
                              static_cast<double>(IPublicData::m_nMaxTroops) * 100.0);
}

}  // namespace

// --- the pointing hand ---

bool CBaseLayer::isFindBuilding(int kind) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return false;
  std::vector<CEntity*> mine;
  units->getAllUnit(IPublicData::m_nUID, mine, false);
  for (CEntity* entity : mine) {
    // A building under construction stands (STATUS_STAND); a finished one
    // with nothing to do is idle.
    if (entity->getNameID() != kind || entity->getStatus() != STATUS_IDLE) continue;
    pointAt(entity);
    return true;
  }
  return false;
}

void CBaseLayer::addTipAction() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return;
  const std::vector<CEntity*> barracks = units->getEntityByNameID(kProductionBuilding);
  if (!barracks.empty()) pointAt(barracks.front());
}

void CBaseLayer::onShowEnd(engine::Node* hand) {
  if (hand != nullptr) hand->removeFromParent();
}

// --- building shortcuts ---

void CBaseLayer::choseNeedBuildForUpgrade(int kind, int maxLv) {
  CEntity* best = nullptr;
  CEntity* idle = nullptr;
  for (CEntity* entity : ownBuildings(kind)) {
    if (best == nullptr || (entity->getLv() < maxLv && entity->getLv() > best->getLv()))
      best = entity;
    if (entity->getStatus() == STATUS_IDLE) {
      idle = entity;
      break;
    }
  }
  if (idle != nullptr) {
    pointAt(idle);
    return;
  }
  if (best == nullptr) return;
  centreOn(best);
  openUpgradePanel(best);
}

void CBaseLayer::skipDrillSoldier() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return;
  CEntity* barracks = units->getEntityByID(units->getMaxUsableCapacityByName(kProductionBuilding));
  if (barracks == nullptr) return;
  centreOn(barracks);
  TroopsProduceLayer::CreateWithID(barracks->getEntityID(), BaseInfoLayer::VIEW_PRODUCE);
}

void CBaseLayer::skipCollectResource(int taskEvent) {
  int kind = 0;
  if (taskEvent == 8) kind = 10003;
  if (taskEvent == 9) kind = 10001;
  if (kind == 0) return;
  const std::vector<CEntity*> buildings = ownBuildings(kind);
  if (buildings.empty()) return;
  CEntity* chosen = buildings.front();
  for (CEntity* entity : buildings) {
    auto* building = dynamic_cast<CBuildingUnit*>(entity);
    if (building != nullptr && building->canCollect()) {
      chosen = entity;
      break;
    }
  }
  selectUnitByPosition(chosen->getPosition());
  centreOn(chosen);
}

void CBaseLayer::openBuildingUI(int kind) {
  const std::vector<CEntity*> buildings = ownBuildings(kind);
  if (buildings.empty()) return;
  CEntity* building = buildings.front();
  centreOn(building);
  if (kind == 10012)
    TechCenterLayer::createWithType(building->getEntityID(), BaseInfoLayer::VIEW_TECH);
  else if (kind == 10017)
    BossInfoLayer::createWithType(building->getEntityID(), BaseInfoLayer::VIEW_FUNCTION);
}

// --- the troops-low tip and the ways on from it ---

bool CBaseLayer::IsShowSoldierNoEnoughTip(const std::string& caller, bool fromTask, int a, int b,
                                          void* data) {
  if (troopsShare() > kTroopsLowPercent) return false;
  CTipsLayer* tips = CTipsLayer::create();
  if (tips == nullptr) {
    engine::log("CBaseLayer: the troops-low tip could not be shown; %s goes on", caller.c_str());
    return false;
  }
  std::string text;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(990),
                            {IPublicData::m_nCurTroops, IPublicData::m_nMaxTroops}, text);
  tips->setDesc(text);
  tips->setBtnName(CMsgTxt::getMsgTxt(991));
  tips->setCancelBtnName(CMsgTxt::getMsgTxt(992));
  // The base is looked up when a button is pressed: it may be gone by then.
  tips->setCallFunc([caller] {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->callFuncOpenArmory(caller);
  });
  tips->setCancelFunc([caller, fromTask, a, b, data] {
    if (CBaseLayer* base = CBaseLayer::getBaseLayer())
      base->callFuncGoOnBattle(caller, fromTask, a, b, data);
  });
  // Without troops a battle cannot go on: only the way to production stays.
  if (IPublicData::m_nCurTroops < 1) tips->setCancelBtnDisable();
  return true;
}

void CBaseLayer::callFuncOpenArmory(const std::string&) {
  CEntity* highest = nullptr;
  for (CEntity* entity : ownBuildings(kProductionBuilding))
    if (highest == nullptr || entity->getLv() > highest->getLv()) highest = entity;
  if (highest != nullptr)
    TroopsProduceLayer::CreateWithID(highest->getEntityID(), BaseInfoLayer::VIEW_PRODUCE);
}

void CBaseLayer::callFuncGoOnBattle(const std::string& caller, bool fromTask, int a, int, void*) {
  if (caller == "PVELevelSelectLayer") {
    PVELevelSelectLayer* stages = PVELevelSelectLayer::create();
    if (!fromTask || stages == nullptr) return;
    engine::Node* node = stages->getNodeByLevelID(a);
    if (node == nullptr) return;
    if (CAnimation* hand = CAnimation::createAnimation(kHandAnimation, engine::Vec2::ZERO)) {
      hand->setName(kStageHandName);
      const engine::Size size = node->getContentSize();
      hand->setPosition(engine::Vec2(size.width / 2, size.height / 2));
      node->addChild(hand, kHandZOrder);
    }
    return;
  }
  if (caller == "BattleSelectLayer") {
    if (fromTask) {
      BattleSelectLayer* menu = BattleSelectLayer::create();
      if (menu != nullptr && (a == 2 || a == 3)) menu->addSkillTag(a);
      return;
    }
    BattleSelectLayer* menu = BattleSelectLayer::getBattleSelectLayer();
    if (menu == nullptr) return;
    if (IPublicData::m_nGold < IPublicData::getPvpGold()) {
      CPromptMsg::createMsg(3);
      return;
    }
    // The menu may leave the scene before the callback runs: then the raid
    // does not start (startPVP itself looks).
    auto keep = engine::hold(menu);
    if (getSheildCD() < 1) {
      CTransitionLayer::createWithCallback([menu, keep] { menu->startPVP(); });
      return;
    }
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setTitle(CMsgTxt::getMsgTxt(59));
      tips->setDesc(CMsgTxt::getMsgTxt(58));
      tips->setCallFunc([menu, keep] {
        if (menu->getParent() != nullptr) menu->tipStartPvp();
      });
    }
    return;
  }
  if (caller == "ChatLayer") {
    CCommonHandleMsg::getInstance()->sendPickEnemy(a, true);
    return;
  }
  if (caller == "WorldBossLayer") {
    // The boss screen reads the answer: it asks, so that it awaits it.
    WorldBossLayer* boss = WorldBossLayer::getWorldBossLayer();
    if (boss == nullptr) {
      engine::log("CBaseLayer: the world boss screen has gone, no fight goes on");
      return;
    }
    boss->sendStart(a);
    return;
  }
  if (caller == "WipeOutLayer") {
    WipeOutLayer* stage = WipeOutLayer::getWipeOutLayer();
    if (stage == nullptr) return;
    // The pop-up may leave the scene before the callback runs: then neither
    // the stamina offer nor the attack goes on.
    auto keep = engine::hold(stage);
    if (IPublicData::m_nStamina < a) {
      if (CTipsLayer* tips = CTipsLayer::create()) {
        tips->setDesc(CMsgTxt::getMsgTxt(586));
        tips->setCallFunc([stage, keep] {
          if (stage->getParent() != nullptr) stage->buyStamina();
        });
      }
      return;
    }
    CTransitionLayer::createWithCallback([stage, keep] {
      if (stage->getParent() != nullptr) stage->startPVP();
    });
    return;
  }
  if (caller == "JJCEnemyMsgLayer") {
    JJCEnemyMsgLayer* opponent = JJCEnemyMsgLayer::getJJCEnemyMsgLayer();
    if (opponent == nullptr) return;
    CCommonHandleMsg::getInstance()->sendStartArenaAttack(a);
    opponent->runAction(engine::RemoveSelf::create());
    return;
  }
  if (caller == "GeneralSearchLayer") {
    // The search screen reads the answer: it asks, so that it awaits it.
    GeneralSearchLayer* search = GeneralSearchLayer::getGeneralSearchLayer();
    if (search == nullptr) {
      engine::log("CBaseLayer: the general search has gone, no attack goes on");
      return;
    }
    search->attack(a);
    return;
  }
  if (caller == "EliteSelectLayer") {
    // Going on past the warning is the base's touch: its price comes next.
    if (EliteSelectLayer* elite = EliteSelectLayer::getEliteSelectLayer()) elite->showPriceDialog(a);
    return;
  }
  engine::log("CBaseLayer: no battle start goes on for %s", caller.c_str());
}

void CBaseLayer::callFuncOpenRechargeLayer(const std::string& childName) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  engine::Node* child = scene != nullptr ? scene->getChildByName(childName) : nullptr;
  if (child == nullptr) return;
  child->runAction(engine::RemoveSelf::create());
  VIPLayer::createWithType(VIPLayer::TYPE_RECHARGE);
}

// --- re-login ---

void CBaseLayer::delayReLogin(float) {
  msg::login_send login;
  login.set_channel(IPublicData::m_nChannel);
  login.set_pid(IPublicData::m_nPid);
  login.set_puid(IPublicData::m_sPUid);
  login.set_sid(IPublicData::m_nSid);
  login.set_check(CLoadingLayer::m_bFileCheck ? 1 : 0);
  Send(10, login);
}

void CBaseLayer::gotoRBBase() {
  // The parent may hold the last reference: this screen lives to the end of
  // the call.
  retain();
  removeFromParent();
  autorelease();
}
