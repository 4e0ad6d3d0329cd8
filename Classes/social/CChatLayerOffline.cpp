// What the global receiver and the home base hand the chat panel: the
// offline fills after login, the pushes routed by kind, the rows that go
// once the player's answer was accepted, and the emptying at login.
#include <deque>
#include <unordered_map>
#include <vector>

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

// One list's part in an offline fill. The fill offers each mail in turn at
// the top of a list that drops its bottom row at its cap, and skips a mail
// the list shows at that moment; so past the cap all but the last mails it
// takes would be made only to be dropped again by the same fill (a fill of
// 2,000 mails made 2,000 rows to keep 500). The plan replays the offers on
// the rows' ids alone, from what the list shows when the fill begins, and
// tells each offer in turn whether the list shows its id already, keeps
// its row to the end of the fill, or would drop it. It holds while every
// mail taken becomes a row; the fill checks that.
class FillPlan {
 public:
  enum class Step { kShown, kKept, kDropped };

  FillPlan(const engine::ui::ListView* list, size_t cap) : cap_(cap) {
    if (list == nullptr) return;
    for (const engine::ui::Widget* row : list->getItems()) {
      shown_.push_back(Row{row->getTag(), kBefore});
      ++count_[row->getTag()];
    }
  }

  // The first pass: the offers in the fill's order.
  void offer(int id) {
    const size_t n = steps_.size();
    auto named = count_.find(id);
    if (named != count_.end() && named->second > 0) {
      steps_.push_back(Step::kShown);
      return;
    }
    while (!shown_.empty() && shown_.size() >= cap_) {
      const Row gone = shown_.back();
      shown_.pop_back();
      --count_[gone.id];
      if (gone.offer != kBefore) steps_[gone.offer] = Step::kDropped;
    }
    shown_.push_front(Row{id, n});
    ++count_[id];
    steps_.push_back(Step::kKept);
  }
  // The second pass: the step of each offer, in the same order.
  Step next() { return steps_[next_++]; }

 private:
  static constexpr size_t kBefore = static_cast<size_t>(-1);
  struct Row {
    int id;
    size_t offer;  // kBefore for a row shown before the fill
  };
  size_t cap_;
  std::deque<Row> shown_;
  std::unordered_map<int, int> count_;
  std::vector<Step> steps_;
  size_t next_ = 0;
};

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
  engine::ui::ListView* noticeList = getViewListByTag(CHAT_LEGION_NOTICE);
  FillPlan mailPlan(getViewListByTag(CHAT_MAIL_LIST), IPublicData::kUnboundedListCap);
  FillPlan noticePlan(noticeList, kListMax);
  // The plan is followed only where every mail taken becomes a row: all
  // placements there, a legion for notices, and (notices drop one row per
  // insert) no more notice rows than the cap. Elsewhere the list is asked.
  bool mailPlanned = mailRowsPlaceable();
  bool noticePlanned = IPublicData::m_nLegion >= 1 && noticeRowsPlaceable() &&
                       (noticeList == nullptr || noticeList->getItems().size() <= kListMax);
  for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
    if (it->type() == MAIL_TYPE_MAIL) mailPlan.offer(it->id());
    if (it->type() == MAIL_TYPE_LEGION_NOTICE) noticePlan.offer(it->id());
  }
  for (auto it = mails.rbegin(); it != mails.rend(); ++it) {
    if (it->type() == MAIL_TYPE_MAIL) {
      const FillPlan::Step step = mailPlan.next();
      if (!mailPlanned) {
        if (!listed(*this, CHAT_MAIL_LIST, it->id())) insertEmail(*it, 0);
      } else if (step == FillPlan::Step::kKept) {
        insertEmail(*it, 0);
      } else if (step == FillPlan::Step::kDropped) {
        mailListFor(*it);  // the list and the new-mail mark, without the row
      }
      // A list that could not be made takes nothing: from here the list is asked.
      if (getViewListByTag(CHAT_MAIL_LIST) == nullptr) mailPlanned = false;
    }
    if (it->type() == MAIL_TYPE_LEGION_NOTICE) {
      const FillPlan::Step step = noticePlan.next();
      if (!noticePlanned) {
        if (!listed(*this, CHAT_LEGION_NOTICE, it->id())) insertLegionNotices(*it, 0);
      } else if (step == FillPlan::Step::kKept) {
        insertLegionNotices(*it, 0);
      } else if (step == FillPlan::Step::kDropped) {
        noticeListFor(*it);
      }
      if (getViewListByTag(CHAT_LEGION_NOTICE) == nullptr) noticePlanned = false;
    }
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
