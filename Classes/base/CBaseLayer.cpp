#include "base/CBaseLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "base/BaseRequests.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "boss/BossInfoLayer.h"
#include "buildings/CBuildingMenu.h"
#include "campaign/PVELevelSelectLayer.h"
#include "data/CBuildingData.h"
#include "data/CLoginConfig.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/audio/AudioEngine.h"
#include "engine/core/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/events/EventListenerTouchAllAtOnce.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "messages/msg.pb.h"
#include "progression/CDailyLotteryLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/AttackLayer.h"
#include "session/CCommonHandleMsg.h"
#include "session/CLoadingLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"
#include "session/UserNameSetLayer.h"
#include "social/CChatLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/GuideLayer.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/LuaFunc.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

bool CBaseLayer::m_bIsNewPlayerIsOver = false;

using baserequests::parsed;
using baserequests::Send;
using baserequests::WithIdentity;

namespace {

// Building kinds the loading treats apart.
constexpr int kHeadquarters = 10000;
constexpr int kFirstBossBuilding = 10015;
constexpr int kLastBossBuilding = 10019;
constexpr int kWallAnimation = 91;
constexpr int kBaseMusic = 20;
constexpr int kLevelWithOpeningScript = 26;

}  // namespace

void CBaseLayer::setNewbieGuide(bool on) { m_bIsNewPlayerIsOver = !on; }

CBaseLayer* CBaseLayer::getBaseLayer() {
  return dynamic_cast<CBaseLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_BASE));
}

CBaseLayer* CBaseLayer::create() { return engine::createNode<CBaseLayer>(); }

// The order matters: the shop and the menu go while the tree still holds
// them, the guide last, after the layer's own listeners.
CBaseLayer::~CBaseLayer() {
  if (engine::Node* shop = ShareFunction::getLayerByTag(LAYER_TAG_SHOP))
    shop->removeFromParent();
  CBuildingMenu::showMenu(false);
  if (m_pLevelUpListener != nullptr)
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pLevelUpListener);
  engine::log("~CBaseLayer");
  GuideLayer::stopGuide();
}

bool CBaseLayer::init() {
  engine::log("before CBaseLayer::init");
  if (!engine::Layer::init()) return false;
  std::srand(static_cast<unsigned>(engine::Clock::wallSeconds()));
  IPublicData::m_nBattleType = 0;  // no battle runs while the base is shown
  engine::SpriteFrameCache* frames = engine::SpriteFrameCache::getInstance();
  frames->addSpriteFramesWithFile(ShareFunction::formatInt("ui/bloodbar@%d.plist", RESOLUTION));
  frames->addSpriteFramesWithFile(ShareFunction::formatInt("ui/chassis@%d.plist", RESOLUTION));

  if (CUnitMgr* units = CUnitMgr::create()) addChild(units);  // it makes itself current

  const engine::Size visible = engine::Director::getInstance()->getVisibleSize();
  const engine::Vec2 origin = engine::Director::getInstance()->getVisibleOrigin();
  if (engine::Sprite* mask = engine::Sprite::create("base_mask.png")) {
    const engine::Size size = mask->getContentSize();
    if (size.width > 0 && size.height > 0) {
      mask->setScaleX((visible.width + 20) / size.width);
      mask->setScaleY((visible.height + 20) / size.height);
    }
    mask->setPosition(origin + engine::Vec2(visible.width / 2, visible.height / 2));
    addChild(mask, 5);
  }

  setKeyboardEnabled(true);
  m_pLevelUpListener =
      engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
          "levelUp", [this](engine::EventCustom* event) { levelUp(event); });

  setTag(kTag);
  if (engine::Scene* scene = engine::Director::getInstance()->getRunningScene())
    scene->addChild(this, 0, kTag);
  engine::AudioEngine::getInstance()->stopAllEffects();
  initLayer();
  engine::log("after CBaseLayer::init");
  return true;
}

void CBaseLayer::onExit() {
  engine::Layer::onExit();
  // Only a panel that exists: one made here while the scene is being
  // cleared would outlive the clear.
  if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->setVisible(false);
}

