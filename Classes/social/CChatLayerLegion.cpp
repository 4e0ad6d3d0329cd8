// The legion list of the chat panel: where a legion message stands, its
// rows (chat line, support request with its progress, join application and
// answer), the support updates, and the invitation page of a player who has
// no legion yet.
#include <algorithm>
#include <cmath>

#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "social/CChatLayer.h"
#include "social/ChatMsgType.h"
#include "social/ChatRowParts.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using chatrows::label;
using chatrows::place;

namespace {

const engine::Color3B kCyan(0, 255, 255);

// The four placements every legion row reads.
struct RowKeys {
  // All four placements have to be found before a row is built. read() stops at the first key that
  // fails, so the placements after it stay unread, and the row builders return null without
  // creating a row.
  UIConfig::Placement name, time, contents, line;
  bool read() {
    return place("chat_name_lab", name) && place("chat_time_lab", time) && place("chat_contents_lab", contents) &&
           place("chat_cutting_line_sp", line);
  }
};

// The id goes into the tag and the message type into the user int. Later code depends on both:
// updateLegionSupportInfo and removeOldLegionSupport find a row by its tag, and getLegionNumByType
// counts rows by the user int.
engine::ui::Layout* makeRow(const msg::msg_info& info, float W, float H) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(W, H));
  row->setTag(info.id());
  setUserInt(row, info.type());
  row->setTouchEnabled(true);
  return row;
}

// Both offsets are measured inward from the top right corner, so the final row height must be
// known before the call. With W = 600 and an x offset of 20 the label's anchor stands at 580.
void addTime(engine::Node* row, const msg::msg_info& info, const RowKeys& k, float W, float H) {
  engine::Label* time = label(CChatLayer::formatTime(info.time(), 1), 30);
  time->setColor(kCyan);
  time->setAnchorPoint(k.time.anchor);
  time->setPosition(engine::Vec2(W - k.time.offset.x, H - k.time.offset.y));
  time->setName("time");
  row->addChild(time);
}

// Here x counts from the left edge and y from the top, unlike in addTime, where x counts from the
// right. The row's final height is needed first, because y grows upward from the bottom.
void addSender(engine::Node* row, const msg::msg_info& info, const RowKeys& k, float H) {
  std::string text;
  ShareFunction::formatIntsText("%s:", {}, info.name(), text);
  engine::Label* name = label(text, 30);
  name->setColor(kCyan);
  name->setAnchorPoint(k.name.anchor);
  name->setPosition(engine::Vec2(k.name.offset.x, H - k.name.offset.y));
  name->setName("name");
  row->addChild(name);
}

// The numbers are shown as they come, without the clamping of supportPercent. A request that
// received 25 of 20 reads "25/20" while its bar stops at 100.
std::string countText(int cur, int max) {
  std::string out;
  ShareFunction::formatInts("%d/%d", {cur, max}, out);
  return out;
}

// The right edge of a left-anchored node.
float rightOf(const engine::Node* n) {
  // The anchor's share of the scaled width already lies left of x, so only the rest is added. A
  // node at x 100, 80 wide, scaled by 0.5 and anchored at 0 ends at 140. Scale, anchor and
  // position must therefore be set before the call.
  return n->getPosition().x + n->getContentSize().width * n->getScaleX() * (1 - n->getAnchorPoint().x);
}

}  // namespace

// Maps progress to the 0 to 100 range of the loading bar. 7 of 20 gives 35, 25 of 20 is held at
// 100, and a negative count gives 0. A maximum of zero or less returns 0 before the division.
float CChatLayer::supportPercent(int cur, int max) {
  if (max <= 0) return 0.f;
  // Converting before the division keeps the fraction. Integer division would turn 7 of 20 into 0.
  const double percent = static_cast<double>(cur) / static_cast<double>(max) * 100.0;
  if (!std::isfinite(percent)) return 0.f;
  return static_cast<float>(std::min(100.0, std::max(0.0, percent)));
}

// ---- where a row goes ----------------------------------------------------------------------

int CChatLayer::getLegionNumByType(int type) const {
  // The list is missing while the page is a tip or holds invitations, and then the count is 0.
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  int n = 0;
  if (list != nullptr)
    for (engine::ui::Widget* item : list->getItems()) n += userInt(item) == type;
  return n;
}

