// The mail list and the legion notice list of the chat panel: their rows,
// read looks and new-mail marks, and the text of what a mail holds.
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "social/CChatLayer.h"
#include "social/CReadEmailConfig.h"
#include "social/ChatRowParts.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

using chatrows::label;
using chatrows::place;

namespace {

// A missing config object counts as unread, so the row then gets the unread look.
bool isRead(int mailId) {
  CReadEmailConfig* flags = CReadEmailConfig::getInstance();
  return flags != nullptr && flags->findMailData(mailId);
}

// Builds the bare row for both lists; the callers add the labels. The tag must stay the mail's id:
// chatrows::itemByTag finds rows by it when a mail is removed and when the offline fill asks
// whether a mail is already listed. The read look is chosen once, here, from the flag at creation.
engine::ui::Layout* mailRow(const msg::mail_info& mail, const UIConfig::Placement& layout, float width) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(width, layout.size.height));
  row->setBackGroundImage(isRead(mail.id()) ? "lt_yj_yd_bg.png" : "lt_yj_wd_bg.png",
                          engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImageCapInsets(layout.rect);
  row->setTag(mail.id());
  setUserInt(row, 0);
  row->setTouchEnabled(true);
  return row;
}

// With `sized` the text is held in a box of the placement's size, starting at its top left;
// without it the placement's size is ignored. The offset is used as it stands, so items that count
// from the right edge can't be placed here.
engine::Label* placed(const std::string& text, float size, const UIConfig::Placement& p, const char* name,
                      bool sized) {
  engine::Label* l = label(text, size);
  l->setAnchorPoint(p.anchor);
  l->setPosition(p.offset);
  if (sized) {
    l->setDimensions(p.size.width, p.size.height);
    l->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  }
  if (name != nullptr) l->setName(name);
  return l;
}

// The placements of a mail row, or of a notice row (no reward, contents
// of their own), by `seek`: the insert names the first one missing, the
// offline fill's plan asks quietly.
using Seek = bool (*)(const char*, UIConfig::Placement&);

bool quietly(const char* key, UIConfig::Placement& out) {
  return UIConfig::placement(chatrows::kScreen, key, out);
}

struct RowPlacements {
  UIConfig::Placement layout, title, contents, reward, node, time;
};

// The && chain stops at the first key that `seek` can't find, so later placements stay unfilled
// and `p` may be used only when this returns true. Without `gifts` the reward placement isn't
// sought, and `p.reward` must not be read.
bool mailPlacements(RowPlacements& p, bool gifts, Seek seek) {
  return seek("chat_mail_item_layout", p.layout) && seek("chat_mail_title_lab", p.title) &&
         seek("chat_mail_contents_lab", p.contents) && (!gifts || seek("chat_mail_get_reward_btn", p.reward)) &&
         seek("chat_mail_reward_node", p.node) && seek("chat_mail_time_lab", p.time);
}

// Fills neither `reward` nor `node`, even on success.
bool noticePlacements(RowPlacements& p, Seek seek) {
  return seek("chat_mail_item_layout", p.layout) && seek("chat_mail_title_lab", p.title) &&
         seek("chat_noticts_contents_lab", p.contents) && seek("chat_mail_time_lab", p.time);
}

// A right-aligned item: its x counts from the row's right edge.
engine::Vec2 fromRight(const UIConfig::Placement& p, float width) {
  // With a row 600 wide and an offset of 40, the item stands at x 560.
  return engine::Vec2(width - p.offset.x, p.offset.y);
}

// Amounts of zero or less add nothing, and neither does an entry whose text can't be formatted, so
// a bad entry leaves the rest of the list intact.
void appendEntry(std::string& out, int nameId, int amount) {
  if (amount <= 0) return;
  std::string entry;
  if (ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(883), {amount}, CMsgTxt::getMsgTxt(nameId), entry))
    out += entry;
}

}  // namespace

// Lists the fixed resources first, then spirits, cards, skills and books. A mail that holds
// nothing gives an empty string.
std::string CChatLayer::resourceText(const msg::resource_info& item,
                                     const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
                                     const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
                                     const google::protobuf::RepeatedPtrField<msg::general_book>& books) {
  std::string out;
  // The order is tied to the name texts: diamond takes 920, gold 921, and so on to mind_point at
  // 932. A new amount in the middle would shift the names after it, and one at the end would reach
  // 933, where the spirits begin.
  const int amounts[] = {item.diamond(),      item.gold(),         item.steel(),        item.exp(),
                         item.army_point(),   item.skill_point(),  item.boss_point(),   item.boss_point_2(),
                         item.boss_point_3(), item.boss_point_4(), item.boss_point_5(), item.freeze_point(),
                         item.mind_point()};
  int nameId = 920;
  // The name id moves on for zero amounts too: with no gold, steel still gets 922.
  for (int amount : amounts) appendEntry(out, nameId++, amount);
  for (const msg::general_spirit& s : spirits)
    appendEntry(out, saturate::add(933, s.type()), s.num());
  // Cards come from within `item`, while the other three lists are passed in beside it.
  for (const msg::acc_card& c : item.cards())
    appendEntry(out, saturate::add(940, c.type()), c.num());
  for (const msg::general_skill& s : skills) appendEntry(out, saturate::add(1000, s.id()), s.num());
  // Books share the name texts of the cards.
  for (const msg::general_book& b : books) appendEntry(out, saturate::add(940, b.type()), b.num());
  return out;
}

