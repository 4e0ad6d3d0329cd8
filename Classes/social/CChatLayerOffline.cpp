// What the global receiver and the home base hand the chat panel: the
// offline fills after login, the pushes routed by kind, the rows that go
// once the player's answer was accepted, and the emptying at login.
#include <deque>

#include "data/IPublicData.h"
#include "engine/ui/ListView.h"
#include "social/CChatLayer.h"
#include "social/ChatMsgType.h"
#include "social/ChatRowParts.h"
#include "social/MailType.h"

namespace {

// Whether list `tag` already shows the item: an offline reply may come
// again (each login asks anew, and list 3 outlives a login), and the
// fills list every kept item once.
bool listed(const CChatLayer& chat, CHAT_TYPE_TAG tag, int id) {
  return chatrows::itemByTag(chat.getViewListByTag(tag), id) != nullptr;
}

}  // namespace

void CChatLayer::showOffLineMsg(const msg::offline_msg_reply& reply) {
  // In the reply's order, each at the top: the last one ends on top.
  for (const msg::msg_info& m : reply.msg_list()) {
    if (m.type() == CHAT_MSG_PUBLIC) {
      if (!listed(*this, CHAT_PUBLIC_CHAT, m.id())) inserPublicMsg(m, true);
    } else if (m.type() == CHAT_MSG_BUGLE || m.type() == CHAT_MSG_NOTICE) {
      // A bugle or notice shown already waits no more in the model either.
      if (listed(*this, CHAT_SYSTEM_MSG, m.id()))
        IPublicData::delMsgInfoByType(m.type(), m.id());
      else
        inserPublicMsg(m, true);
    }
  }
  // A copy: filing a message may change the model's lists.
  const std::deque<msg::msg_info> legion = IPublicData::m_legion_msg_list;
  for (auto it = legion.rbegin(); it != legion.rend(); ++it) inserLegionMsg(*it, true);
}

void CChatLayer::insertMsg(const msg::msg_info& info) {
  switch (info.type()) {
    case CHAT_MSG_PUBLIC:
      inserPublicMsg(info, false);
      break;
    case CHAT_MSG_LEGION:
    case CHAT_MSG_SUPPORT_REQUEST:
    case CHAT_MSG_JOIN_APPLY:
    case CHAT_MSG_SUPPORT_UPDATE:
    case CHAT_MSG_JOIN_RESULT:
    case CHAT_MSG_INVITE:
      inserLegionMsg(info, false);
      break;
    default:
      break;  // bugles and notices scroll in the notice bar
  }
}

void CChatLayer::insertMail(const msg::mail_info& mail) {
  if (mail.type() == MAIL_TYPE_MAIL) insertEmail(mail, 0);
  if (mail.type() == MAIL_TYPE_LEGION_NOTICE) insertLegionNotices(mail, 0);
}

void CChatLayer::showOffLineMail() {
  const std::deque<msg::mail_info> mails = IPublicData::m_mail_list;
  for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
    if (it->type() == MAIL_TYPE_MAIL && !listed(*this, CHAT_MAIL_LIST, it->id())) insertEmail(*it, 0);
    if (it->type() == MAIL_TYPE_LEGION_NOTICE && !listed(*this, CHAT_LEGION_NOTICE, it->id()))
      insertLegionNotices(*it, 0);
  }
  IPublicData::saveTimeByType(TIME_OFFLINE);
}

void CChatLayer::showOffLineBattleReport() {
  for (const auto* records : {&IPublicData::m_defend_report_list, &IPublicData::m_attacek_report_list}) {
    const std::deque<msg::battle_report_info> copy = *records;
    for (auto it = copy.rbegin(); it != copy.rend(); ++it) {
      const CHAT_TYPE_TAG list = it->type() == 0 ? CHAT_DEFENSE_RECORD : CHAT_ATTACK_RECORD;
      if (!listed(*this, list, it->id())) insertBattleRecord(*it);
    }
  }
  IPublicData::saveTimeByType(TIME_OFFLINE);
}

void CChatLayer::agreeLegionInvite() { createLayer(CHAT_LEGION_CHAT); }

void CChatLayer::removeLegionChatItem(int msgId) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  if (engine::ui::Widget* item = chatrows::itemByTag(list, msgId)) list->removeItem(list->getIndex(item));
}

void CChatLayer::removeLegionInviteItem(int msgId) {
  engine::Node* node = listNode(CHAT_LEGION_CHAT);
  auto* list = node != nullptr ? dynamic_cast<engine::ui::ListView*>(node->getChildByName("invite_list_view")) : nullptr;
  if (engine::ui::Widget* item = chatrows::itemByTag(list, msgId)) list->removeItem(list->getIndex(item));
}

void CChatLayer::getMailItemReply(int mailId) {
  IPublicData::delMail(mailId);
  engine::ui::ListView* list = getViewListByTag(CHAT_MAIL_LIST);
  while (engine::ui::Widget* item = chatrows::itemByTag(list, mailId)) list->removeItem(list->getIndex(item));
}

void CChatLayer::clearListViewItems() {
  ++m_nListClears;
  // The system list keeps its rows: bugles and notices are not sent again.
  for (CHAT_TYPE_TAG tag : {CHAT_PUBLIC_CHAT, CHAT_LEGION_CHAT, CHAT_LEGION_NOTICE, CHAT_DEFENSE_RECORD,
                            CHAT_ATTACK_RECORD, CHAT_MAIL_LIST})
    if (engine::ui::ListView* list = getViewListByTag(tag)) list->removeAllItems();
}