void CBaseLayer::sendFirstRequest() {
  if (IPublicData::m_nUID == 0) {
    msg::login_send login;
    login.set_channel(IPublicData::m_nChannel);
    login.set_pid(IPublicData::m_nPid);
    login.set_puid(IPublicData::m_sPUid);
    login.set_sid(IPublicData::m_nSid);
    login.set_wx_id(IPublicData::m_sWXID);
    login.set_check(CLoadingLayer::m_bFileCheck ? 1 : 0);
    Send(ComService::kLoginCmd, login);
  } else {
    // A restart of a session whose player is known.
    Send(13, WithIdentity<msg::user_info_send>());
  }
}

void CBaseLayer::levelUp(engine::EventCustom* event) {
  if (event != nullptr) {
    const int previous = static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData()));
    LevelUpLayer::createLevelUpLayer(previous, IPublicData::m_nLv, 0);
    initUserInfo();
  }
  if (IPublicData::m_nLv == kLevelWithOpeningScript) {
    LuaFunc::initLua("script/bb_open.lua", false);
    LuaFunc::callCheckLv(kLevelWithOpeningScript);
  }
  PlatformBridge::getInstance()->doSdkUpgrade(IPublicData::m_nLv);
  engine::log("levelUp");
}

void CBaseLayer::updateInitBuildings() {
  engine::log("start initBuidlings()");
  IPublicData::m_nMaxTroops = 0;
  if (CTileMap* map = CTileMap::getTileMap()) map->clearUnable();
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer())
    loading->setBaseBuilds(m_baseInfo.builds_size());
  schedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::initBuidlings));
  engine::log("end initBuidlings()");
}

void CBaseLayer::initBuidlings(float) {
  if (m_baseInfo.builds_size() == 0) {
    finishBuildingLoad();
    return;
  }
  // A copy: the entry leaves the list before the building is made.
  const msg::build_info build = m_baseInfo.builds(0);
  m_baseInfo.mutable_builds()->DeleteSubrange(0, 1);
  placeBuilding(build);
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->addBaseProgress();
}

bool CBaseLayer::placeBuilding(const msg::build_info& build) {
  const int type = build.type();
  if (type == kHeadquarters) m_nCastleID = build.id();
  if (type >= kFirstBossBuilding && type <= kLastBossBuilding && build.lv() > 0) {
    auto request = WithIdentity<msg::get_boss_info_send>();
    request.set_build_id(type);
    Send(90, request);
  }
  CTileMap* map = CTileMap::getTileMap();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (map == nullptr || units == nullptr) {
    engine::log("CBaseLayer: building %d (kind %d) skipped: no map or unit manager", build.id(),
                type);
    return false;
  }
  const engine::Vec2 point = map->convertTileToMapCoord(
      engine::Vec2(static_cast<float>(build.posx()), static_cast<float>(build.posy())));
  alterRescuoreStore(type, build.lv(), false);
  auto* building = dynamic_cast<CBuildingUnit*>(
      units->createBuildingUnit(IPublicData::m_nUID, type, build.lv(), point, build.id(), true));
  if (building == nullptr) {
    engine::log("CBaseLayer: building %d (kind %d, level %d) at (%d, %d) could not be made",
                build.id(), type, build.lv(), build.posx(), build.posy());
    return false;
  }
  if (build.build_time() > 0) building->setBuildTime(build.build_time());
  building->setStoreResource(build.res_store());
  if (building->getType() == UNIT_WALL) {
    if (build.flag() >= 1) {
      if (CAnimation* mark = CAnimation::createAnimation(kWallAnimation, engine::Vec2::ZERO))
        building->addChild(mark, 2000);
    }
    units->createWall(IPublicData::m_nUID, building);
  }
  return true;
}

void CBaseLayer::finishBuildingLoad() {
  initUserInfo();
  getShopCanBuildNum();
  if (auto* transition =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION)))
    transition->stopTrans();
  unschedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::initBuidlings));
  reportProgress(2);
  scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updatePlayMusic), 2.0f);
  registerMapTouches();
}

