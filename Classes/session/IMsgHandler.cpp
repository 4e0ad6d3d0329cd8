/*
 * Turns server messages into changes of the player model (IPublicData) and then into calls on
 * whichever screens are open. msgRecvCallbacks picks the branch by command. A typical branch
 * parses the body into a local message, leaves on a parse or server error, writes the model, and
 * only then calls a screen through its getter, which gives null when that screen is closed. Model
 * before screen is the order to keep, since screens redraw from the model. Settlement replies and
 * the kick have methods of their own, and an accepted arena start continues later, in startArena,
 * from a transition's callback.
 */
#include "session/IMsgHandler.h"

#include <new>

#include "arena/JJCBattleRecordLayer.h"
#include "arena/JJCMainViewLayer.h"
#include "arena/JJCRankLayer.h"
#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "battlescreens/CArenaPreLayer.h"
#include "battlescreens/WinSettlementLayer.h"
#include "campaign/BattleSelectLayer.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/core/Scheduler.h"
#include "engine/scene/Scene.h"
#include "session/CArmorRealmScene.h"
#include "session/CCommonHandleMsg.h"
#include "session/CTransitionLayer.h"
#include "session/ComService.h"
#include "social/CChatLayer.h"
#include "social/CReadEmailConfig.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/ShareFunction.h"

namespace {

// The session's receiver names a body that does not parse "parseError2".
bool parse(int cmd, google::protobuf::MessageLite& message, const void* data, int len) {
  // False means that the body could not be read. Branches test this before they read any field, so
  // a broken body leaves the model as it was.
  return baserequests::parsedOrLog(cmd, message, data, len, "parseError2 cmd = %d");
}

// Redraws the player's figures on the home base after a resource change. With no home base open
// nothing is drawn, and the model alone holds the new values.
void refreshUserInfo() {
  if (CBaseLayer* base = CBaseLayer::getBaseLayer()) base->initUserInfo();
}

// Accepts null, so a screen getter's result can be passed in without a test. The node leaves
// through an action run on it, not by a direct removal here.
void removeSelf(engine::Node* node) {
  if (node != nullptr) node->runAction(engine::RemoveSelf::create());
}

// Resumes the director before ending it, so that the end is not requested from a paused one. Both
// the kick's tip and its timer can come here.
void endApplication() {
  engine::Director::getInstance()->resume();
  engine::Director::getInstance()->end();
}

}  // namespace

// The base class's constructor puts the object in the session's registry, so no further call is
// needed. The moment of creation fixes its place in the order in which receivers are offered a
// message.
IMsgHandler* IMsgHandler::createMsgHandler() { return new IMsgHandler(); }

