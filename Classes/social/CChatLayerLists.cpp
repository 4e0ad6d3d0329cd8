// The chat panel's list nodes and the public and system lists with their
// pins and one-second update.
#include <cmath>
#include <ctime>

#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Clock.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Scale9Sprite.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "social/CChatLayer.h"
#include "social/ChatRowParts.h"
#include "social/ChatMsgType.h"
#include "social/MailType.h"
#include "widgets/InputTextEx.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using chatrows::kFont;
using chatrows::label;
using chatrows::monotonicSeconds;
using chatrows::place;

// ---- the records of the public and system items -------------------------------------------

namespace {
// Raised in create and lowered in the destructor, so a record made without create would throw the
// count off.
int g_liveRecords = 0;
}

// After autorelease the creator holds no reference of its own, so the caller has to hand the
// record on at once, as initPublicMsgMode does with setUserObject.
PublicMsgRecord* PublicMsgRecord::create(const PUBLIC_MSG_INFO_TAG& info, int64_t builtSeconds) {
  auto* record = new PublicMsgRecord();
  record->info = info;
  record->builtSeconds = builtSeconds;
  record->autorelease();
  ++g_liveRecords;
  return record;
}

PublicMsgRecord::~PublicMsgRecord() { --g_liveRecords; }

int PublicMsgRecord::liveCount() { return g_liveRecords; }

// ---- list nodes ------------------------------------------------------------------------------

engine::Node* CChatLayer::listNode(int tag) const {
  // A missing panel and a missing page both give null, so callers need only one test. A page, a
  // tip and an invitation page share the tag of their chat type, which is why one must be removed
  // before another takes its place.
  return m_pBg != nullptr ? m_pBg->getChildByTag(tag) : nullptr;
}

engine::ui::ListView* CChatLayer::getViewListByTag(CHAT_TYPE_TAG tag) const {
  engine::Node* node = listNode(tag);
  // Null also covers a page that exists without an ordinary list, such as the no-legion tip or the
  // invitation page.
  return node != nullptr ? dynamic_cast<engine::ui::ListView*>(node->getChildByName("list_view")) : nullptr;
}

engine::Node* CChatLayer::makeListNode(int tag, int z, int userData) {
  UIConfig::Placement p;
  if (!place("chat_node", p)) return nullptr;
  auto* node = engine::Node::create();
  node->setContentSize(p.size);
  node->setAnchorPoint(p.anchor);
  node->setPosition(p.offset);
  setUserInt(node, userData);
  m_pBg->addChild(node, z, tag);
  return node;
}

// Returns false only when a placement is missing, and the callers then add no list. sendName is
// what sets the public page's button apart from the legion page's.
bool CChatLayer::addInput(engine::Node* node, const char* sendName) {
  UIConfig::Placement p;
  if (!place("chat_input_sp", p)) return false;
  engine::Scale9Sprite* box = engine::Scale9Sprite::createWithSpriteFrameName("cmm_srk_bg.png", p.rect);
  // Without the frame an empty box still takes the size and position, so the input field has a
  // parent.
  if (box == nullptr) box = engine::Scale9Sprite::create();
  box->setContentSize(p.size);
  box->setAnchorPoint(p.anchor);
  box->setPosition(p.offset);
  box->setName("input_bg");
  node->addChild(box);
  if (CInputText* input = CInputText::createWithPlaceHolder(CMsgTxt::getMsgTxt(980), kFont, uiScaled(36), p.size)) {
    input->setName("input_text");
    input->setAnchorPoint(engine::Vec2(0, 0.5f));
    input->setPosition(engine::Vec2(0, p.size.height / 2));
    input->setMaxCount(50);
    box->addChild(input);
  } else {
    // A failed input field is only logged. The send button and the list are still built, so
    // messages can be read.
    engine::log("CChatLayer: no input box for %s", sendName);
  }
  UIConfig::Placement s;
  if (!place("chat_send_btn", s)) return false;
  auto* send = engine::ui::Button::create("tyan_hs_btn.png", "tyan_hs_btn.png", "tyan_hs_btn.png",
                                          engine::ui::Widget::TextureResType::PLIST);
  send->setName(sendName);
  send->setScale9Enabled(true);
  send->setCapInsets(s.rect);
  send->setContentSize(s.size);
  send->setAnchorPoint(s.anchor);
  // The key's x is measured from the node's right edge.
  send->setPosition(engine::Vec2(node->getContentSize().width - s.offset.x, s.offset.y));
  if (RESOLUTION == 2) send->setScale(0.879f);
  send->setPressedActionEnabled(true);
  send->setTitleText(CMsgTxt::getMsgTxt(466));
  send->setTitleFontName(kFont);
  send->setTitleFontSize(uiScaled(36));
  send->setUserData(nullptr);
  send->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) { selectEvent(sender, type); });
  node->addChild(send);
  return true;
}