// Applications stay in one block at the top, the newest first. The other row types go directly
// below that block: with two applications the index is 2, the third place. Message types that add
// no row to this list get -1, which inserLegionMsg does not use because its row stays null.
int CChatLayer::getLegionChatInsertIndex(int type) const {
  switch (type) {
    case CHAT_MSG_JOIN_APPLY:
      return 0;
    case CHAT_MSG_LEGION:
    case CHAT_MSG_SUPPORT_REQUEST:
    case CHAT_MSG_JOIN_RESULT:
      // Only rows whose stored type is an application count. An answer built by initLegionJion
      // carries the type of a join result, so it does not extend the block on top.
      return getLegionNumByType(CHAT_MSG_JOIN_APPLY);
    default:
      return -1;
  }
}

// The match is by id alone, whatever the row's type, so any new row replaces an older one with the
// same message id.
void CChatLayer::removeOldLegionSupport(int msgId) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  if (engine::ui::Widget* item = chatrows::itemByTag(list, msgId)) list->removeItem(list->getIndex(item));
}

void CChatLayer::inserLegionMsg(const msg::msg_info& info, bool fromOffline) {
  const int type = info.type();
  // Without a legion only an invitation gets through. It must pass this test because it is handled
  // at the end of the method, on the page that stands in for the legion list.
  if (type != CHAT_MSG_INVITE && IPublicData::m_nLegion <= 0) return;
  createLayer(CHAT_LEGION_CHAT);
  if (engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT)) {
    // Taken before anything is removed, because it counts the applications now in the list.
    const int index = getLegionChatInsertIndex(type);
    engine::ui::Layout* row = nullptr;
    bool mark = false;
    switch (type) {
      case CHAT_MSG_LEGION:
        row = initLegionChat(info);
        break;
      case CHAT_MSG_SUPPORT_REQUEST:
        row = initLegionSupport(info);
        // A request the player missed while away is old news by now.
        mark = !fromOffline;
        break;
      case CHAT_MSG_JOIN_APPLY:
        row = initLegionJion(info);
        mark = row != nullptr;
        break;
      case CHAT_MSG_SUPPORT_UPDATE:
        // An update changes rows already in the list and leaves row null, so the trimming and
        // insertion below are skipped.
        updateLegionSupportInfo(info);
        break;
      case CHAT_MSG_JOIN_RESULT:
        row = initLegionJion(info);
        break;
      default:
        break;
    }
    // The tip is refreshed only when changeRedRemind returns true.
    if (mark && changeRedRemind(4, true)) changeRedRemindTip();
    if (row != nullptr) {
      // The trim and the same-id removal come before the insertion, so the
      // position may now lie past the end: the row is then appended, which
      // keeps the applications on top.
      if (list->getItems().size() >= kListMax) list->removeLastItem();
      // Building the new row came first, so a row that could not be built leaves the older one
      // with this id in place.
      removeOldLegionSupport(info.id());
      chatrows::insertAt(list, row, index, true);
    }
  }
  if (type == CHAT_MSG_INVITE && IPublicData::m_nLegion == 0) {
    insertLegionInvite(info);
    if (changeRedRemind(4, true)) changeRedRemindTip();
  }
}

// ---- rows ------------------------------------------------------------------------------------