void CBaseLayer::registerMapTouches() {
  if (m_bMapTouchesOn) return;
  m_bMapTouchesOn = true;
  engine::EventDispatcher* dispatcher = engine::Director::getInstance()->getEventDispatcher();
  auto* single = engine::EventListenerTouchOneByOne::create();
  single->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  single->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  single->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  dispatcher->addEventListenerWithSceneGraphPriority(single, this);
  auto* multi = engine::EventListenerTouchAllAtOnce::create();
  multi->onTouchesMoved = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesMoved(t, e);
  };
  multi->onTouchesEnded = [this](const std::vector<engine::Touch*>& t, engine::Event* e) {
    onTouchesEnded(t, e);
  };
  dispatcher->addEventListenerWithSceneGraphPriority(multi, this);
}

// The map's touch handling (selection, dragging, panning, zoom) comes with
// the base map's own code; until then a touch is taken and ignored.
bool CBaseLayer::onTouchBegan(engine::Touch*, engine::Event*) { return !m_bTouchDisabled; }
void CBaseLayer::onTouchMoved(engine::Touch*, engine::Event*) {}
void CBaseLayer::onTouchEnded(engine::Touch*, engine::Event*) {}
void CBaseLayer::onTouchesMoved(const std::vector<engine::Touch*>&, engine::Event*) {}
void CBaseLayer::onTouchesEnded(const std::vector<engine::Touch*>&, engine::Event*) {}

void CBaseLayer::updatePlayMusic(float) { ShareFunction::MusicPlay(kBaseMusic); }

bool CBaseLayer::compareCard(const msg::acc_card& a, const msg::acc_card& b) {
  return a.type() < b.type();
}

int CBaseLayer::getCastleLv() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return 0;
  for (CEntity* entity : units->getEntityByNameID(kHeadquarters))
    if (!entity->isDead()) return entity->getLv();
  return 0;
}

void CBaseLayer::alterRescuoreStore(int type, int level, bool upgrade) {
  CBuildingData* table = CBuildingData::getBuildingData();
  const MapRow* row = table != nullptr ? table->findInfo(type, level) : nullptr;
  if (row == nullptr || row->empty()) return;
  // A producer keeps what it makes in its own store.
  if (static_cast<int>(CBuildingData::getProduceSpeed(*row)) != 0) return;
  msg::resource_info storage;
  CBuildingData::getStorage(*row, storage);
  long long gold = storage.gold();
  long long steel = storage.steel();
  long long oil = storage.oil();
  if (level >= 2 && upgrade) {
    if (const MapRow* below = table->findInfo(type, level - 1)) {
      msg::resource_info previous;
      CBuildingData::getStorage(*below, previous);
      gold -= previous.gold();
      steel -= previous.steel();
      oil -= previous.oil();
    }
  }
  auto add = [](int& store, long long amount) { store = saturate::add(store, amount); };
  add(IPublicData::m_nGoldStore, gold);
  add(IPublicData::m_nSteelStore, steel);
  add(IPublicData::m_nAtomicStore, oil);
  initUserInfo();
}

void CBaseLayer::getShopCanBuildNum() {
  if (m_nCastleID == 0) {
    m_nShopCanBuildNum = 0;
    return;
  }
  const int castleLv = getCastleLv();
  CBuildingData* table = CBuildingData::getBuildingData();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  long long count = 0;
  if (table != nullptr && units != nullptr) {
    for (int type = 1; type <= 3; ++type) {
      for (const MapRow& row : table->getArrayByType(type)) {
        int built = 0;
        for (CEntity* e : units->getEntityByNameID(CBuildingData::getID(row)))
          if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) ++built;
        count += CBuildingData::getMaxCount(row, castleLv) - built;
        if (type == 3) count += CBuildingData::getVipMaxCount(row, IPublicData::m_nVipLv);
      }
    }
  }
  m_nShopCanBuildNum = saturate::toInt(count);
  updateShopNum();
}