// The list takes the name that getViewListByTag searches for. If the key has no placement the page
// stays without a list, and code that looks one up gets null.
void CChatLayer::addListView(engine::Node* node, const char* key, float margin, bool background) {
  UIConfig::Placement p;
  if (!place(key, p)) return;
  auto* list = engine::ui::ListView::create();
  list->setName("list_view");
  list->setContentSize(p.size);
  list->setAnchorPoint(p.anchor);
  list->setPosition(p.offset);
  list->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  list->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  list->setBounceEnabled(true);
  list->setTouchEnabled(true);
  list->setItemsMargin(margin);
  if (background) {
    list->setBackGroundImage("jt_fjtgg_bg.png", engine::ui::Widget::TextureResType::PLIST);
    list->setBackGroundImageScale9Enabled(true);
    list->setBackGroundImageCapInsets(p.rect);
  }
  list->addEventListener(
      [this](engine::Ref* sender, engine::ui::ListView::EventType type) { selectItemEvent(sender, type); });
  node->addChild(list);
}

void CChatLayer::schedulePublicUpdate() {
  // With a one-second step, a waiting notice or bugle can follow up to about a second after the
  // pinned one has run out.
  schedule(engine_schedule_selector(CChatLayer::updatePublicMsg), 1.0f);
}

void CChatLayer::createPublicChatLayer() {
  engine::Node* node = makeListNode(CHAT_PUBLIC_CHAT, 7, 0);
  // The page is already attached when addInput runs, so a failure here leaves it in place without
  // a list and without the update.
  if (node == nullptr || !addInput(node, "public_chat_send_btn")) return;
  addListView(node, "chat_chat_listview", 0, true);
  schedulePublicUpdate();
}

void CChatLayer::createSystemMsgLayer() {
  engine::Node* node = makeListNode(CHAT_SYSTEM_MSG, 7, 0);
  if (node == nullptr) return;
  addListView(node, "chat_listview", 0, true);
  schedulePublicUpdate();
}

void CChatLayer::createLegionChatLayer() {
  engine::Node* node = makeListNode(CHAT_LEGION_CHAT, 8, 1);
  if (node == nullptr || !addInput(node, "legion_chat_send_btn")) return;
  addListView(node, "chat_chat_listview", 0, true);
}

void CChatLayer::createLegionNoticeLayer() {
  if (engine::Node* node = makeListNode(CHAT_LEGION_NOTICE, 9, 1)) addListView(node, "chat_listview", 15, false);
}

void CChatLayer::createDefineRecordLayer() {
  if (engine::Node* node = makeListNode(CHAT_DEFENSE_RECORD, 10, 0)) addListView(node, "chat_listview", 15, false);
}

void CChatLayer::createAttackRecordLayer() {
  if (engine::Node* node = makeListNode(CHAT_ATTACK_RECORD, 11, 0)) addListView(node, "chat_listview", 15, false);
}

void CChatLayer::createMailLayer() {
  if (engine::Node* node = makeListNode(CHAT_MAIL_LIST, 12, 0)) addListView(node, "chat_listview", 15, false);
}

void CChatLayer::showLegionNotExistTip(CHAT_TYPE_TAG tag) {
  if (engine::Node* node = listNode(tag)) {
    if (userInt(node) != 1) {
      node->setVisible(true);
      return;
    }
    // A page marked 1 belongs to a legion the player no longer has. It goes, messages included,
    // before the tip takes over its tag.
    node->removeFromParent();
  }
  UIConfig::Placement p;
  if (!place("chat_logion_not_exist_sp", p)) return;
  engine::Scale9Sprite* tip = engine::Scale9Sprite::createWithSpriteFrameName("lt_jt_bcz_zz.png", p.rect);
  if (tip == nullptr) tip = engine::Scale9Sprite::create();
  tip->setCapInsets(p.rect);
  tip->setContentSize(p.size);
  tip->setAnchorPoint(p.anchor);
  tip->setPosition(p.offset);
  setUserInt(tip, 0);
  engine::Label* text = label(CMsgTxt::getMsgTxt(782), 36);
  text->setName("tip_lab");
  text->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  // The label is centred two thirds up and is a third of the tip high. In a tip 300 high it covers
  // 150 to 250.
  text->setPosition(engine::Vec2(p.size.width / 2, p.size.height * 2 / 3));
  text->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::TOP);
  text->setDimensions(p.size.width - 60, p.size.height / 3);
  tip->addChild(text);
  m_pBg->addChild(tip, 13, tag);
  // The tip may be made for a tab that is not the selected one, and must not cover the tab that
  // is.
  if (tag != m_nShowList) tip->setVisible(false);
}