engine::ui::Layout* CChatLayer::initLegionChat(const msg::msg_info& info) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  RowKeys k;
  if (list == nullptr || !k.read()) return nullptr;
  const float W = list->getContentSize().width;
  const float cx = k.contents.offset.x;
  const float cy = k.contents.offset.y;
  // The label is created without dimensions so that its width is that of the unwrapped text. The
  // line count below depends on this measurement, so it has to happen before setDimensions.
  engine::Label* contents = label(info.content(), 30);
  const float natural = contents->getContentSize().width;
  const float room = W - cx;
  int lines = 1;
  if (room < 1) {
    engine::log("CChatLayer: a legion list %.0f wide leaves no room for a line, one line", W);
  } else {
    // Text 1000 wide in a room of 400 gives 2.5, rounded up to 3 lines. The limit of 1000 is
    // applied while the value is still a double, since converting one too large for an int is
    // undefined.
    const double wanted = std::ceil(static_cast<double>(natural) / room);
    lines = std::max(1, wanted > 1000 ? 1000 : static_cast<int>(wanted));
  }
  contents->setDimensions(room < 1 ? natural : room, cy * static_cast<float>(lines));
  contents->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  // Each text line takes cy, and another cy plus 60 is added for the rest of the row. With cy = 40
  // and three lines the height is 120 + 40 + 60 = 220.
  const float H = cy * static_cast<float>(lines) + cy + 60;
  engine::ui::Layout* row = makeRow(info, W, H);
  addSender(row, info, k, H);
  addTime(row, info, k, W, H);
  contents->setAnchorPoint(k.contents.anchor);
  contents->setPosition(engine::Vec2(k.name.offset.x, H - (cy + 40)));
  contents->setName("contents");
  row->addChild(contents);
  chatrows::addSeparator(row, W, k.line);
  return row;
}

// Lays out title, bar, count and button from left to right, each starting from the right edge of
// the one before. Reordering these steps would read positions that are not set yet. The child
// names must match those that updateLegionSupportInfo looks up.
engine::ui::Layout* CChatLayer::initLegionSupport(const msg::msg_info& info) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  RowKeys k;
  if (list == nullptr || !k.read()) return nullptr;
  const float W = list->getContentSize().width;
  const float cy = k.contents.offset.y;
  const float H = cy * 2 + 60;
  engine::ui::Layout* row = makeRow(info, W, H);
  addSender(row, info, k, H);
  addTime(row, info, k, W, H);

  engine::Label* title = label(CMsgTxt::getMsgTxt(783), 30);
  title->setAnchorPoint(engine::Vec2(0, 1));
  title->setPosition(engine::Vec2(k.name.offset.x, H - (cy + 40)));
  title->setName("title");
  row->addChild(title);

  engine::Sprite* barBg = frameSprite("lt_jt_zy_jdt_dt.png");
  barBg->setName("support_bar_bg");
  barBg->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The title is anchored at its top left corner, so half its height below its y is its middle.
  // The bar, anchored at half height, is centred on that line.
  barBg->setPosition(engine::Vec2(rightOf(title) + 10, title->getPosition().y - title->getContentSize().height / 2));
  row->addChild(barBg);
  auto* bar = engine::ui::LoadingBar::create("lt_jt_zy_jdt.png", engine::ui::Widget::TextureResType::PLIST,
                                             supportPercent(info.num_cur(), info.num_max()));
  bar->setName("support_bar");
  bar->setAnchorPoint(engine::Vec2(0, 0.5f));
  // The fill is a child of the background, so its coordinates count from the background's lower
  // left corner and not from the row's.
  bar->setPosition(engine::Vec2(0, barBg->getContentSize().height / 2));
  bar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
  barBg->addChild(bar);

  engine::Label* count = label(countText(info.num_cur(), info.num_max()), 30);
  count->setName("curr_progress");
  count->setAnchorPoint(engine::Vec2(0, 0.5f));
  count->setPosition(engine::Vec2(rightOf(barBg), barBg->getPosition().y));
  row->addChild(count);

  // One unit short is as good as done: nobody is asked for the last one.
  if (info.uid() != IPublicData::m_nUID && static_cast<long long>(info.num_cur()) + 1 < info.num_max()) {
    // At 18 of 20 the button appears, at 19 of 20 it does not, and the player's own request has
    // none. updateLegionSupportInfo removes it by this name.
    engine::ui::Button* help = chatrows::button(
        "tyan_ls_btn.png", CMsgTxt::getMsgTxt(156), "supprot_btn", info.id(),
        [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
    help->setAnchorPoint(engine::Vec2(0, 0.5f));
    help->setPosition(engine::Vec2(rightOf(count) + uiScaled(10), H / 2));
    row->addChild(help);
  }
  chatrows::addSeparator(row, W, k.line);
  return row;
}

void CChatLayer::updateLegionSupportInfo(const msg::msg_info& info) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  if (list == nullptr) return;
  // The same limit as in initLegionSupport: 19 of 20 counts as done. Widening to long long keeps
  // the added one from overflowing when the count is the largest int.
  const bool done = static_cast<long long>(info.num_cur()) + 1 >= info.num_max();
  for (engine::ui::Widget* row : list->getItems()) {
    if (row->getTag() != info.id()) continue;
    engine::Node* barBg = row->getChildByName("support_bar_bg");
    if (barBg == nullptr) {
      engine::log("CChatLayer: support update %d meets a row without a bar", info.id());
      // Another kind of row can carry the same id. It is logged and passed over, and the search
      // goes on.
      continue;
    }
    if (auto* bar = dynamic_cast<engine::ui::LoadingBar*>(barBg->getChildByName("support_bar")))
      bar->setPercent(supportPercent(info.num_cur(), info.num_max()));
    if (auto* count = dynamic_cast<engine::Label*>(row->getChildByName("curr_progress")))
      count->setString(countText(info.num_cur(), info.num_max()));
    if (done) {
      // Only the child leaves the row, so the list being walked does not change. A repeated update
      // finds no button and does nothing, and a later, lower count does not bring the button back.
      if (engine::Node* help = row->getChildByName("supprot_btn")) help->removeFromParent();
    }
  }
}

