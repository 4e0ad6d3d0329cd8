// The home base's reply switch and its handlers: the login chain, the
// player and base information, the nickname, level and VIP changes, the
// troop production and upgrade replies, the purchases, rewards, the rank
// list and the resource draw (the building replies are in
// CBaseLayerBuildReplies.cpp). Every reply has been offered to the global
// receiver first, so what it stores in the player model is there already.
//
// The switch holds one case per command of the home base's index, each
// calling one handler (some in the other CBaseLayer files); every other
// command is ignored.
#include <algorithm>
#include <climits>
#include <string>

#include "base/AttackTipLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CEntity.h"
#include "battlesim/CTileMap.h"
#include "battlesim/CUnitMgr.h"
#include "buildings/ShiledBaseLayer.h"
#include "buildings/TechCenterLayer.h"
#include "buildings/TroopsProduceLayer.h"
#include "campaign/PVELevelSelectLayer.h"
#include "campaign/WipeOutLayer.h"
#include "data/CCorpsData.h"
#include "data/CLoginConfig.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Scene.h"
#include "engine/ui/Layout.h"
#include "messages/msg.pb.h"
#include "progression/CMedalLayer.h"
#include "progression/CMilitaryRankLayer.h"
#include "progression/CResTransitionLayer.h"
#include "progression/TaskRewardLayer.h"
#include "session/CArmorRealmScene.h"
#include "session/CCommonHandleMsg.h"
#include "session/CLoadingLayer.h"
#include "session/CLoginNoticesLayer.h"
#include "session/ComService.h"
#include "session/PlatformBridge.h"
#include "session/UserNameSetLayer.h"
#include "social/CChatLayer.h"
#include "social/UserInfoLayer.h"
#include "widgets/CAnimation.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"

using baserequests::parsed;
using baserequests::Send;
using baserequests::WithIdentity;

namespace {

// HUD tags and names the replies touch.
constexpr int kTagWorkerButton = 2;
constexpr int kTagShieldButton = 3;
constexpr int kTagMedalButton = 5;
// The tag is set when the mark is added to the medal button and is the only way to find it again:
// the reward state and the reward replies both look it up to take the mark off.
constexpr int kTagRewardMark = 19;
constexpr int kTagEliteButton = 21;
constexpr int kTagAllPvpButton = 22;
// The comparison is strict: at level 24 the button is left as it is, at level 25 it is shown.
constexpr int kLevelShowingElite = 24;  // the elite button shows above it
constexpr int kRewardMarkAnimation = 84;
constexpr int kHudFlourishAnimation = 83;
constexpr int kCentreFlourishAnimation = 79;
// Stamina and shield purchases share this prompt.
constexpr int kPurchasePrompt = 89;

// A queue entry of fewer than one unit would finish a unit from nothing and
// a negative troop count would take population away: the first goes, the
// second counts 0, each with one line.
void dropBadCounts(msg::army_produce_info_reply& info) {
  // Works on the stored copy in place, so it has to run before the populations are summed from it.
  // Both kinds of bad count would otherwise enter those sums.
  for (msg::barrack_info& barrack : *info.mutable_barracks()) {
    auto* queue = barrack.mutable_produces();
    // The index moves on only past an entry that stays. With units 5, 0, 3 the first is kept, the
    // second is deleted and the third slides to index 1, where the next round tests it; a plain
    // ++i on each round would skip it.
    for (int i = 0; i < queue->size();) {
      const msg::produce_info& entry = queue->Get(i);
      if (entry.build_num() >= 1) {
        ++i;
        continue;
      }
      // The line is written before the deletion because `entry` refers into the queue and is no
      // longer valid afterwards.
      engine::log("CBaseLayer: barrack %d queues troop %d level %d with %d units: skipped",
                  barrack.id(), entry.id(), entry.lv(), entry.build_num());
      queue->DeleteSubrange(i, 1);
    }
  }
  for (msg::troop_info& troop : *info.mutable_troops()) {
    if (troop.num() >= 0) continue;
    // Logged before the count is overwritten, so that the line shows the negative number received.
    // The troop keeps its place in the list, unlike a bad queue entry.
    engine::log("CBaseLayer: troop %d level %d counted %d: as 0", troop.id(), troop.lv(),
                troop.num());
    troop.set_num(0);
  }
}

// Depth first, the root itself included: a node is tested before its children and the first match
// ends the search. It reaches buttons nested at any depth, and gives null for a null root or an
// unknown name, so a caller can hand in the layout unchecked.
engine::Node* findByName(engine::Node* root, const std::string& name) {
  if (root == nullptr) return nullptr;
  if (root->getName() == name) return root;
  for (engine::Node* child : root->getChildren())
    if (engine::Node* found = findByName(child, name)) return found;
  return nullptr;
}

}  // namespace