// The old node goes first, so that two children never share the tag and lookups find the new page.
// Invitations on it are lost with it. Call this only for the two legion tags, since any tag but
// the chat's builds the notice page.
void CChatLayer::replaceTipWithList(CHAT_TYPE_TAG tag) {
  if (engine::Node* node = listNode(tag)) node->removeFromParent();
  if (tag == CHAT_LEGION_CHAT) {
    createLegionChatLayer();
  } else {
    createLegionNoticeLayer();
  }
}

// Shows or builds the wanted page first and then hides the previous one. The visibility of an
// input field is switched separately from its page, so the two pages with an input need the extra
// call both ways.
void CChatLayer::showLayer(CHAT_TYPE_TAG show, CHAT_TYPE_TAG previous) {
  engine::Node* node = listNode(show);
  switch (show) {
    case CHAT_PUBLIC_CHAT:
      if (node != nullptr) {
        node->setVisible(true);
        setInputTextVisable(CHAT_PUBLIC_CHAT, true);
      } else {
        createPublicChatLayer();
      }
      break;
    case CHAT_LEGION_CHAT:
    case CHAT_LEGION_NOTICE:
      if (IPublicData::m_nLegion < 1) {
        showLegionNotExistTip(show);
      } else if (node == nullptr || userInt(node) == 0) {
        replaceTipWithList(show);
      } else {
        node->setVisible(true);
        if (show == CHAT_LEGION_CHAT) setInputTextVisable(CHAT_LEGION_CHAT, true);
      }
      break;
    default:
      if (node != nullptr) {
        node->setVisible(true);
      } else if (show == CHAT_SYSTEM_MSG) {
        createSystemMsgLayer();
      } else if (show == CHAT_DEFENSE_RECORD) {
        createDefineRecordLayer();
      } else if (show == CHAT_ATTACK_RECORD) {
        createAttackRecordLayer();
      } else if (show == CHAT_MAIL_LIST) {
        createMailLayer();
      }
      break;
  }
  // Selecting the same tab again must stop here, or the page just shown would be hidden as the
  // previous one.
  if (show == previous) return;
  if (engine::Node* hidden = listNode(previous)) {
    hidden->setVisible(false);
    if (previous == CHAT_PUBLIC_CHAT || previous == CHAT_LEGION_CHAT) setInputTextVisable(previous, false);
  }
}

// Prepares a page so that messages can be inserted while another tab is open. It hides the page if
// it is not the selected one but never makes it visible, which is showLayer's part. Null means
// that the page could not be built.
engine::Node* CChatLayer::createLayer(CHAT_TYPE_TAG tag) {
  engine::Node* node = listNode(tag);
  switch (tag) {
    case CHAT_PUBLIC_CHAT:
      if (node == nullptr) {
        createPublicChatLayer();
        if (tag != m_nShowList) setInputTextVisable(tag, false);
      }
      break;
    case CHAT_SYSTEM_MSG:
      if (node == nullptr) createSystemMsgLayer();
      break;
    case CHAT_LEGION_CHAT:
    case CHAT_LEGION_NOTICE:
      if (node == nullptr) {
        if (tag == CHAT_LEGION_CHAT) {
          createLegionChatLayer();
          if (tag != m_nShowList) setInputTextVisable(tag, false);
        } else {
          createLegionNoticeLayer();
        }
      } else if (userInt(node) == 0 && IPublicData::m_nLegion >= 1) {
        replaceTipWithList(tag);
        if (tag == CHAT_LEGION_CHAT && tag != m_nShowList) setInputTextVisable(tag, false);
      }
      break;
    case CHAT_DEFENSE_RECORD:
      if (node == nullptr) createDefineRecordLayer();
      break;
    case CHAT_ATTACK_RECORD:
      if (node == nullptr) createAttackRecordLayer();
      break;
    case CHAT_MAIL_LIST:
      if (node == nullptr) createMailLayer();
      break;
    default:
      break;
  }
  // Looked up again, because the first pointer may be null or may point to a page that
  // replaceTipWithList has removed.
  node = listNode(tag);
  if (node == nullptr) return nullptr;
  if (tag != m_nShowList) node->setVisible(false);
  return node;
}