// Builds both the application and its answer. Result 1 or 0 selects a closing sentence without
// buttons, while an application, or an answer with any other result, gets text 784 and both
// buttons. There is no sender label, since the name is formatted into the sentence.
engine::ui::Layout* CChatLayer::initLegionJion(const msg::msg_info& info) {
  engine::ui::ListView* list = getViewListByTag(CHAT_LEGION_CHAT);
  RowKeys k;
  if (list == nullptr || !k.read()) return nullptr;
  int textId = 784;
  bool buttons = true;
  if (info.type() == CHAT_MSG_JOIN_RESULT && (info.result() == 1 || info.result() == 0)) {
    textId = info.result() == 1 ? 792 : 163;
    buttons = false;
  }
  const float W = list->getContentSize().width;
  const float cy = k.contents.offset.y;
  const float H = cy * 2 + 60;
  engine::ui::Layout* row = makeRow(info, W, H);
  addTime(row, info, k, W, H);
  std::string text;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(textId), {}, info.name(), text);
  engine::Label* contents = label(text, 30);
  contents->setAnchorPoint(k.contents.anchor);
  contents->setPosition(engine::Vec2(k.name.offset.x, H - (cy + 40)));
  contents->setName("contents");
  row->addChild(contents);
  if (buttons) {
    auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); };
    engine::ui::Button* agree =
        chatrows::button("tyan_hs_btn.png", CMsgTxt::getMsgTxt(160), "argee_btn", info.id(), handler);
    agree->setAnchorPoint(engine::Vec2(0, 0.5f));
    agree->setPosition(engine::Vec2(rightOf(contents) + 20, H / 2));
    row->addChild(agree);
    engine::ui::Button* refuse =
        chatrows::button("tyan_ls_btn.png", CMsgTxt::getMsgTxt(161), "refuse_btn", info.id(), handler);
    refuse->setAnchorPoint(engine::Vec2(0, 0.5f));
    // Measured from the agree button, which must already have its anchor and position.
    refuse->setPosition(engine::Vec2(rightOf(agree) + 10, H / 2));
    row->addChild(refuse);
  }
  chatrows::addSeparator(row, W, k.line);
  return row;
}

// ---- invitations ------------------------------------------------------------------------------