// The body belongs to the dispatch pass and is valid only while it runs, so each branch parses it
// into a local message and keeps no pointer into it.
void IMsgHandler::msgRecvCallbacks(int cmd, void* data, int len) {
  // 12 and 293 are the lowest and highest commands handled below, and a new case outside them
  // needs this test widened. The login reply, 10, for example, leaves here.
  if (cmd < 12 || cmd > 293) return;
  switch (cmd) {
    case 12: {
      msg::logout_push_send push;
      if (parse(cmd, push, data, len)) onKick(push);
      return;
    }
    case 16: {
      msg::msg_reply reply;
      if (!parse(cmd, reply, data, len)) return;
      // Only a number above 0 is reported. A normal heartbeat reply changes nothing here.
      if (reply.err_no() > 0) ShareFunction::protocolError(reply.err_no(), reply.err_msg(), 0);
      return;
    }
    case 41: {
      msg::start_attack_enemy_reply reply;
      // The order of the two tests matters: the server's result is read only once the body has
      // parsed. The same pair guards most replies below.
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->revenReply();
      return;
    }
    case 42:
    case 149:
    case 162:
    case 174:
    case 283:
    case 293:
      // The command goes along because 42 and 293 need steps that the other settlements do not.
      onSettlement(cmd, data, len);
      return;
    case 44: {
      msg::pick_enemy_uid_reply reply;  // the home base continues the attack or visit
      // The result is not used: parsing here serves only to log a body that cannot be read.
      parse(cmd, reply, data, len);
      return;
    }
    case 50: {
      msg::offline_msg_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      // The lists are emptied only after the reply is accepted, so a failed one leaves the old
      // messages in place. Emptying before the refill keeps a repeated reply from doubling the
      // rows.
      IPublicData::m_legion_msg_list.clear();
      IPublicData::m_world_msg_common_list.clear();
      IPublicData::m_world_msg_bugle_list.clear();
      IPublicData::m_world_msg_notice_list.clear();
      for (const auto& m : reply.msg_list()) IPublicData::addMsg(m);
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->showOffLineMsg(reply);
      return;
    }
    case 52: {
      // This receiver hears 52 before the home base (it is registered
      // first): a join result is filed here, and offered to the chat, while
      // the player's legion id is still the old one, so the chat adds no row
      // of it; the home base then sets the id and opens the legion list,
      // which it builds from the store that now holds the result. The row
      // stands once.
      msg::push_msg_send push;
      // A message of type 9 is neither stored nor handed to the chat here.
      if (!parse(cmd, push, data, len) || push.msg().type() == 9) return;
      IPublicData::updateMsg(push.msg());
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->insertMsg(push.msg());
      return;
    }
    case 53: {
      msg::offline_mail_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      IPublicData::m_mail_list.clear();
      IPublicData::m_legion_notice_list.clear();
      for (const auto& mail : reply.mail_list()) IPublicData::addMail(mail);
      if (CChatLayer* chat = CChatLayer::getChatLayer()) {
        // Runs before the chat shows the mail, and only when the chat is open. The mail itself is
        // already in the store by then.
        CReadEmailConfig::getInstance()->initData();
        chat->showOffLineMail();
      }
      return;
    }
    case 54: {
      msg::push_mail_send push;
      if (!parse(cmd, push, data, len)) return;
      IPublicData::addMail(push.mail());
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->insertMail(push.mail());
      IPublicData::saveTimeByType(TIME_OFFLINE);
      return;
    }
    case 55: {
      msg::offline_battle_report_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      IPublicData::m_defend_report_list.clear();
      IPublicData::m_attacek_report_list.clear();
      // Goes from the last report to the first: with three reports the indexes are 2, 1, 0. An
      // empty list starts at -1 and skips the loop.
      for (int i = reply.report_list_size() - 1; i >= 0; --i) {
        const auto& report = reply.report_list(i);
        IPublicData::addReport(report);
        // A report counts only when it is strictly newer than the stored offline time: with 1000
        // stored, 1001 sets the flag and 1000 does not. The flag is only ever set here, so a later
        // report cannot clear it.
        if (report.type() == 0 && report.time() > IPublicData::m_nOfflineTime)
          IPublicData::b_BeAttacked = true;
      }
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->showOffLineBattleReport();
      return;
    }
    case 56: {
      msg::push_battle_report_send push;
      if (!parse(cmd, push, data, len)) return;
      IPublicData::addReport(push.report());
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->insertBattleRecord(push.report());
      // Done whether or not the chat is open, as for a pushed mail (54).
      IPublicData::saveTimeByType(TIME_OFFLINE);
      return;
    }
    case 57: {
      msg::recv_mail_item_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      if (CChatLayer* chat = CChatLayer::getChatLayer()) chat->getMailItemReply(reply.id());
      return;
    }
    case 60: {
      msg::get_task_info_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      CCommonHandleMsg::getInstance()->recvGetTaskInfo(reply.type(), reply);
      return;
    }
    case 61: {
      msg::push_task_change_send push;
      if (parse(cmd, push, data, len)) CCommonHandleMsg::getInstance()->recvPushTaskChange(push);
      return;
    }
    case 64: {
      msg::get_achievement_info_reply reply;
      // Tests the error number directly instead of calling baserequests::failed, so a refusal ends
      // here without that function's handling and the stored achievements stay.
      if (!parse(cmd, reply, data, len) || reply.reply().err_no() != 0) return;
      IPublicData::m_task_achievement = reply;
      return;
    }
    case 65: {
      msg::push_achievement_change_send push;
      if (parse(cmd, push, data, len))
        CCommonHandleMsg::getInstance()->recvPushAchievementChange(push);
      return;
    }
    case 80: {
      msg::get_arena_info_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      IPublicData::m_nJJCRank_cur = reply.pos();
      IPublicData::m_nNum_cur = reply.num_cur();
      IPublicData::m_nNum_max = reply.num_max();
      IPublicData::m_nChallenge_cd = reply.cd();
      IPublicData::m_rank_reward = reply.reward();
      IPublicData::m_nBuy_num = reply.buy_num();
      IPublicData::m_nBuy_cost = reply.buy_cost();
      IPublicData::m_jjcWin_num = reply.winnum();
      // Called after all the arena fields are written, since the screen draws from them. The
      // request that follows goes out even when the arena screen is closed.
      if (JJCMainViewLayer* arena = JJCMainViewLayer::getJJCMainViewLayer()) arena->initJJCData();
      CCommonHandleMsg::getInstance()->sendPickArenaRandom();
      return;
    }
    case 81: {
      msg::pick_arena_random_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      IPublicData::m_arena_random_info = reply;
      if (JJCMainViewLayer* arena = JJCMainViewLayer::getJJCMainViewLayer())
        arena->updateMatchData();
      return;
    }
    case 82: {
      msg::start_arena_attack_reply reply;
      if (!parse(cmd, reply, data, len)) return;
      // A refused start does more than report the error: it first sends the arena pick request
      // again, so this branch tests the number itself and calls baserequests::failed afterwards.
      if (reply.reply().err_no() != 0) {
        CCommonHandleMsg::getInstance()->sendPickArenaRandom();
        baserequests::failed(reply.reply());
        return;
      }
      // One challenge, one deployment: a repeated start while the first one
      // opens, or once its deployment or battle stands, would build a second
      // deployment and battle and end the fight twice.
      if (m_bArenaOpening || ShareFunction::getLayerByTag(LAYER_TAG_ARENA_BATTLE) != nullptr ||
          arenaDeploymentShown()) {
        engine::log("IMsgHandler: an arena fight is open or opening, start reply 82 dropped");
        return;
      }
      // Stored only past the duplicate test, so a dropped reply cannot overwrite the data of the
      // fight already under way.
      IPublicData::m_arena_battle_info = reply;
      // Set before the transition is created, so that the callback's reset comes after it whenever
      // the callback runs. The flag covers the wait for the transition; once it is cleared, the
      // two screen lookups above take over.
      m_bArenaOpening = true;
      CTransitionLayer::createWithCallback([this] {
        m_bArenaOpening = false;
        startArena();
      });
      return;
    }
    case 83: {
      msg::end_arena_attack_reply reply;  // the arena battle screen acts on it
      parse(cmd, reply, data, len);
      return;
    }
    case 84: {
      msg::reset_arena_cd_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      // The cooldown is cleared on success even when the reply carries no resource. The resource
      // is written only when present, because an absent one would read as default values.
      IPublicData::m_nChallenge_cd = 0;
      if (reply.has_resource()) {
        IPublicData::setResource(reply.resource(), true);
        refreshUserInfo();
      }
      return;
    }
    case 85: {
      msg::get_arena_report_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      IPublicData::m_arena_report_list.clear();
      // Filed from last to first, like the battle reports (55). The red tips and the open record
      // screen are updated only after the list is complete.
      for (int i = reply.reports_size() - 1; i >= 0; --i)
        IPublicData::addArenaReport(reply.reports(i));
      IPublicData::updateRedTipsByType(TIME_ARENA_REPORT);
      if (auto* records = JJCBattleRecordLayer::getJJCBattleRecordLayer()) records->refershUI();
      return;
    }
    case 86: {
      msg::get_arena_rank_reply reply;
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply())) return;
      // Stored before the rank layer is created, so the data is there while the layer is built.
      IPublicData::m_arena_rank_info = reply;
      JJCRankLayer::create();
      return;
    }
    case 87: {
      msg::push_arena_report_send push;
      if (!parse(cmd, push, data, len)) return;
      IPublicData::addArenaReport(push.report());
      IPublicData::updateRedTipsByType(TIME_ARENA_REPORT);
      return;
    }
    case 88: {
      msg::buy_arena_num_reply reply;
      // A successful reply without a resource also stops here: neither the model changes nor is
      // request 80 sent.
      if (!parse(cmd, reply, data, len) || baserequests::failed(reply.reply()) ||
          !reply.has_resource()) {
        return;
      }
      IPublicData::setResource(reply.resource(), true);
      refreshUserInfo();
      // The reply carries no counts: the server is asked for the arena state
      // (its reply redraws the arena screen) instead of assuming them.
      auto request = msg::get_arena_info_send();
      request.set_uid(IPublicData::m_nUID);
      request.set_session(IPublicData::m_sSession);
      ComService::ShareComService()->SendRequest(80, request);
      return;
    }
    case 202: {
      // The diamonds themselves come with the VIP push (201); a refused
      // purchase is told to the player.
      msg::buy_diamond_reply reply;
      if (parse(cmd, reply, data, len)) baserequests::failed(reply.reply());
      return;
    }
    case 159: {
      msg::push_user_legion_info_send push;
      if (!parse(cmd, push, data, len)) return;
      // A push about another player is ignored. For the player's own, only the rank inside the
      // legion information changes.
      if (push.uid() == IPublicData::m_nUID)
        IPublicData::m_legion_info.set_rank(push.legion_rank());
      return;
    }
    // Commands inside the range without a case, such as 201, pass silently, because other
    // receivers are offered the same message.
    default:
      return;
  }
}