// ---- public and system lists ---------------------------------------------------------------

void CChatLayer::inserPublicMsg(const msg::msg_info& info, bool top) {
  createLayer(CHAT_PUBLIC_CHAT);
  // Both pages are needed for either kind of message: the item goes into one of the lists, but
  // initPublicMsgMode takes its width from the public list.
  createLayer(CHAT_SYSTEM_MSG);
  // While this is set, updatePublicMsg starts no insertion of its own.
  m_bInsertingMsg = true;
  int index = getInsterIndexBy(info.type());
  if (top) index = 0;
  if (index >= 0) insterPublicMsgBy(info, index);
  m_bInsertingMsg = false;
}

int CChatLayer::getInsterIndexBy(int type) {
  if (type != CHAT_MSG_BUGLE && type != CHAT_MSG_NOTICE) return 0;
  const bool bugle = checkMsgInShowTime(CHAT_MSG_BUGLE);
  const bool notice = checkMsgInShowTime(CHAT_MSG_NOTICE);
  // A second bugle waits while one is pinned. Otherwise it goes to 1, under a pinned notice, or to
  // 0 when there is none.
  if (type == CHAT_MSG_BUGLE) return bugle ? -1 : notice ? 1 : 0;
  // A new notice goes to 0 even above a pinned bugle, which then moves to 1.
  return notice ? -1 : 0;
}

// Tells whether a message of this type is still within its pin time. Only the first two rows are
// looked at, the places that getInsterIndexBy gives to a notice and a bugle. Without a system list
// nothing is pinned.
bool CChatLayer::checkMsgInShowTime(int type) {
  engine::ui::ListView* list = getViewListByTag(CHAT_SYSTEM_MSG);
  if (list == nullptr) return false;
  // Elapsed time on the monotonic clock: a wall clock set back pins nothing
  // for longer.
  const int64_t now = monotonicSeconds();
  const int64_t limit = type == CHAT_MSG_BUGLE ? kBuglePinSeconds : kNoticePinSeconds;
  const auto& items = list->getItems();
  for (size_t i = 0; i < items.size() && i < 2; ++i) {
    auto* record = dynamic_cast<PublicMsgRecord*>(items[i]->getUserObject());
    if (record == nullptr) continue;
    // The limit itself still counts: with a limit of 10, a row 10 seconds old is pinned and one 11
    // seconds old is not.
    if (record->info.type == type && now - record->builtSeconds <= limit) return true;
  }
  return false;
}

// Builds the item before making room, so a failure removes no older row. The message is dropped
// from IPublicData only after the insertion, and an early return leaves it there for a later try.
void CChatLayer::insterPublicMsgBy(const msg::msg_info& info, int index) {
  engine::ui::ListView* list =
      getViewListByTag(info.type() == CHAT_MSG_PUBLIC ? CHAT_PUBLIC_CHAT : CHAT_SYSTEM_MSG);
  if (list == nullptr) return;
  engine::ui::Layout* item = initPublicMsgMode(info);
  if (item == nullptr) return;
  chatrows::makeRoom(list, kListMax);
  chatrows::insertAt(list, item, index, true);
  IPublicData::delMsgInfoByType(info.type(), info.id());
}