void CChatLayer::showResourceIcon(engine::Label* label, const msg::resource_info& item,
                                  const google::protobuf::RepeatedPtrField<msg::general_spirit>& spirits,
                                  const google::protobuf::RepeatedPtrField<msg::general_skill>& skills,
                                  const google::protobuf::RepeatedPtrField<msg::general_book>& books) {
  if (label != nullptr) label->setString(resourceText(item, spirits, skills, books));
}

// Makes the list ready and sets the new-mail mark, but adds no row. The offline fill calls it
// alone for mails whose rows would be dropped, so those still count as new.
engine::ui::ListView* CChatLayer::mailListFor(const msg::mail_info& mail) {
  createLayer(CHAT_MAIL_LIST);
  engine::ui::ListView* list = getViewListByTag(CHAT_MAIL_LIST);
  if (list == nullptr) return nullptr;
  // The tip is refreshed only when changeRedRemind returns true; mails no later than the offline
  // time leave the mark alone.
  if (mail.time() > IPublicData::m_nOfflineTime && changeRedRemind(10, true)) changeRedRemindTip();
  return list;
}

// Asks for the reward button's placement as well, so a true answer holds for mails with and
// without gifts.
bool CChatLayer::mailRowsPlaceable() {
  RowPlacements p;
  return mailPlacements(p, true, &quietly);
}

void CChatLayer::insertEmail(const msg::mail_info& mail, int index) {
  engine::ui::ListView* list = mailListFor(mail);
  if (list == nullptr) return;
  // The button appears only while item_recv is 0 and the mail carries something.
  const bool gifts = mail.item_recv() == 0 &&
                     (mail.has_item() || mail.spirits_size() > 0 || mail.skills_size() > 0 || mail.books_size() > 0);
  RowPlacements p;
  // Checked before the row is made, so a missing placement leaves no half-built row; the new-mail
  // mark may already be set by then.
  if (!mailPlacements(p, gifts, &place)) return;
  const UIConfig::Placement &layout = p.layout, &title = p.title, &contents = p.contents, &reward = p.reward,
                            &node = p.node, &time = p.time;
  const float W = layout.size.width;
  engine::ui::Layout* row = mailRow(mail, layout, W);
  row->addChild(placed(mail.title(), 36, title, "title", false), 20);
  row->addChild(placed(mail.content(), 36, contents, "contents", true), 21);
  if (gifts) {
    // The callback holds a plain `this`, so the button must not be pressed after the panel is
    // gone.
    engine::ui::Button* take = chatrows::button(
        "tyan_hs_btn.png", CMsgTxt::getMsgTxt(310), "get_reward_btn", mail.id(),
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
    take->setAnchorPoint(reward.anchor);
    take->setPosition(fromRight(reward, W));
    row->addChild(take, 22);
  }
  // Filled whether or not there is a button, so a mail whose items were taken still shows what it
  // held.
  engine::Label* held = placed("", 32, node, "reslab", true);
  showResourceIcon(held, mail.item(), mail.spirits(), mail.skills(), mail.books());
  row->addChild(held, 21);
  engine::Label* when = label(formatTime(mail.time(), 2), 30);
  when->setAnchorPoint(time.anchor);
  when->setPosition(fromRight(time, W));
  when->setName("time");
  row->addChild(when, 24);
  // No more rows than the model keeps mails.
  chatrows::makeRoom(list, IPublicData::kUnboundedListCap);
  chatrows::insertAt(list, row, index, false);
}

// Without a legion it returns before the layer is made or the mark is set.
engine::ui::ListView* CChatLayer::noticeListFor(const msg::mail_info& mail) {
  if (IPublicData::m_nLegion < 1) return nullptr;
  createLayer(CHAT_LEGION_NOTICE);
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_NOTICE);
  if (list == nullptr) return nullptr;
  if (mail.time() > IPublicData::m_nOfflineTime && changeRedRemind(5, true)) changeRedRemindTip();
  return list;
}

// Covers the placements only; the legion and the row cap are checked by showOffLineMail.
bool CChatLayer::noticeRowsPlaceable() {
  RowPlacements p;
  return noticePlacements(p, &quietly);
}

void CChatLayer::insertLegionNotices(const msg::mail_info& mail, int index) {
  engine::ui::ListView* list = noticeListFor(mail);
  if (list == nullptr) return;
  RowPlacements p;
  if (!noticePlacements(p, &place)) return;
  const UIConfig::Placement &layout = p.layout, &title = p.title, &contents = p.contents, &time = p.time;
  // Notice rows take the list's width, not the placement's as mail rows do, so the time label
  // follows the list's right edge.
  const float W = list->getContentSize().width;
  engine::ui::Layout* row = mailRow(mail, layout, W);
  row->addChild(placed(mail.title(), 36, title, "title", false));
  row->addChild(placed(mail.content(), 36, contents, "contents", true));
  engine::Label* when = label(formatTime(mail.time(), 2), 30);
  when->setAnchorPoint(time.anchor);
  when->setPosition(fromRight(time, W));
  when->setName("time");
  row->addChild(when);
  // Drops one row at most: a list at kListMax stays there after the insert, but one that is three
  // over stays three over.
  if (list->getItems().size() >= kListMax) list->removeLastItem();
  chatrows::insertAt(list, row, index, false);
}