void CBaseLayer::updateShopNum() {
  if (m_pShopNumLabel == nullptr) return;
  engine::Node* badge = m_pShopNumLabel->getParent();
  if (m_nShopCanBuildNum <= 0) {
    if (badge != nullptr) badge->setVisible(false);
    return;
  }
  if (badge != nullptr) badge->setVisible(true);
  m_pShopNumLabel->setString(m_nShopCanBuildNum > 99 ? std::string("99+")
                                                     : std::to_string(m_nShopCanBuildNum));
}

void CBaseLayer::touchCollectButton(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (node == nullptr || units == nullptr) return;
  const int id = static_cast<int>(reinterpret_cast<intptr_t>(node->getUserData()));
  if (auto* building = dynamic_cast<CBuildingUnit*>(units->getEntityByID(id)))
    building->collectResource(false);
}

void CBaseLayer::reportProgress(float amount) {
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->setProgress(amount);
}

void CBaseLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  switch (cmd) {
    case 40:
      onPickReply(data, len);
      break;
    case 10:
      onLoginReply(data, len);
      break;
    case 13:
      onUserInfoReply(data, len);
      break;
    case 14:
      onBaseInfoReply(data, len);
      break;
    case 15:
      onNicknameReply(data, len);
      break;
    case 17:
      onTroopInfoReply(data, len);
      break;
    case 62:
      onTaskRewardReply(data, len);
      break;
    case 66:
      onAchievementRewardReply(data, len);
      break;
    case 90:
      onBossInfoReply(data, len);
      break;
    case 263:
      onActivityNoticeReply(data, len);
      break;
    default:
      break;
  }
}

void CBaseLayer::onLoginReply(const void* data, int len) {
  msg::login_reply reply;
  if (!parsed(10, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) {
      // Above the loading screen (z 1045) and its dialogs.
      ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(),
                                   LAYER_TAG_NET_LOADING_Z);
      loading->returnToServerChoice();
    } else {
      ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    }
    return;
  }
  IPublicData::setSessionIdentity(reply.uid(), reply.session());
  if (reply.has_nickname()) IPublicData::m_sNickName = reply.nickname();
  if (reply.has_head()) IPublicData::m_nHead = reply.head();
  if (reply.has_daily_draw()) m_bDailyDraw = reply.daily_draw() != 0;
  m_nRegTime = reply.regtime();
  ComService::ShareComService()->StartHB();
  Send(13, WithIdentity<msg::user_info_send>());
  // The offline lists: chat, battle reports, arena reports, mail.
  Send(50, WithIdentity<msg::offline_msg_send>());
  Send(55, WithIdentity<msg::offline_battle_report_send>());
  Send(85, WithIdentity<msg::get_arena_report_send>());
  Send(53, WithIdentity<msg::offline_mail_send>());
  reportProgress(2);
  m_bReportRole = true;
}

