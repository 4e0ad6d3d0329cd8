// The home base's share of the legion, troop support and chat replies: the
// player's own legion membership kept in the player model, the last legion
// replies stored for the legion screens, which are no receivers themselves
// and are redrawn, closed or opened from here, and the notice bar fed with
// the bugle and notice pushes.
//
// Whenever membership or ranks may have changed, the player's own legion
// information is asked for again (79, target the player); its reply
// redraws the legion page, or opens it when it is closed.
#include <string>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "buildings/LegionInfoLayer.h"
#include "data/IPublicData.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/scene/Scene.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionSearchLayer.h"
#include "legion/MyLegionLayer.h"
#include "messages/msg.pb.h"
#include "session/CCommonHandleMsg.h"
#include "social/CChatLayer.h"
#include "social/CSystemNoticeLayer.h"
#include "social/ChatMsgType.h"
#include "widgets/CPromptMsg.h"
#include "widgets/ShareFunction.h"

using baserequests::parsed;
using baserequests::Send;
using baserequests::WithIdentity;

namespace {

// The player's own legion information, whose reply shows the legion page.
void askOwnLegion() { CCommonHandleMsg::getInstance()->sendGetLegionInfo(IPublicData::m_nUID); }

// The open legion screen of that kind leaves the scene (a removal action:
// it goes after the dispatch pass).
void closeLegionScreen(LegionBaseLayer::LEGION_TYPE type) {
  if (LegionBaseLayer* screen = LegionBaseLayer::getLegionLayerByType(type))
    screen->runAction(engine::RemoveSelf::create());
}

void refreshLegionScreen(LegionBaseLayer::LEGION_TYPE type) {
  if (LegionBaseLayer* screen = LegionBaseLayer::getLegionLayerByType(type)) screen->refreshUI();
}

// The player is no member of a legion any more.
void leaveLegion() {
  IPublicData::m_nLegion = 0;
  IPublicData::m_legion_info.Clear();
  IPublicData::m_nlegionSupportTime = 0;
}

// A legion management reply: a fixed prompt on failure instead of the
// shared error handler; true on success.
template <class Reply>
bool managed(int cmd, const void* data, int len, int failurePrompt) {
  Reply reply;
  if (!parsed(cmd, reply, data, len)) return false;
  if (reply.reply().err_no() == 0) return true;
  CPromptMsg::createMsg(failurePrompt);
  return false;
}

}  // namespace

// --- troop support ---