// The number of a case must be the one its handler passes to parsed(), so a new command needs both
// to agree. The handlers read the bytes into a message of their own and keep no pointer to `data`.
// Within one reply the usual order is parse, error check, player model, HUD, then open screens and
// follow-up requests, since the later steps show or send what the earlier ones stored.
void CBaseLayer::msgRecvCallbacks(int cmd, void* data, int len) {
  switch (cmd) {
    case 10: onLoginReply(data, len); break;
    case 13: onUserInfoReply(data, len); break;
    case 14: onBaseInfoReply(data, len); break;
    case 15: onNicknameReply(data, len); break;
    case 17: onTroopInfoReply(data, len); break;
    case 18: onUpgradeInfoReply(data, len); break;
    case 19: onStaminaBuyReply(data, len); break;
    case 20: onResourceReply(data, len); break;
    case 21: onArmyInfoReply(data, len); break;
    case 22: onProduceArmyReply(data, len); break;
    case 24: onUpdateArmyReply(data, len); break;
    case 25: onBuyShieldReply(data, len); break;
    case 26: onCancelProduceReply(data, len); break;
    case 27: onFinishProduceReply(data, len); break;
    case 28: onFinishUpgradeReply(data, len); break;
    case 29: onWallsUpReply(data, len); break;
    case 30: onBuildCreateReply(data, len); break;
    case 31: onBuildUpReply(data, len); break;
    case 32: onBuildUpFinishReply(data, len); break;
    case 33: onBuildMoveReply(data, len); break;
    case 34: onBuildFinishedReply(data, len); break;
    case 35: onCancelBuildReply(data, len); break;
    case 36: onBuyWorkerReply(data, len); break;
    case 37: onGmResourceReply(data, len); break;
    // Two commands share this handler, which is why it alone is given the command number as well.
    case 40: case 44: onPickReply(cmd, data, len); break;
    case 57: onMailItemReply(data, len); break;
    case 60: onTaskInfoReply(data, len); break;
    case 62: onTaskRewardReply(data, len); break;
    case 66: onAchievementRewardReply(data, len); break;
    case 90: onBossInfoReply(data, len); break;
    case 92: onBossUpgradeReply(data, len); break;
    case 94: onBossRepairReply(data, len); break;
    case 96: onBossStateReply(data, len); break;
    case 97: onBossSkillReply(data, len); break;
    case 120: onRankListReply(data, len); break;
    case 130: onGmLevelReply(data, len); break;
    case 177: onGeneralPointReply(data, len); break;
    case 179: onGeneralStateReply(data, len); break;
    case 181: onGeneralSkillReply(data, len); break;
    case 183: onGeneralWashReply(data, len); break;
    case 184: onGeneralInfoReply(data, len); break;
    case 201: onVipPush(data, len); break;
    case 204: onDiamondItemReply(data, len); break;
    case 205: onAccCardReply(data, len); break;
    case 220: onResTransInfoReply(data, len); break;
    case 221: onResTransReply(data, len); break;
    case 241: onMilitaryRewardStateReply(data, len); break;
    case 242: onMilitaryRewardReply(data, len); break;
    case 244: onSetMapReply(data, len); break;
    case 263: onActivityNoticeReply(data, len); break;
    case 280: onEliteListReply(data, len); break;
    // Tasks, achievements, activities and gift codes (CBaseLayerTaskReplies.cpp).
    case 61: onTaskChangePush(data, len); break;
    case 64: onAchievementInfoReply(data, len); break;
    case 65: onAchievementChangePush(data, len); break;
    case 260: onActivityInfoReply(data, len); break;
    case 261: onActivityRewardReply(data, len); break;
    case 262: onActivityChangePush(data, len); break;
    case 270: onGiftCodeReply(data, len); break;
    // Legion, troop support and chat (CBaseLayerLegionReplies.cpp).
    case 38: onResetSupportCdReply(data, len); break;
    case 39: onSupportSentBackReply(data, len); break;
    case 51: onSendMsgReply(data, len); break;
    case 52: onChatPush(data, len); break;
    case 69: onManageLegionReply(data, len); break;
    case 70: onFortressInfoReply(data, len); break;
    case 71: onSearchLegionReply(data, len); break;
    case 72: onCreateLegionReply(data, len); break;
    case 73: onSupportSendReply(data, len); break;
    case 74: onLegionRankReply(data, len); break;
    case 75: onLegionNoticeReply(data, len); break;
    case 76: onLegionLogReply(data, len); break;
    case 77: onQuitLegionReply(data, len); break;
    case 78: onDismissLegionReply(data, len); break;
    case 79: onLegionInfoReply(data, len); break;
    default: break;  // not a home base command (the heartbeat 16, 23, ...)
  }
}