engine::ui::Layout* CChatLayer::initPublicMsgMode(const msg::msg_info& info) {
  engine::ui::ListView* publicList = getViewListByTag(CHAT_PUBLIC_CHAT);
  UIConfig::Placement nameKey, timeKey, contentsKey, lineKey;
  if (publicList == nullptr || !place("chat_name_lab", nameKey) || !place("chat_time_lab", timeKey) ||
      !place("chat_contents_lab", contentsKey) || !place("chat_cutting_line_sp", lineKey))
    return nullptr;
  const float W = publicList->getContentSize().width;
  const engine::Color3B cyan(0, 255, 255);
  std::string nameText;
  ShareFunction::formatIntsText("%s:", {}, info.name(), nameText);
  engine::Label* name = label(nameText, 30);
  name->setColor(cyan);
  engine::Label* time = label(formatTime(info.time(), 1), 30);
  time->setColor(cyan);
  engine::Label* contents = label(info.content(), 30);
  // Measured before wrapping. Both the number of lines and the height of one line come from this
  // size, so it must be read before setDimensions.
  const engine::Size oneLine = contents->getContentSize();
  const float cx = contentsKey.offset.x;
  const float cy = contentsKey.offset.y;
  const float room = W - cx;
  int lines = 1;
  if (room < 1) {
    engine::log("CChatLayer: contents width %.0f leaves no room for a line, one line", room);
  } else {
    // Text 900 wide in a room of 400 gives 2.25, rounded up to 3 lines.
    lines = std::max(1, static_cast<int>(std::ceil(oneLine.width / room)));
  }
  contents->setAlignment(engine::TextHAlignment::LEFT, engine::TextVAlignment::TOP);
  contents->setDimensions(room < 1 ? oneLine.width : room, oneLine.height * static_cast<float>(lines));
  if (info.type() == CHAT_MSG_BUGLE || info.type() == CHAT_MSG_NOTICE) contents->setColor(engine::Color3B(255, 255, 0));
  // Read after setDimensions, so it includes the wrapped lines. Three lines of 30 with cy = 40
  // give 90 + 40 + 60 = 190.
  const float H = contents->getContentSize().height + cy + 60;

  auto* item = engine::ui::Layout::create();
  item->setContentSize(engine::Size(W, H));
  item->setTag(info.id());
  item->setTouchEnabled(true);
  name->setAnchorPoint(nameKey.anchor);
  name->setPosition(engine::Vec2(nameKey.offset.x, H - nameKey.offset.y));
  name->setName("name");
  item->addChild(name);
  time->setAnchorPoint(timeKey.anchor);
  // The y offset comes from the name's placement, not the time's own, so both labels are set at
  // the same height.
  time->setPosition(engine::Vec2(W - timeKey.offset.x, H - nameKey.offset.y));
  time->setName("time");
  item->addChild(time);
  contents->setAnchorPoint(contentsKey.anchor);
  contents->setPosition(engine::Vec2(cx, H - cy - 40));
  contents->setName("contents");
  item->addChild(contents);
  const char* icon = info.type() == CHAT_MSG_BUGLE   ? "lt_lb_tb.png"
                     : info.type() == CHAT_MSG_NOTICE ? "lt_gg_tb.png"
                                                      : nullptr;
  if (icon != nullptr) {
    engine::Sprite* mark = frameSprite(icon);
    mark->setAnchorPoint(engine::Vec2(0, 1));
    mark->setPosition(engine::Vec2(10, H - 10));
    item->addChild(mark);
  }
  chatrows::addSeparator(item, W, lineKey);

  PUBLIC_MSG_INFO_TAG record;
  record.type = info.type();
  record.id = info.id();
  // Wall time is stored with the record, but pinning does not use it: checkMsgInShowTime compares
  // only builtSeconds, which comes from the monotonic clock.
  record.time = static_cast<int>(engine::Clock::wallSeconds());
  record.uid = info.uid();
  record.legion_id = info.legion_id();
  // Without this record checkMsgInShowTime would pass over the row, and a notice or bugle would
  // not be pinned.
  item->setUserObject(PublicMsgRecord::create(record, monotonicSeconds()));
  return item;
}

// Moves at most one waiting notice and one waiting bugle per tick into the system list. The notice
// goes first, so when both are due it takes row 0 and the bugle then goes below it at 1.
void CChatLayer::updatePublicMsg(float) {
  if (!IPublicData::m_world_msg_notice_list.empty() && !checkMsgInShowTime(CHAT_MSG_NOTICE) && !m_bInsertingMsg) {
    // Taken as a copy, because insterPublicMsgBy asks IPublicData to delete this message, and a
    // reference into the queue might not survive that.
    const msg::msg_info first = IPublicData::m_world_msg_notice_list.front();
    inserPublicMsg(first, false);
  }
  if (!IPublicData::m_world_msg_bugle_list.empty() && !checkMsgInShowTime(CHAT_MSG_BUGLE) && !m_bInsertingMsg) {
    const msg::msg_info first = IPublicData::m_world_msg_bugle_list.front();
    inserPublicMsg(first, false);
  }
}

// Kind 1 gives the time of day and kind 2 month, day, hour and minute, both in local time. Any
// other kind, or a failed conversion, gives an empty string.
std::string CChatLayer::formatTime(int seconds, int kind) {
  const char* pattern = kind == 1 ? "%H:%M:%S" : kind == 2 ? "%m-%d %H:%M" : nullptr;
  if (pattern == nullptr) return std::string();
  const std::time_t t = seconds;
  std::tm local{};
  if (localtime_r(&t, &local) == nullptr) return std::string();
  // The longest result, such as "12-31 23:59", has 11 characters, so 32 bytes are enough. A longer
  // pattern must still fit, since strftime returns 0 when it does not and the text would be empty.
  char text[32];
  const size_t n = std::strftime(text, sizeof text, pattern, &local);
  return std::string(text, n);
}