void CBaseLayer::onResetSupportCdReply(const void* data, int len) {
  msg::reset_support_cd_reply reply;
  if (!parsed(38, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_nlegionSupportTime = 0;
  IPublicData::setResource(reply.resource(), true);
  initUserInfo();
}

void CBaseLayer::onSupportSentBackReply(const void* data, int len) {
  msg::del_support_army_reply reply;
  if (!parsed(39, reply, data, len)) return;
  // The fortress panel lowered its counts before the answer: on a refusal
  // the legion and the fortress's support troops are fetched again.
  if (reply.reply().err_no() != 0) {
    askOwnLegion();
    auto fortress = WithIdentity<msg::get_fortress_info_send>();
    fortress.set_legion_id(IPublicData::m_nLegion);
    Send(70, fortress);
  }
}

void CBaseLayer::onSupportSendReply(const void* data, int len) {
  msg::send_support_send_reply reply;
  if (!parsed(73, reply, data, len)) return;
  // The troops the player thought he sent are counted again by the server.
  if (reply.reply().err_no() != 0) Send(17, WithIdentity<msg::army_produce_info_send>());
}

void CBaseLayer::onFortressInfoReply(const void* data, int len) {
  msg::get_fortress_info_reply reply;
  if (!parsed(70, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_fortress_info = reply;
  if (LegionInfoLayer* panel = LegionInfoLayer::getLegionInfoLayer()) panel->refreshUI();
}

// --- chat ---

void CBaseLayer::onSendMsgReply(const void* data, int len) {
  msg::send_msg_reply reply;
  if (!parsed(51, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  if (reply.type() == CHAT_MSG_JOIN_APPLY) {
    if (auto* page = dynamic_cast<MyLegionLayer*>(
            LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION)))
      page->hadApply();
    if (auto* search = dynamic_cast<LegionSearchLayer*>(
            LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSEARCH)))
      search->hadApply();
  }
  if (reply.has_id()) {
    const msg::msg_info answered = IPublicData::getMsgById(false, reply.id());
    CChatLayer* chat = CChatLayer::findChatLayer();
    if (chat != nullptr && answered.type() == CHAT_MSG_JOIN_APPLY) {
      chat->removeLegionChatItem(reply.id());
    } else if (chat != nullptr && answered.type() == CHAT_MSG_INVITE && reply.result() == 0) {
      chat->removeLegionInviteItem(reply.id());
    }
  }
  if (reply.has_resource()) {
    IPublicData::setResource(reply.resource(), true);
    initUserInfo();
  }
}

void CBaseLayer::onChatPush(const void* data, int len) {
  msg::push_msg_send push;
  if (!parsed(52, push, data, len)) return;
  const msg::msg_info& message = push.msg();
  switch (message.type()) {
    case CHAT_MSG_BUGLE:
    case CHAT_MSG_NOTICE:
      showOnNoticeBar(message);
      break;
    case CHAT_MSG_JOIN_RESULT:
      if (message.result() != 1) break;
      // The global receiver has filed this result already (it hears 52
      // first): the legion list opened below is built with its row.
      IPublicData::m_nLegion = message.legion_id();
      if (CChatLayer* chat = CChatLayer::findChatLayer()) chat->agreeLegionInvite();
      if (LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSEARCH) != nullptr) {
        closeLegionScreen(LegionBaseLayer::TYPE_LEGIONSEARCH);
        askOwnLegion();
      } else if (LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION) != nullptr) {
        askOwnLegion();
      } else {
        // Nothing shows the legion now: the push itself says enough of it.
        IPublicData::m_legion_info.set_id(IPublicData::m_nLegion);
        IPublicData::m_legion_info.set_rank(0);
        IPublicData::m_legion_info.set_name(message.legion_name());
      }
      break;
    case CHAT_MSG_LEGION_CHANGE:
      IPublicData::m_nLegion = message.legion_id();
      if (LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION) == nullptr) break;
      if (IPublicData::m_nLegion != 0) {
        askOwnLegion();
      } else {
        IPublicData::m_legion_info.Clear();
        closeLegionScreen(LegionBaseLayer::TYPE_MYLEGION);
      }
      break;
    default:
      break;  // chat lines: the global receiver files them
  }
}

void CBaseLayer::showOnNoticeBar(const msg::msg_info& message) {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return;
  if (auto* bar =
          dynamic_cast<CSystemNoticeLayer*>(scene->getChildByTag(CSystemNoticeLayer::kTag))) {
    bar->addMsg(message);
    if (!bar->isShowing()) bar->showNotices();
    return;
  }
  CSystemNoticeLayer* bar = CSystemNoticeLayer::create();
  if (bar == nullptr) return;
  scene->addChild(bar);
  bar->addMsg(message);
  bar->showNotices();
}

// --- legion management ---

void CBaseLayer::onManageLegionReply(const void* data, int len) {
  if (!managed<msg::manage_legion_reply>(69, data, len, 483)) return;
  closeLegionScreen(LegionBaseLayer::TYPE_LEGIONMANAGER);
  askOwnLegion();
}

void CBaseLayer::onSearchLegionReply(const void* data, int len) {
  msg::search_legion_reply reply;
  if (!parsed(71, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) {
    // The search may ask for a page again.
    if (auto* search = dynamic_cast<LegionSearchLayer*>(
            LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_LEGIONSEARCH)))
      search->searchFailed();
    return;
  }
  IPublicData::m_search_legion_info = reply;
  refreshLegionScreen(LegionBaseLayer::TYPE_LEGIONSEARCH);
}

void CBaseLayer::onCreateLegionReply(const void* data, int len) {
  msg::create_legion_reply reply;
  if (!parsed(72, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  alterResStorage(reply.builds());
  IPublicData::setResource(reply.resource(), true);
  IPublicData::m_legion_info = reply.legion();
  IPublicData::m_nLegion = reply.legion().id();
  initUserInfo();
  closeLegionScreen(LegionBaseLayer::TYPE_LEGIONSEARCH);
  closeLegionScreen(LegionBaseLayer::TYPE_LEGIONBUILD);
  askOwnLegion();
}

void CBaseLayer::onLegionRankReply(const void* data, int len) {
  if (managed<msg::change_legion_rank_reply>(74, data, len, 492)) askOwnLegion();
}

void CBaseLayer::onLegionNoticeReply(const void* data, int len) {
  if (managed<msg::send_legion_notice_reply>(75, data, len, 468)) CPromptMsg::createMsg(467);
}

void CBaseLayer::onLegionLogReply(const void* data, int len) {
  msg::get_legion_log_reply reply;
  if (!parsed(76, reply, data, len)) return;
  if (reply.reply().err_no() != 0) {
    CPromptMsg::createMsg(473);
    return;
  }
  IPublicData::m_legion_log_info = reply;
  refreshLegionScreen(LegionBaseLayer::TYPE_LEGIONDAILYRECORD);
}

void CBaseLayer::onQuitLegionReply(const void* data, int len) {
  if (!managed<msg::quit_legion_reply>(77, data, len, 470)) return;
  leaveLegion();
  closeLegionScreen(LegionBaseLayer::TYPE_MYLEGION);
  CPromptMsg::createMsg(469);
}

void CBaseLayer::onDismissLegionReply(const void* data, int len) {
  if (!managed<msg::dismiss_legion_reply>(78, data, len, 472)) return;
  leaveLegion();
  CPromptMsg::createMsg(471);
  closeLegionScreen(LegionBaseLayer::TYPE_MYLEGION);
}

void CBaseLayer::onLegionInfoReply(const void* data, int len) {
  msg::get_legion_info_reply reply;
  if (!parsed(79, reply, data, len)) return;
  if (baserequests::failed(reply.reply())) return;
  IPublicData::m_legion_member_info = reply;
  if (reply.legion_id() == IPublicData::m_nLegion) {
    IPublicData::m_legion_info.set_name(reply.name());
    IPublicData::m_legion_info.set_id(IPublicData::m_nLegion);
    for (const auto& member : reply.members()) {
      if (member.uid() == IPublicData::m_nUID) {
        IPublicData::m_legion_info.set_rank(member.legion_rank());
        break;
      }
    }
  }
  LegionBaseLayer* page = LegionBaseLayer::getLegionLayerByType(LegionBaseLayer::TYPE_MYLEGION);
  if (page == nullptr) page = MyLegionLayer::createWithType(LegionBaseLayer::TYPE_MYLEGION);
  if (page != nullptr) page->refreshUI();
}