// --- the two reward flourishes ---

void CBaseLayer::playHudButtonFlourish(engine::Node* element) {
  // Callers pass the result of a HUD lookup directly. Without the element there is neither
  // animation nor sound.
  if (element == nullptr) return;
  if (CAnimation* ani = CAnimation::createAnimation(kHudFlourishAnimation, engine::Vec2::ZERO)) {
    // A child's position counts from its parent's corner, so half the content size is the middle:
    // a button of 80 by 60 gets the animation at (40, 30).
    const engine::Size size = element->getContentSize();
    ani->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    element->addChild(ani);
  }
  // Outside the animation's check: the sound is heard even when the animation could not be made.
  ShareFunction::SoundPlay(124, false);
}

// The animation hangs on the running scene and not on this layer, so it is placed by the visible
// size and scaled to it. It plays no sound: a caller that wants one starts it itself, as the mail
// reply does.
void CBaseLayer::playCentreFlourish() {
  engine::Director* director = engine::Director::getInstance();
  engine::Scene* scene = director->getRunningScene();
  if (scene == nullptr) return;
  CAnimation* ani = CAnimation::createAnimation(kCentreFlourishAnimation, engine::Vec2::ZERO);
  if (ani == nullptr) return;
  const engine::Size visible = director->getVisibleSize();
  ani->setScale(screenScale(visible));
  ani->setPosition(engine::Vec2(visible.width / 2, visible.height / 2));
  scene->addChild(ani, LAYER_TAG_PROMPT_Z);
}

// --- session and identity ---

void CBaseLayer::onLoginReply(const void* data, int len) {
  // Starts the login chain. A refusal is either an attack lock, when a waiting time of at least 1
  // comes with it, or a plain error with a message; neither touches the stored identity. A success
  // stores the identity and sends the first requests, and the reply to 13 carries the chain on to
  // 14, whose reply asks for 21.
  msg::login_reply reply;
  if (!parsed(10, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    if (reply.pvp_cd() >= 1) {
      // The base is under attack: the lock's re-login needs this base, so
      // the loading screen and the base stay where they are. A lock already
      // up counts the new time: a second would log in a second time.
      AttackTipLayer* lock = AttackTipLayer::getAttackTipLayer();
      // The existing lock is looked for first and a new one is made only when there is none;
      // either way the time and type of this reply are set on it.
      if (lock == nullptr) lock = AttackTipLayer::create();
      if (lock != nullptr) lock->setCD(reply.pvp_cd(), reply.pvp_type());
      return;
    }
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setTitle(CMsgTxt::getMsgTxt(52));
      tips->setDesc(reply.reply().err_msg());
      tips->setLocalZOrder(LAYER_TAG_NET_LOADING_Z);
    }
    // A refusal during start-up sends the player back to the server choice.
    if (CLoadingLayer* loading = CLoadingLayer::getLoadingLayer()) loading->returnToServerChoice();
    return;
  }
  // Stored before anything else is sent: every request below is built with WithIdentity and
  // belongs to the new session.
  IPublicData::setSessionIdentity(reply.uid(), reply.session());
  m_nRegTime = reply.regtime();
  // Nickname, head and daily draw are optional. When one is missing the value held so far stays,
  // instead of being replaced by the field's default.
  if (reply.has_nickname()) IPublicData::m_sNickName = reply.nickname();
  if (reply.has_head()) IPublicData::m_nHead = reply.head();
  if (reply.has_daily_draw()) m_bDailyDraw = reply.daily_draw() != 0;
  // Reached only on a successful login; a refused one starts no heartbeat from here.
  ComService::ShareComService()->StartHB();
  Send(13, WithIdentity<msg::user_info_send>());
  // Only a panel that exists: the offline lists below fill it again.
  if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->clearListViewItems();
  // The panel is emptied before the offline lists are requested. In the opposite order, or without
  // the clearing, a second login in the same run would leave the old rows beside the new ones.
  Send(50, WithIdentity<msg::offline_msg_send>());
  auto reports = WithIdentity<msg::offline_battle_report_send>();
  reports.set_noreplay(1);
  Send(55, reports);
  auto arena = WithIdentity<msg::get_arena_report_send>();
  arena.set_noreplay(1);
  Send(85, arena);
  Send(53, WithIdentity<msg::offline_mail_send>());
  reportProgress(2);
  if (CLoginConfig* config = CLoginConfig::getLoginConfig()) config->setLoginSid(IPublicData::m_nSid);
  // Armed here and spent in onUserInfoReply. User information is also fetched after a change of
  // name, and without this flag each of those replies would report the role again.
  m_bReportRole = true;
}

