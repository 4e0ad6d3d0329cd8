#include "base/CBaseLayer.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <new>
#include <string>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CLoginConfig.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/EventCustom.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerCustom.h"
#include "engine/scene/Scene.h"
#include "engine/storage/UserDefault.h"
#include "messages/MsgBody.h"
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
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"

bool CBaseLayer::m_bIsNewPlayerIsOver = false;

namespace {

// A reply body that does not parse is dropped after one "parseError" line
// naming the command.
bool parsed(int cmd, google::protobuf::MessageLite& reply, const void* data, int len) {
  if (reply.ParseFromArray(data, len)) return true;
  engine::log("parseError cmd = %d", cmd);
  return false;
}

template <class Message>
void Send(int cmd, const Message& message) {
  ComService::ShareComService()->SendRequest(cmd, message);
}

template <class Message>
Message WithIdentity() {
  Message message;
  message.set_uid(IPublicData::m_nUID);
  message.set_session(IPublicData::m_sSession);
  return message;
}

}  // namespace

void CBaseLayer::setNewbieGuide(bool on) { m_bIsNewPlayerIsOver = !on; }

CBaseLayer* CBaseLayer::getBaseLayer() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return nullptr;
  return dynamic_cast<CBaseLayer*>(scene->getChildByTag(kTag));
}

CBaseLayer* CBaseLayer::create() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (!scene) return nullptr;
  auto* layer = new (std::nothrow) CBaseLayer();
  if (!layer) return nullptr;
  if (!layer->init()) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  scene->addChild(layer, 0, kTag);
  layer->startLogin();
  return layer;
}

CBaseLayer::~CBaseLayer() {
  if (m_pLevelUpListener != nullptr)
    engine::Director::getInstance()->getEventDispatcher()->removeEventListener(m_pLevelUpListener);
}

bool CBaseLayer::init() {
  if (!engine::Layer::init()) return false;
  setTag(kTag);
  m_pLevelUpListener =
      engine::Director::getInstance()->getEventDispatcher()->addCustomEventListener(
          "levelUp", [this](engine::EventCustom* event) {
            onLevelUp(static_cast<int>(reinterpret_cast<intptr_t>(event->getUserData())));
          });
  setKeyboardEnabled(true);
  return true;
}

void CBaseLayer::updateRedTips() {
  if (m_pArenaRedTip != nullptr) m_pArenaRedTip->setVisible(IPublicData::m_haveNewArenaReport);
}

int CBaseLayer::getCastleLv() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (units == nullptr) return 0;
  for (CEntity* entity : units->getEntityByNameID(10000))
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
  const int castleLv = getCastleLv();
  CBuildingData* table = CBuildingData::getBuildingData();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  if (castleLv == 0 || table == nullptr || units == nullptr) {
    m_nShopCanBuildNum = 0;
    return;
  }
  long long count = 0;
  for (int type = 1; type <= 3; ++type) {
    for (const MapRow& row : table->getArrayByType(type)) {
      int built = 0;
      for (CEntity* e : units->getEntityByNameID(CBuildingData::getID(row)))
        if (e->getCamp() == IPublicData::m_nUID && !e->isDead()) ++built;
      count += CBuildingData::getMaxCount(row, castleLv) - built;
      if (type == 3) count += CBuildingData::getVipMaxCount(row, IPublicData::m_nVipLv);
    }
  }
  m_nShopCanBuildNum = saturate::toInt(count);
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

void CBaseLayer::startLogin() {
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
    Send(13, WithIdentity<msg::user_info_send>());
  }
}

void CBaseLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  switch (cmd) {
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
  m_bRoleReported = false;
  ComService::ShareComService()->StartHB();
  Send(13, WithIdentity<msg::user_info_send>());
  // The offline lists: chat, battle reports, arena reports, mail.
  Send(50, WithIdentity<msg::offline_msg_send>());
  Send(55, WithIdentity<msg::offline_battle_report_send>());
  Send(85, WithIdentity<msg::get_arena_report_send>());
  Send(53, WithIdentity<msg::offline_mail_send>());
  reportProgress(2);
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
  if (reply.has_map_index()) IPublicData::m_nMapIndex = reply.map_index();
  CCommonHandleMsg* common = CCommonHandleMsg::getInstance();
  common->sendGetTaskInfo(0);
  common->sendGetAchievementInfo();
  common->getActivityInfos();
  if (!m_bRoleReported) {
    m_bRoleReported = true;
    CLoginConfig* config = CLoginConfig::getLoginConfig();
    PlatformBridge::getInstance()->doSdkLoginRole(
        config ? config->getServerName() : std::string(), IPublicData::m_nSid, IPublicData::m_nUID,
        IPublicData::m_sNickName, IPublicData::m_nLv,
        reply.has_legion() ? reply.legion().name() : std::string(), IPublicData::m_nVipLv,
        m_nRegTime);
  }
  reportProgress(2);
  Send(17, WithIdentity<msg::army_produce_info_send>());
}

void CBaseLayer::onTroopInfoReply(const void* data, int len) {
  msg::army_produce_info_reply reply;
  if (!parsed(17, reply, data, len)) return;
  reportProgress(2);
  if (m_bPlaced) return;
  m_bPlaced = true;
  // The base has no buildings of its own yet: the placement ends at once.
  if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->setBaseBuilds(0);
  if (auto* transition =
          dynamic_cast<CTransitionLayer*>(ShareFunction::getLayerByTag(LAYER_TAG_TRANSITION))) {
    transition->stopTrans();
  }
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
  CCommonHandleMsg::getInstance()->sendGetSkillInfo();
  CCommonHandleMsg::getInstance()->sendGetSkillProduceInfo();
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

void CBaseLayer::onLevelUp(int oldLevel) {
  LevelUpLayer::createLevelUpLayer(oldLevel, IPublicData::m_nLv, 0);
  initUserInfo();
  PlatformBridge::getInstance()->doSdkUpgrade(IPublicData::m_nLv);
}

void CBaseLayer::onKeyReleased(engine::EventKeyboard::KeyCode code, engine::Event*) {
  if (code != engine::EventKeyboard::KeyCode::KEY_BACK) return;
  // While the loading screen is up its own back-key rule holds.
  if (CLoadingLayer::getLoadingLayer() != nullptr) return;
  engine::UserDefault::getInstance()->setIntegerForKey(
      "offline_time", static_cast<int>(engine::Clock::wallSeconds()));
  PlatformBridge::getInstance()->doSdkQuit(true);
}