// The tip is shown only when the server sent a text, but the delayed end is scheduled either way.
// The tip's callback can end the application before the delay is over.
void IMsgHandler::onKick(const msg::logout_push_send& push) {
  if (!push.desc().empty()) {
    if (CTipsLayer* tips = CTipsLayer::create()) {
      tips->setTitle(CMsgTxt::getMsgTxt(52));
      tips->setDesc(push.desc());
      tips->setLocalZOrder(LAYER_TAG_NET_LOADING_Z);
      tips->setCallFunc(endApplication);
    }
  }
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  engine::Scheduler* scheduler = engine::Director::getInstance()->getScheduler();
  // The main scene has its own quit method, and another running scene gets a lambda with the same
  // delay. Both are one-shot timers of 5 seconds. Without a running scene no timer is set.
  if (auto* realm = dynamic_cast<CArmorRealmScene*>(scene)) {
    scheduler->schedule(engine_schedule_selector(CArmorRealmScene::delayQuit), realm,
                        kKickQuitDelay, 0, 0.0f, false);
  } else if (scene != nullptr) {
    scheduler->schedule([](float) { endApplication(); }, scene, kKickQuitDelay, 0, 0.0f, false,
                        "kickQuit");
  }
}

void IMsgHandler::onSettlement(int cmd, const void* data, int len) {
  // Every settlement reply has the same leading fields; 293 adds the score.
  msg::allpvp_end_attack_reply reply;
  if (!parse(cmd, reply, data, len)) return;
  // Every settlement opens in the step that sends its end, so its reply finds
  // it open. One that finds none belongs to a battle that went back without
  // one (ended in the background): it is dropped whole, rank and level too,
  // and nothing of it waits for a later settlement of another battle.
  WinSettlementLayer* screen = WinSettlementLayer::getWinSettlementLayer();
  if (screen == nullptr) {
    engine::log("IMsgHandler: settlement reply %d with no settlement open, dropped", cmd);
    return;
  }
  // Copies the score to where the other settlements carry their rank points, so the screen reads
  // one place for all of them. The mutable calls create the reward and its resource when the reply
  // has none.
  if (cmd == 293) reply.mutable_reward()->mutable_resource()->set_rank_point(reply.score());
  if (reply.reply().err_no() != 0) {
    // The screen would otherwise wait for a reward that never comes.
    baserequests::failed(reply.reply());
    screen->offerReturn();
    return;
  }
  if (cmd == 42) {
    // A battle that raises both rank and level records both.
    const msg::resource_info& res = reply.reward().resource();
    int preLv = 0;
    int preRank = 0;
    // Presence is tested first because an absent rank reads as its default and would pass for a
    // change. A drop in rank counts as well as a rise, whereas the level below is taken only when
    // it is higher.
    if (res.has_rank() && res.rank() != IPublicData::m_nRank) {
      preRank = IPublicData::m_nRank;
      IPublicData::m_nRank = res.rank();
    }
    if (res.lv() > IPublicData::m_nLv) {
      preLv = IPublicData::m_nLv;
      IPublicData::m_nLv = res.lv();
    }
    // Each local holds the value from before the battle, and 0 means no change. With rank 3 and
    // level 7 stored and a reply of rank 4 and level 8, the model now holds 4 and 8 and the screen
    // is given 3 and 7. With only the level raised, setPreRank is not called. Both come before
    // setReward.
    if (preRank) screen->setPreRank(preRank);
    if (preLv) screen->setPreLv(preLv);
  }
  screen->setReward(reply.reward());
}

// Looks the deployment up by name in the running scene, where startArena adds it. With no running
// scene the answer is false.
bool IMsgHandler::arenaDeploymentShown() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  return scene != nullptr && scene->getChildByName(CArenaPreLayer::kName) != nullptr;
}

// The old screens are told to go before the scene is tested, so they close even when no deployment
// can be added. The deployment must be added to the running scene itself, since
// arenaDeploymentShown searches there to refuse a second start.
void IMsgHandler::startArena() {
  removeSelf(JJCMainViewLayer::getJJCMainViewLayer());
  removeSelf(BattleSelectLayer::getBattleSelectLayer());
  removeSelf(CBaseLayer::getBaseLayer());
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (CArenaPreLayer* pre = CArenaPreLayer::create()) scene->addChild(pre);
}