void CBaseLayer::onUserInfoReply(const void* data, int len) {
  // The second link of the login chain, but it also runs after a nickname change, so each step
  // must bear repeating: the map is made only if missing, the buildings are asked for only if none
  // stand, and the role is reported only while the flag is set.
  msg::user_info_reply reply;
  if (!parsed(13, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  IPublicData::m_nStamina_buy = reply.stamina_buy();
  IPublicData::m_nStamina_cd = reply.stamina_cd();
  IPublicData::m_nMaxWorker = reply.worker();
  IPublicData::m_accCards = reply.resource().cards();
  // The cards are put in compareCard's order here, so readers of the list do not depend on the
  // order in which the server sent them.
  std::sort(IPublicData::m_accCards.begin(), IPublicData::m_accCards.end(), compareCard);
  // A reply without a legion leaves the stored membership untouched; it does not mean that the
  // player has left. The same holds for the support time and the VIP values guarded below.
  if (reply.has_legion()) {
    IPublicData::m_legion_info = reply.legion();
    IPublicData::m_nLegion = reply.legion().id();
  }
  if (reply.has_legion_support()) IPublicData::m_nlegionSupportTime = reply.legion_support();
  if (reply.has_vip_exp()) IPublicData::m_nVipExp = reply.vip_exp();
  if (reply.has_vip_level()) IPublicData::m_nVipLv = reply.vip_level();
  IPublicData::m_nVip_lv_buff = reply.vip_level_buff();
  m_nSheildCD = reply.sheild();
  m_nSheildBuyCD = reply.sheild_cd();
  IPublicData::m_nMaxRank = reply.max_rank();
  // Called after resources, VIP values, shield times and rank are stored, so that the HUD is not
  // refreshed from a mixture of old and new values.
  initUserInfo();
  IPublicData::m_nMapIndex = reply.map_index();
  // An existing map stays, whatever the index.
  if (CTileMap::getTileMap() == nullptr) {
    // The map is made before command 14 is sent, so it is already a child of this layer when the
    // buildings arrive.
    if (CTileMap* map = CTileMap::createWithMap(IPublicData::m_nMapIndex, "base@%d.tmx", 1, true))
      addChild(map);
    else
      engine::log("CBaseLayer: base map %d could not be made", IPublicData::m_nMapIndex);
  }
  engine::Node* elite = hudChild(kTagEliteButton);
  // This only ever shows the button: a level of 24 or less does not hide one that is already
  // visible.
  if (elite != nullptr && IPublicData::m_nLv > kLevelShowingElite) elite->setVisible(true);
  m_nAllPvpCD = reply.allpvp_cd();
  engine::Node* war = hudChild(kTagAllPvpButton);
  if (war != nullptr && reply.allpvp_open() > 0) {
    // Depends on the elite button's visibility having been settled just above. With that button
    // hidden, this one takes its very place; with it visible, it stands 10 units to the right of
    // its box, so a right edge at 300 gives x = 310. Without an elite button it keeps the position
    // it had.
    if (elite != nullptr) {
      war->setPosition(elite->getPosition());
      if (elite->isVisible()) war->setPositionX(elite->getBoundingBox().getMaxX() + 10);
    }
    war->setVisible(true);
  }
  // A base whose buildings already stand is not loaded again.
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  // A missing unit manager counts as an empty base. After a second login with buildings standing
  // the count is above 0, so 14 is not sent, and with it the requests that follow its reply are
  // left out too.
  if (units == nullptr || units->getPlayerCount() == 0) Send(14, WithIdentity<msg::base_info_send>());
  // Troops are fetched on every pass, also when the buildings are not.
  Send(17, WithIdentity<msg::army_produce_info_send>());
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) {
    common->sendGetTaskInfo(0);
    common->sendGetAchievementInfo();
    common->getActivityInfos();
  }
  // The campaign screens may be open while the reply comes in. They show stamina and resources of
  // their own, which initUserInfo() is not relied on to redraw.
  if (WipeOutLayer* stage = WipeOutLayer::getWipeOutLayer()) stage->refershStamina();
  if (PVELevelSelectLayer* stages = PVELevelSelectLayer::getPVELevelSelectLayer())
    stages->updateRes(false);
  reportProgress(2);
  // Once per login, when level, VIP level and legion are known.
  if (m_bReportRole) {
    // Without a login configuration the role is still reported, with an empty server name.
    CLoginConfig* config = CLoginConfig::getLoginConfig();
    PlatformBridge::getInstance()->doSdkLoginRole(
        config != nullptr ? config->getServerName() : std::string(), IPublicData::m_nSid,
        IPublicData::m_nUID, IPublicData::m_sNickName, IPublicData::m_nLv,
        IPublicData::m_legion_info.name(), IPublicData::m_nVipLv, m_nRegTime);
    // Cleared after the report, so a later reply to 13 skips it until another login succeeds.
    m_bReportRole = false;
  }
  // The answer decides whether the medal button carries the reward mark, see
  // onMilitaryRewardStateReply.
  Send(241, WithIdentity<msg::user_military_reward_send>());
}

void CBaseLayer::onBaseInfoReply(const void* data, int len) {
  // On an error the stored base stays as it was and the chain stops: no buildings are updated, and
  // neither the army nor the skills are asked for.
  msg::base_info_reply reply;
  if (!parsed(14, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    engine::log("base_info_reply reply.err_no() != 0");
    ShareFunction::protocolError(reply.reply().err_no(), reply.reply().err_msg(), 0);
    return;
  }
  // Must come before updateInitBuildings(), which is given no argument and so cannot be handed the
  // new reply directly.
  m_baseInfo = reply;
  updateInitBuildings();
  // The reply to 21 is only stored, as the corps information; nothing further is sent from its
  // handler.
  Send(21, WithIdentity<msg::get_army_info_send>());
  if (CCommonHandleMsg* common = CCommonHandleMsg::getInstance()) {
    common->sendGetSkillInfo();
    common->sendGetSkillProduceInfo();
  }
}

void CBaseLayer::onNicknameReply(const void* data, int len) {
  msg::change_nickname_reply reply;
  if (!parsed(15, reply, data, len)) return;
  // Refusals are handled here and not by the shared error check: 1011 shows the server's own text
  // in a dialog, 1008 a fixed prompt, and any other code ends silently. In each case the old name
  // stays and the naming dialog is left open for another try.
  const int err = reply.reply().err_no();
  if (err != 0) {
    if (err == 1011) {
      if (CTipsLayer* tips = CTipsLayer::create()) tips->setDesc(reply.reply().err_msg());
    } else if (err == 1008) {
      CPromptMsg::createMsg(179);
    }
    return;
  }
  // With type 1 the name is only handed to the open dialog. The player model is not changed and
  // the platform is told nothing; that happens with type 0, the actual change. Other types are
  // ignored.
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
  // Assigned only after the comparison above, which needs the old name. Set earlier, it would
  // compare the new name with the platform id and a first naming would be reported as a mere
  // change.
  IPublicData::m_sNickName = reply.nickname();
  initUserInfo();
  // The dialog is taken away by an action and not removed on the spot, so it is still there while
  // this reply is being handled.
  if (UserNameSetLayer* dialog = UserNameSetLayer::getUserNameSetLayer())
    dialog->runAction(engine::RemoveSelf::create());
  if (UserInfoLayer* info = UserInfoLayer::getUserInfoLayer()) info->refershName();
  // Runs the user information handler again. The role report is not repeated, as its flag was
  // cleared after the login.
  Send(13, WithIdentity<msg::user_info_send>());
}

void CBaseLayer::onResourceReply(const void* data, int len) {
  msg::get_resource_reply reply;
  if (!parsed(20, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The player's resources and the buildings' storage come from one reply and are applied
  // together, so the two do not drift apart. The other handlers whose reply carries `builds`
  // follow the same pattern.
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
}

void CBaseLayer::onGmResourceReply(const void* data, int len) {
  msg::gm_resource_reply reply;
  if (!parsed(37, reply, data, len)) return;
  // A refusal is dropped without a message, unlike that of the level command below.
  if (reply.reply().err_no() != 0) return;
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  initUserInfo();
}

void CBaseLayer::onGmLevelReply(const void* data, int len) {
  msg::gm_change_lv_reply reply;
  if (!parsed(130, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The type selects which level the one number replaces: 1 the player's, 2 the VIP level. Another
  // type changes neither, though the HUD is still refreshed. Unlike a VIP push, this may lower a
  // level.
  if (reply.type() == 1) IPublicData::m_nLv = reply.curr_lv();
  if (reply.type() == 2) IPublicData::m_nVipLv = reply.curr_lv();
  initUserInfo();
}

void CBaseLayer::onVipPush(const void* data, int len) {
  // A push answers no request, so there is no error number to check. The experience is taken as it
  // comes, while the level is only raised: at level 5 a push of 3 leaves 5, and a push of 6 gives
  // 6.
  msg::push_vip_level_send push;
  if (!parsed(201, push, data, len)) return;
  IPublicData::m_nVipExp = push.vip_exp();
  // A push never lowers the VIP level.
  if (push.vip_level() > IPublicData::m_nVipLv) IPublicData::m_nVipLv = push.vip_level();
  if (push.has_vip_level_buff()) IPublicData::m_nVip_lv_buff = push.vip_level_buff();
  // Only a positive count is taken over; a push with 0 leaves the diamonds as they are.
  if (push.diamond() > 0) IPublicData::m_nDiamond = push.diamond();
  initUserInfo();
}

void CBaseLayer::onSetMapReply(const void* data, int len) {
  msg::set_map_reply reply;
  if (!parsed(244, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The restart waits a tenth of a second on the scene's own scheduler, so the scene is not
  // rebuilt while this handler, which belongs to a layer of it, is still running.
  auto* scene = dynamic_cast<CArmorRealmScene*>(engine::Director::getInstance()->getRunningScene());
  if (scene == nullptr) {
    engine::log("CBaseLayer: map changed but no main scene to restart");
    return;
  }
  // Keyed: several replies in one frame still restart once.
  scene->scheduleOnce([scene](float dt) { scene->restart(dt); }, 0.1f, "CArmorRealmScene::restart");
}

// --- troop production and upgrades ---

void CBaseLayer::onTroopInfoReply(const void* data, int len) {
  // The server's lists replace the local ones completely. Other handlers use this as their way
  // back: when a request that had already been counted locally is refused, they send 17 and this
  // handler overwrites the guess.
  msg::army_produce_info_reply reply;
  if (!parsed(17, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_nCurTroops = 0;
  IPublicData::m_nTrainingTroops = 0;
  IPublicData::m_produce_info = reply;
  // The stored copy is cleaned, not `reply`. The sums below must therefore read m_produce_info;
  // taken from `reply` they would still hold the bad counts.
  dropBadCounts(IPublicData::m_produce_info);
  IPublicData::m_nMaxTroops = reply.max_troops();
  // Summed in 64 bits, with the population widened before it is multiplied. A population of 5
  // times 500,000,000 units is 2,500,000,000, beyond an int's 2,147,483,647; saturate::toInt
  // narrows the finished sum instead of letting it wrap.
  long long present = 0;
  long long training = 0;
  for (const msg::troop_info& troop : IPublicData::m_produce_info.troops())
    present += static_cast<long long>(troopPopulation(troop.id(), troop.lv())) * troop.num();
  for (const msg::barrack_info& barrack : IPublicData::m_produce_info.barracks())
    for (const msg::produce_info& entry : barrack.produces())
      training += static_cast<long long>(troopPopulation(entry.id(), entry.lv())) * entry.build_num();
  IPublicData::m_nCurTroops = saturate::toInt(present);
  IPublicData::m_nTrainingTroops = saturate::toInt(training);
  // Run once by hand so the display follows the new lists at once and does not wait for the first
  // tick.
  updateTroopsInfo(1.0f);
  startTroopTick();
  reportProgress(2);
}

void CBaseLayer::onUpgradeInfoReply(const void* data, int len) {
  msg::army_update_info_reply reply;
  if (!parsed(18, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_upgreade_info = reply;
  // The tick waits silently on a kind the table lacks; it is said here once.
  CCorpsData* table = CCorpsData::getCorpsData();
  // An id of 0 or less is not looked up. A missing table counts like a missing entry, and the
  // record stays stored in both cases.
  if (reply.id() > 0 && (table == nullptr || table->findInfo(reply.id(), reply.lv()) == nullptr))
    engine::log("CBaseLayer: troop %d level %d is not in the troop table", reply.id(), reply.lv());
  updateUpgradeInfo(1.0f);
  // The reply may come more than once, while the tick needs scheduling only the first time. The
  // direct call above covers the second before that first tick.
  if (!isScheduled(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updateUpgradeInfo)))
    schedule(static_cast<engine::SEL_SCHEDULE>(&CBaseLayer::updateUpgradeInfo), 1.0f);
}

void CBaseLayer::onArmyInfoReply(const void* data, int len) {
  msg::get_army_info_reply reply;
  if (!parsed(21, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // Replaced as a whole; nothing of the earlier army information is merged in.
  IPublicData::m_corps_info = reply;
}

void CBaseLayer::onProduceArmyReply(const void* data, int len) {
  msg::produce_army_reply reply;
  if (!parsed(22, reply, data, len)) return;
  // The panel changed its queue and the counts before the reply: a refusal
  // takes the server's queue again.
  if (baserequests::failed(reply.reply())) {
    Send(17, WithIdentity<msg::army_produce_info_send>());
    return;
  }
  // On success the queue is not fetched again: the panel's own change already matches it, and only
  // the costs have to be applied.
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  if (PVELevelSelectLayer* stages = PVELevelSelectLayer::getPVELevelSelectLayer())
    stages->updateRes(false);
}

void CBaseLayer::onUpdateArmyReply(const void* data, int len) {
  msg::update_army_reply reply;
  // Remembered and cleared before the reply is read, so that any answer, even an unreadable one,
  // uses up the request. A later answer that nobody asked for then cannot bring back an outdated
  // record.
  const bool asked = m_bArmyUpdateAsked;
  m_bArmyUpdateAsked = false;
  // The technology panel overwrote the upgrade record when it asked: an
  // answer that is no success puts the record of before back, so that the
  // upgrade tick neither completes the refused upgrade nor loses a running one.
  const bool ok = parsed(24, reply, data, len) && !baserequests::failed(reply.reply());
  if (!ok) {
    // Only when a request was noted does m_upgradeBeforeAsk hold the matching earlier record;
    // otherwise the current one stays.
    if (asked) IPublicData::m_upgreade_info = m_upgradeBeforeAsk;
    return;
  }
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  // The costs are applied first, then the upgrade is completed, and only then is the open
  // technology screen redrawn, so that it shows both results.
  accomplishTroopsUpdate();
  if (TechCenterLayer* tech = TechCenterLayer::getTechCenterLayer()) tech->resfreshUI();
  ShareFunction::SoundPlay(116, false);
}

void CBaseLayer::onCancelProduceReply(const void* data, int len) {
  msg::cancel_army_produce_reply reply;
  if (!parsed(26, reply, data, len)) return;
  // The dismissed units left the stock before the reply: a refusal takes the
  // server's lists again.
  if (baserequests::failed(reply.reply())) Send(17, WithIdentity<msg::army_produce_info_send>());
}

void CBaseLayer::onFinishProduceReply(const void* data, int len) {
  msg::finish_army_wait_reply reply;
  if (!parsed(27, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;  // the panel stays as it was
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
  // An open panel is emptied before the new lists are requested. With the panel closed this step
  // falls away and the request alone brings the model up to date.
  if (TroopsProduceLayer* panel = TroopsProduceLayer::getTroopsProduceLayer())
    panel->removeAllSolider();
  // The lists come back from the server.
  Send(17, WithIdentity<msg::army_produce_info_send>());
}

void CBaseLayer::onFinishUpgradeReply(const void* data, int len) {
  msg::finish_army_update_reply reply;
  if (!parsed(28, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // Only the payment is booked here. The upgrade record is not touched by this handler.
  IPublicData::setResource(reply.resource(), true);
  alterResStorage(reply.builds());
}

// --- purchases, rewards, rank and resource draw ---

void CBaseLayer::onStaminaBuyReply(const void* data, int len) {
  msg::stamina_buy_reply reply;
  if (!parsed(19, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  // Goes into the same field that the user information fills from stamina_buy(), so both replies
  // keep one value up to date.
  IPublicData::m_nStamina_buy = reply.stamina_num();
  initUserInfo();
  if (WipeOutLayer* stage = WipeOutLayer::getWipeOutLayer()) stage->refershStamina();
  if (PVELevelSelectLayer* stages = PVELevelSelectLayer::getPVELevelSelectLayer())
    stages->updateRes(true);
  CPromptMsg::createMsg(kPurchasePrompt);
  // This button is searched for by name through the whole layout, where the shield's is found by
  // its tag. If it is missing the purchase still counts and only the flourish is left out.
  playHudButtonFlourish(findByName(m_pUILayout, "btn_staminaLayer"));
}

void CBaseLayer::onBuyShieldReply(const void* data, int len) {
  msg::buy_shiled_reply reply;
  if (!parsed(25, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  // Set before initUserInfo() so that the refresh already has the new shield time. The separate
  // m_nSheildBuyCD is not part of this reply and keeps its value until the next user information.
  m_nSheildCD = reply.shiled_time();
  initUserInfo();
  if (ShiledBaseLayer* shield = ShiledBaseLayer::getShiledBaseLayer()) shield->refreshRes();
  CPromptMsg::createMsg(kPurchasePrompt);
  playHudButtonFlourish(hudChild(kTagShieldButton));
}

void CBaseLayer::onMailItemReply(const void* data, int len) {
  msg::recv_mail_item_reply reply;
  if (!parsed(57, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
  alterResStorage(reply.builds());
  playCentreFlourish();
  // Played apart from the animation, so it is heard even when the flourish could not be shown.
  ShareFunction::SoundPlay(125, false);
}

void CBaseLayer::onRankListReply(const void* data, int len) {
  msg::get_rank_list_reply reply;
  if (!parsed(120, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The list is passed straight to the screen made from it; no copy is kept in the player model.
  CMilitaryRankLayer::createWithRankInfos(reply);
}

void CBaseLayer::onResTransInfoReply(const void* data, int len) {
  msg::get_transform_res_consume_info_reply reply;
  if (!parsed(220, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // The kind of draw is taken from this layer's own field, so it has to be set by the time the
  // reply arrives.
  CResTransitionLayer::createWithConsumeInfos(reply, m_nResTransType);
}

void CBaseLayer::onResTransReply(const void* data, int len) {
  msg::transform_res_reply reply;
  if (!parsed(221, reply, data, len)) return;
  // The draw screen may have been closed in the meantime and is checked at each use; the resources
  // are booked either way.
  CResTransitionLayer* draw = CResTransitionLayer::getResTransitionLayer();
  if (reply.reply().err_no() != 0) {
    // The player may try again: the buttons come back before the error.
    if (draw != nullptr) draw->setBtnEnabled(reply.type());
    // The refusal is already known, so the result is not used; the call is made for the error
    // handling it brings.
    baserequests::failed(reply.reply());
    return;
  }
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
  // Comes last, so the screen receives the result when the player model and the HUD already hold
  // the new amounts.
  if (draw != nullptr) draw->receMsg(reply);
}

void CBaseLayer::onMilitaryRewardStateReply(const void* data, int len) {
  msg::user_military_reward_reply reply;
  if (!parsed(241, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;
  engine::Node* medal = hudChild(kTagMedalButton);
  if (medal == nullptr) return;
  // The old mark goes before the new state is looked at. A repeated reply therefore never stacks
  // two marks, and one without a reward leaves the button bare.
  if (engine::Node* mark = medal->getChildByTag(kTagRewardMark)) mark->removeFromParent();
  if (reply.have_reward() <= 0) return;
  if (CAnimation* ani = CAnimation::createAnimation(kRewardMarkAnimation, engine::Vec2::ZERO)) {
    const engine::Size size = medal->getContentSize();
    ani->setPosition(engine::Vec2(size.width / 2, size.height / 2));
    // Added under the tag that both reward handlers search for; without it the mark could not be
    // taken off again.
    medal->addChild(ani, 0, kTagRewardMark);
  }
}

void CBaseLayer::onMilitaryRewardReply(const void* data, int len) {
  msg::get_user_military_reward_reply reply;
  if (!parsed(242, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    // The open medal screen made the claim and reports its failure itself.
    if (CMedalLayer::getMedalLayer() == nullptr) baserequests::failed(reply.reply());
    return;
  }
  if (engine::Node* medal = hudChild(kTagMedalButton))
    if (engine::Node* mark = medal->getChildByTag(kTagRewardMark)) mark->removeFromParent();
}

// --- tasks, achievements and notices ---

void CBaseLayer::onTaskRewardReply(const void* data, int len) {
  msg::get_task_reward_reply reply;
  if (!parsed(62, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  // Read before the resources are applied, because the pop-up needs the level from before the
  // reward to tell whether one was gained.
  const int preLv = IPublicData::m_nLv;
  if (reply.has_resource()) IPublicData::setResource(reply.resource(), false);
  initUserInfo();
  // Claims made on the player's behalf are not awaited and show nothing; the
  // pop-up announces a level gained when it closes.
  if (CCommonHandleMsg::getInstance()->getWaitTaskRewardID() == reply.id()) {
    if (TaskRewardLayer* popup = TaskRewardLayer::create())
      popup->setReward(81, reply.reward(), preLv);
  }
  // Tasks with an id of 2 or more have the list of their type fetched again after the claim; 0 and
  // 1 do not trigger this.
  if (reply.id() > 1) CCommonHandleMsg::getInstance()->sendGetTaskInfo(reply.type());
}

void CBaseLayer::onAchievementRewardReply(const void* data, int len) {
  msg::get_achievement_reward_reply reply;
  if (!parsed(66, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::setResource(reply.resource(), false);
  initUserInfo();
  playCentreFlourish();  // without a sound
  // The list is not edited locally after a claim; its new state comes with the answer to this
  // request.
  CCommonHandleMsg::getInstance()->sendGetAchievementInfo();
}

void CBaseLayer::onActivityNoticeReply(const void* data, int len) {
  // Each path past the error check leads on to the login pop-ups: at once when there is nothing to
  // show or the screen cannot be made, otherwise after the notices have been closed.
  msg::get_activity_notice_reply reply;
  if (!parsed(263, reply, data, len)) return;
  if (reply.reply().err_no() != 0) return;
  // A repeated answer shows no second list and starts the pop-ups after it
  // once, when the open one closes.
  if (ScreenOpener::findInRunningScene<CLoginNoticesLayer>(CLoginNoticesLayer::kName) != nullptr) {
    engine::log("CBaseLayer: the login notices are open, reply 263 ignored");
    return;
  }
  // An empty list opens no screen, so there would be no closing to start the pop-ups; they are
  // started directly.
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