void CBaseLayer::onUserInfoReply(const void* data, int len) {
  msg::user_info_reply reply;
  if (!parsed(13, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  if (reply.has_resource()) IPublicData::setResource(reply.resource(), false);
  if (reply.has_worker()) IPublicData::m_nMaxWorker = reply.worker();
  if (reply.has_stamina_buy()) IPublicData::m_nStamina_buy = reply.stamina_buy();
  if (reply.has_stamina_cd()) IPublicData::m_nStamina_cd = reply.stamina_cd();
  if (reply.has_max_rank()) IPublicData::m_nMaxRank = reply.max_rank();
  if (reply.has_vip_level()) IPublicData::m_nVipLv = reply.vip_level();
  if (reply.has_vip_exp()) IPublicData::m_nVipExp = reply.vip_exp();
  IPublicData::m_nVip_lv_buff = reply.vip_level_buff();
  m_nSheildCD = reply.sheild();
  m_nSheildBuyCD = reply.sheild_cd();
  initUserInfo();
  if (reply.has_map_index()) IPublicData::m_nMapIndex = reply.map_index();
  if (CTileMap::getTileMap() == nullptr) {
    if (CTileMap* map = CTileMap::createWithMap(IPublicData::m_nMapIndex, "base@%d.tmx", 1, true))
      addChild(map);
    else
      engine::log("CBaseLayer: base map %d could not be made", IPublicData::m_nMapIndex);
  }
  engine::Node* elite = hudChild(21);
  if (elite != nullptr && IPublicData::m_nLv > 24) elite->setVisible(true);
  m_nAllPvpCD = reply.allpvp_cd();
  engine::Node* war = hudChild(22);
  if (war != nullptr && reply.allpvp_open() > 0) {
    if (elite != nullptr) {
      war->setPosition(elite->getPosition());
      if (elite->isVisible())
        war->setPositionX(elite->getBoundingBox().getMaxX() + 10);
    }
    war->setVisible(true);
  }
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr || units->getPlayerCount() == 0)
    Send(14, WithIdentity<msg::base_info_send>());
  Send(17, WithIdentity<msg::army_produce_info_send>());
  CCommonHandleMsg* common = CCommonHandleMsg::getInstance();
  common->sendGetTaskInfo(0);
  common->sendGetAchievementInfo();
  common->getActivityInfos();
  if (PVELevelSelectLayer* stages = PVELevelSelectLayer::getPVELevelSelectLayer())
    stages->updateRes(false);
  reportProgress(2);
  if (m_bReportRole) {
    m_bReportRole = false;
    CLoginConfig* config = CLoginConfig::getLoginConfig();
    PlatformBridge::getInstance()->doSdkLoginRole(
        config ? config->getServerName() : std::string(), IPublicData::m_nSid, IPublicData::m_nUID,
        IPublicData::m_sNickName, IPublicData::m_nLv,
        reply.has_legion() ? reply.legion().name() : std::string(), IPublicData::m_nVipLv,
        m_nRegTime);
  }
}

void CBaseLayer::onTroopInfoReply(const void* data, int len) {
  msg::army_produce_info_reply reply;
  if (!parsed(17, reply, data, len)) return;
  reportProgress(2);
}

void CBaseLayer::onBaseInfoReply(const void* data, int len) {
  msg::base_info_reply reply;
  if (!parsed(14, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    engine::log("base_info_reply reply.err_no() != 0");
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  m_baseInfo = reply;
  updateInitBuildings();
  CCommonHandleMsg::getInstance()->sendGetSkillInfo();
  CCommonHandleMsg::getInstance()->sendGetSkillProduceInfo();
}

void CBaseLayer::onBossInfoReply(const void* data, int len) {
  msg::get_boss_info_reply reply;
  if (!parsed(90, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  bool repairing = false;
  for (const msg::boss_info& boss : reply.boss_list())
    if ((boss.status() & 0x10) != 0) repairing = true;
  if (repairing) {
    if (CUnitMgr* units = CUnitMgr::getUnitMgr()) {
      for (CEntity* entity : units->getEntityByNameID(reply.build_id())) {
        if (auto* building = dynamic_cast<CBuildingUnit*>(entity)) {
          building->addRepairAni();
          break;
        }
      }
    }
    if (m_nRepairSoundID == 0)
      m_nRepairSoundID = static_cast<int>(ShareFunction::SoundPlay(123, true));
  }
  for (msg::get_boss_info_reply& kept : m_vecBossInfo) {
    if (kept.build_id() == reply.build_id()) {
      *kept.mutable_boss_list() = reply.boss_list();
      return;
    }
  }
  m_vecBossInfo.push_back(reply);
}

void CBaseLayer::onNicknameReply(const void* data, int len) {
  msg::change_nickname_reply reply;
  if (!parsed(15, reply, data, len)) return;
  const int err = reply.reply().err_no();
  if (err != 0) {
    if (err == 1011) {
      if (CTipsLayer* tips = CTipsLayer::create()) tips->setDesc(reply.reply().err_msg());
    } else if (err == 1008) {
      CPromptMsg::createMsg(179);
    }
    return;
  }
  if (reply.type() == 1) {
    if (UserNameSetLayer* dialog = UserNameSetLayer::getUserNameSetLayer())
      dialog->refershUI(reply.nickname());
    return;
  }
  if (reply.type() != 0) return;
  // The platform still holding its own id as the name means this is the
  // player's first real name.
  if (IPublicData::m_sNickName == IPublicData::m_sPUid)
    PlatformBridge::getInstance()->doSdkCreateRole(reply.nickname());
  else
    PlatformBridge::getInstance()->doSdkUserNameChange(reply.nickname());
  IPublicData::m_sNickName = reply.nickname();
  initUserInfo();
  if (UserNameSetLayer* dialog = UserNameSetLayer::getUserNameSetLayer())
    dialog->runAction(engine::RemoveSelf::create());
  Send(13, WithIdentity<msg::user_info_send>());
}

void CBaseLayer::onTaskRewardReply(const void* data, int len) {
  msg::get_task_reward_reply reply;
  if (!parsed(62, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  const int preLv = IPublicData::m_nLv;
  if (reply.has_resource()) IPublicData::setResource(reply.resource(), false);
  initUserInfo();
  // Claims made on the player's behalf are not awaited and show nothing; the
  // pop-up announces a level gained when it closes.
  if (CCommonHandleMsg::getInstance()->getWaitTaskRewardID() == reply.id()) {
    if (TaskRewardLayer* popup = TaskRewardLayer::create())
      popup->setReward(81, reply.reward(), preLv);
  }
  if (reply.id() > 1) CCommonHandleMsg::getInstance()->sendGetTaskInfo(reply.type());
}

void CBaseLayer::onAchievementRewardReply(const void* data, int len) {
  msg::get_achievement_reward_reply reply;
  if (!parsed(66, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  CCommonHandleMsg::getInstance()->sendGetAchievementInfo();
}

void CBaseLayer::onActivityNoticeReply(const void* data, int len) {
  msg::get_activity_notice_reply reply;
  if (!parsed(263, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;
  if (reply.notice_list_size() == 0) {
    showLoginThreeLayerLater();
    return;
  }
  CLoginNoticesLayer* notices = CLoginNoticesLayer::create();
  if (notices == nullptr) {
    // The notices cannot be shown: the pop-ups after them still come.
    showLoginThreeLayerLater();
    return;
  }
  notices->showNotices(reply);
}

void CBaseLayer::showLoginThreeLayerLater() {
  // The daily draw may be built from here; it must not be built during the
  // dispatch pass that delivered the notices.
  runAction(engine::Sequence::create(engine::DelayTime::create(0.1f),
                                     engine::CallFunc::create([this] { showLoginThreeLayer(2); })));
}

void CBaseLayer::showLoginThreeLayer(int kind) {
  if (kind == 2 && m_bDailyDraw) {
    CDailyLotteryLayer::create();
    return;
  }
  if ((kind == 2 || kind == 3) && IPublicData::b_BeAttacked) AttackLayer::create();
}

void CBaseLayer::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
  if (code != engine::EventKeyboard::KeyCode::KEY_BACK) return;
  // While the loading screen is up its own back-key rule holds.
  if (CLoadingLayer::getLoadingLayer() != nullptr) return;
  engine::UserDefault::getInstance()->setIntegerForKey(
      "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
  PlatformBridge::getInstance()->doSdkQuit(true);
}

// The task jumps, as far as the base map's own code is built: the camera,
// the pointing hand and the building panels come with it.
bool CBaseLayer::isFindBuilding(int kind) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return false;
  for (CEntity* entity : units->getEntityByNameID(kind))
    if (entity->getCamp() == IPublicData::m_nUID && !entity->isDead() && entity->getStatus() == 0)
      return true;
  return false;
}

void CBaseLayer::choseNeedBuildForUpgrade(int, int) {}

void CBaseLayer::skipDrillSoldier() {}

void CBaseLayer::skipCollectResource(int) {}

void CBaseLayer::openBuildingUI(int kind) {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr || kind != 10017) return;
  for (CEntity* entity : units->getEntityByNameID(kind)) {
    if (entity->getCamp() != IPublicData::m_nUID || entity->isDead()) continue;
    BossInfoLayer::createWithType(entity->getEntityID(), kind);
    return;
  }
}

// The troops-low warning comes with the battle-start code; until then the
// caller always goes on with its battle.
bool CBaseLayer::IsShowSoldierNoEnoughTip(const std::string&, bool, int, int, void*) {
  return false;
}