void CChatLayer::insertLegionInvite(const msg::msg_info& info) {
  engine::Node* page = listNode(CHAT_LEGION_CHAT);
  if (page == nullptr) {
    engine::log("CChatLayer: invitation %d without a legion page", info.id());
    return;
  }
  // The name differs from "list_view" on purpose of lookup: getViewListByTag does not find this
  // list, so ordinary legion rows cannot land among the invitations.
  auto* list = dynamic_cast<engine::ui::ListView*>(page->getChildByName("invite_list_view"));
  if (list == nullptr) {
    UIConfig::Placement p;
    // Read before the page is emptied, so a missing placement leaves the old content standing.
    if (!place("chat_listview", p)) return;
    page->removeAllChildren();
    // Not a real legion page: it gives way once the player has a legion.
    setUserInt(page, 0);
    list = engine::ui::ListView::create();
    list->setName("invite_list_view");
    list->setContentSize(p.size);
    list->setAnchorPoint(p.anchor);
    list->setPosition(p.offset);
    list->setItemsMargin(0);
    list->setBackGroundImage("lt_nr_bg.png", engine::ui::Widget::TextureResType::PLIST);
    list->setBackGroundImageScale9Enabled(true);
    list->setBackGroundImageCapInsets(p.rect);
    list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
    list->setGravity(engine::ui::ListView::Gravity::CENTER_VERTICAL);
    list->setBounceEnabled(true);
    list->setTouchEnabled(true);
    page->addChild(list);
  }
  engine::ui::Layout* row = initLegionInvite(list, info);
  // Returning before the trim means that a row which could not be built costs no older invitation.
  if (row == nullptr) return;
  if (list->getItems().size() >= kListMax) list->removeLastItem();
  chatrows::insertAt(list, row, 0, true);
}

engine::ui::Layout* CChatLayer::initLegionInvite(engine::ui::ListView* list, const msg::msg_info& info) {
  RowKeys k;
  if (list == nullptr || !k.read()) return nullptr;
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); };
  // Created before the row because its height is part of the row's height. Its user int holds the
  // inviter's uid, while the accept and refuse buttons hold the legion id.
  engine::ui::Button* about =
      chatrows::button("tyan_ls_btn.png", CMsgTxt::getMsgTxt(803), "show_legion_info_btn", info.id(), handler);
  about->setAnchorPoint(engine::Vec2(0, 0));
  setUserInt(about, info.uid());
  const float W = list->getContentSize().width;
  const float cy = k.contents.offset.y;
  const float H = cy * 2 + 60 + about->getContentSize().height;
  engine::ui::Layout* row = makeRow(info, W, H);
  const float lineY = H - k.name.offset.y;
  // The width of the name placement serves as the space between the three labels, not as a label
  // width.
  const float gap = k.name.size.width;
  engine::Label* inviter = label(info.name(), 30);
  inviter->setColor(kCyan);
  inviter->setAnchorPoint(k.name.anchor);
  inviter->setPosition(engine::Vec2(k.name.offset.x, lineY));
  inviter->setName("name");
  row->addChild(inviter);
  engine::Label* between = label(CMsgTxt::getMsgTxt(526), 30);
  between->setAnchorPoint(k.name.anchor);
  between->setPosition(engine::Vec2(inviter->getPosition().x + inviter->getContentSize().width + gap, lineY));
  row->addChild(between);
  engine::Label* legion = label(info.legion_name(), 30);
  legion->setColor(kCyan);
  legion->setAnchorPoint(k.name.anchor);
  legion->setPosition(engine::Vec2(between->getPosition().x + between->getContentSize().width + gap, lineY));
  legion->setName("legion_name");
  row->addChild(legion);
  addTime(row, info, k, W, H);

  // With cy = 40 and a button 60 high, H is 80 + 60 + 60 = 200 and the buttons' lower edge stands
  // at 25.
  const float buttonsY = H / 8;
  about->setPosition(engine::Vec2(k.name.offset.x, buttonsY));
  row->addChild(about);
  engine::ui::Button* accept =
      chatrows::button("tyan_hs_btn.png", CMsgTxt::getMsgTxt(160), "invite_argee_btn", info.id(), handler);
  accept->setAnchorPoint(engine::Vec2(0, 0));
  setUserInt(accept, info.legion_id());
  accept->setPosition(engine::Vec2(W / 2, buttonsY));
  row->addChild(accept);
  engine::ui::Button* refuse =
      chatrows::button("tyan_ls_btn.png", CMsgTxt::getMsgTxt(161), "invite_refuse_btn", info.id(), handler);
  refuse->setAnchorPoint(engine::Vec2(0, 0));
  setUserInt(refuse, info.legion_id());
  refuse->setPosition(engine::Vec2(accept->getPosition().x + accept->getContentSize().width + 10, buttonsY));
  row->addChild(refuse);
  chatrows::addSeparator(row, W, k.line);
  return row;
}
