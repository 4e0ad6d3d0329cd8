/*
 * Lists legions page by page, as one of two plain listings or a keyword search, and sends join
 * applications from the rows. Pages are asked for through request and read back by refreshUI from
 * IPublicData::m_search_legion_info, which drops a page of another type than m_nPagingType and
 * appends the rest. m_bAwaitingPage stops a pull from asking again while an earlier pull or the
 * opening request is pending. Row tags hold the legion id, which serves as paging position,
 * duplicate check and the way hadApply finds its row.
 */
#include "legion/LegionSearchLayer.h"

#include <set>

#include "base/BaseRequests.h"
#include "data/CMilitaryRankXml.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "legion/LegionBuildLayer.h"
#include "legion/LegionRequests.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/InputTextEx.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"
#include "widgets/SheetSprites.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kPageKey = "LegionSearchLayer::sendMsg";
// The paging type of a keyword search; alllegion_btn switches between the plain listings 0 and 1.
constexpr int kSearchType = 2;

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

engine::Label* label(const std::string& text, float x, float y) {
  engine::Label* l = engine::Label::createWithSystemFont(text, kFont, uiScaled(30));
  l->setPosition(engine::Vec2(uiScaled(x), uiScaled(y)));
  return l;
}

// Both row pictures, normal and applied, take the cap insets of jt_jtlb_bg_n.
void setRowBackground(engine::ui::Layout* row, const char* picture) {
  row->setBackGroundImage(picture, engine::ui::Widget::TextureResType::PLIST);
  row->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("jt_jtlb_bg_n"));
}

}  // namespace

LegionSearchLayer* LegionSearchLayer::createWithType(LEGION_TYPE type) {
  return engine::createWith<LegionSearchLayer>(
      [type](LegionSearchLayer* layer) { return layer->initWithType(type); });
}

LegionSearchLayer::~LegionSearchLayer() {
  const std::string plist = sheet();
  if (!plist.empty()) engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
}

void LegionSearchLayer::initUseData() {
  m_pListView = dynamic_cast<engine::ui::ListView*>(seek("listview"));
  if (m_pListView == nullptr) {
    refuseInit("LegionSearchLayer", "listview");
    return;
  }
  auto* area = engine::ui::Layout::create();
  area->setName("input_area");
  area->setTouchEnabled(true);
  area->setClippingEnabled(true);
  area->setContentSize(engine::Size(uiScaled(560), uiScaled(66)));
  area->setBackGroundImageScale9Enabled(true);
  area->setBackGroundImage("tymb_sjsj_bgk.png", engine::ui::Widget::TextureResType::PLIST);
  area->setBackGroundImageCapInsets(ShareFunction::getSprite9Rect("tymb_sjsj_bgk"));
  area->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  area->setPosition(engine::Vec2(uiScaled(462), uiScaled(790)));
  m_pRoot->addChild(area);
  m_pInput = CInputText::createWithPlaceHolder("", kFont, uiScaled(36), area->getContentSize());
  // The box is optional: without it the listings still work, request sends an empty keyword and a
  // search press only shows the tip.
  if (m_pInput != nullptr) {
    m_pInput->setAnchorPoint(engine::Vec2(0, 0.5f));
    m_pInput->setPosition(engine::Vec2(0, area->getContentSize().height / 2));
    m_pInput->setMaxCount(7);
    area->addChild(m_pInput);
  } else {
    engine::log("LegionSearchLayer: no keyword box");
  }

  m_pListView->removeAllItems();
  m_pListView->setBounceEnabled(true);
  m_pListView->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { listviewMoveEvent(sender, t); });
  auto handler = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) {
    selectEvent(sender, t);
  };
  for (const char* name : {"search_btn", "create_btn", "alllegion_btn"}) {
    if (engine::ui::Widget* button = seek(name)) {
      button->addTouchEventListener(handler);
    } else {
      engine::log("LegionSearchLayer: no %s", name);
    }
  }
  m_pListBtn = dynamic_cast<engine::ui::Button*>(seek("alllegion_btn"));
  // The button's user data is the listing its next press will ask for. The screen opens on listing
  // 1, so the first press asks for 0.
  if (m_pListBtn != nullptr) setUserInt(m_pListBtn, 0);

  // The store is shared and outlives this screen, so rows left from an earlier visit must be gone
  // before refreshUI can read them.
  IPublicData::m_search_legion_info.Clear();
  // Type 1 matches the initial m_nPagingType, without which refreshUI would drop the reply. A last
  // id of 0 means no legion is listed yet, as in getLastLegionId.
  request(1, 0);
  m_bAwaitingPage = true;
}

// Sends one page request and touches no paging state: m_nPagingType and m_bAwaitingPage are left
// to the callers.
void LegionSearchLayer::request(int type, int lastLegionId) {
  auto message = baserequests::WithIdentity<msg::search_legion_send>();
  message.set_keyword(m_pInput != nullptr ? m_pInput->getString() : std::string());
  message.set_type(type);
  message.set_lastlegionid(lastLegionId);
  baserequests::Send(71, message);
}

// Emptying the list also puts paging back to the start, since getLastLegionId then gives 0.
void LegionSearchLayer::clearRows() {
  m_pListView->removeAllItems();
  // A page asked for before belongs to the listing that is gone.
  unschedule(kPageKey);
  // The page just unscheduled will bring no reply to lower the flag, and with it still set later
  // pulls would be ignored.
  m_bAwaitingPage = false;
}

// Serves the fixed buttons and the apply button of each row, told apart by node name.
void LegionSearchLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name == "search_btn") {
    const std::string keyword = m_pInput != nullptr ? m_pInput->getString() : std::string();
    // Checked before clearRows, so an empty keyword leaves the current rows in place.
    if (keyword.empty()) {
      showTips(txt(155));
      return;
    }
    clearRows();
    request(kSearchType, 0);
    m_nPagingType = kSearchType;
  } else if (name == "alllegion_btn") {
    // The stored value is requested and then flipped: the first press asks for 0 and stores 1, the
    // next asks for 1 and stores 0. m_nPagingType follows the listing asked for, not the flipped
    // value.
    const int listing = userInt(node);
    request(listing, 0);
    m_nPagingType = listing;
    setUserInt(node, listing != 0 ? 0 : 1);
    if (m_pListBtn != nullptr) m_pListBtn->setTitleText(txt(listing != 0 ? 426 : 446));
    clearRows();
  } else if (name == "create_btn") {
    // A second press opens no second founding screen.
    if (getLegionLayerByType(TYPE_LEGIONBUILD) == nullptr) LegionBuildLayer::createWithType(TYPE_LEGIONBUILD);
  } else if (name == "apple_btn") {
    switch (userInt(node)) {
      case APPLY_OPEN:
        // hadApply is not told which legion was applied to, so the id is kept here for it.
        m_nApplyLegion = node->getTag();
        legionrequests::sendJoinApply(node->getTag());
        break;
      case APPLY_SENT:
        CPromptMsg::createMsg(770);
        break;
      default:
        if (CTipsLayer* tips = CTipsLayer::create()) tips->setDesc(txt(800));
        break;
    }
  }
}

void LegionSearchLayer::listviewMoveEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED &&
      type != engine::ui::Widget::TouchEventType::CANCELED)
    return;
  // This is the lower edge of the rows in the list's own coordinates, and it rises as they are
  // dragged up past the end. At 60 the next page is asked for; at exactly 50 it is not.
  const float bottom = m_pListView->getInnerContainer()->getBoundingBox().getMinY();
  if (bottom <= kPullDistance) return;
  engine::log("requeset");
  if (m_bAwaitingPage) return;
  // Set before the delay starts, so a second pull within the quarter second is ignored as well.
  m_bAwaitingPage = true;
  scheduleOnce([this](float dt) { sendMsg(dt); }, 0.25f, kPageKey);
}

// Type and last row are read when the delay ends, not when the pull was made.
void LegionSearchLayer::sendMsg(float) { request(m_nPagingType, getLastLegionId()); }

int LegionSearchLayer::getLastLegionId() const {
  const auto& items = m_pListView->getItems();
  return items.empty() ? 0 : items.back()->getTag();
}

void LegionSearchLayer::refreshUI() {
  // A late page of a listing the player has left belongs to none shown:
  // appended, it would also move the next page's starting row.
  const msg::search_legion_reply& page = IPublicData::m_search_legion_info;
  // If alllegion_btn is pressed while the first page of listing 1 is on its way, m_nPagingType is
  // 0 when that page arrives and it is dropped. A page without a type is accepted.
  if (page.has_type() && page.type() != m_nPagingType) {
    engine::log("LegionSearchLayer: a page of listing %d while %d is shown, ignored", page.type(),
                m_nPagingType);
    return;
  }
  m_bAwaitingPage = false;
  // Starts with the rows on show and grows with each legion added, so repeats inside one page are
  // caught too. With rows 4 and 9 listed, a page of 9 and 12 adds only 12.
  std::set<int> listed;
  for (engine::ui::Widget* row : m_pListView->getItems()) listed.insert(row->getTag());
  for (const auto& legion : IPublicData::m_search_legion_info.legions()) {
    // Pages may overlap: a legion shows once.
    if (!listed.insert(legion.id()).second) continue;
    m_pListView->pushBackCustomItem(initCustomMode(legion));
  }
  m_pListView->refreshView();
  // Reported only for a search that has no rows at all; an empty further page stays silent because
  // earlier rows remain.
  if (m_pListView->getItems().empty() && IPublicData::m_search_legion_info.type() == kSearchType)
    CPromptMsg::createMsg(771);
}

engine::ui::Widget* LegionSearchLayer::initCustomMode(const msg::search_legion_reply_legion_info& legion) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(uiScaled(1686), uiScaled(125)));
  row->setBackGroundImageScale9Enabled(true);
  setRowBackground(row, "jt_jtlb_bg_n.png");
  row->setClippingEnabled(true);
  // getLastLegionId, refreshUI and hadApply all read the legion id from this tag.
  row->setTag(legion.id());

  row->addChild(label(ShareFunction::formatInt("%d", legion.id()), 110, 63));
  row->addChild(label(legion.title(), 464, 87));
  std::string members;
  ShareFunction::formatInts("%d/%d", {legion.num_cur(), legion.num_max()}, members);
  row->addChild(label(members, 814, 63));
  std::string condition;
  // Condition 1 shows a rank badge with the rank name and level, 0 and 2 show a fixed text, and
  // any other value leaves the label empty.
  switch (legion.apply_cond()) {
    case 1: {
      if (engine::Sprite* badge =
              frameSpriteIfAny(ShareFunction::formatInt("jx_dj_xtb_%d.png", legion.apply_rank()), "LegionSearchLayer")) {
        badge->setPosition(engine::Vec2(uiScaled(1066), uiScaled(63)));
        row->addChild(badge);
      }
      ShareFunction::formatIntsText("%s/%d%s", {legion.apply_lv()},
                                    {CMilitaryRankXml::getMilitaryRankName(legion.apply_rank()), txt(769)},
                                    condition);
      break;
    }
    case 0:
      condition = txt(438);
      break;
    case 2:
      condition = txt(440);
      break;
    default:
      break;
  }
  auto* conditionLabel = label(condition, 1205, 63);
  conditionLabel->setName("condition");
  row->addChild(conditionLabel);

  const bool sent = legion.apply_stat() != 0;
  const char* picture = sent ? "tyan_hs_btn.png" : "tyan_ls_btn.png";
  auto* apply = engine::ui::Button::create(picture, picture, picture, engine::ui::Widget::TextureResType::PLIST);
  apply->setPressedActionEnabled(true);
  apply->setPosition(engine::Vec2(uiScaled(1556), uiScaled(63)));
  apply->setName("apple_btn");
  setUserInt(apply, sent ? APPLY_SENT : APPLY_OPEN);
  apply->setTag(legion.id());
  apply->setTitleFontName(kFont);
  apply->setTitleFontSize(uiScaled(30));
  apply->setTitleText(txt(sent ? 433 : 432));
  apply->addTouchEventListener(
      [this](engine::Ref* sender, engine::ui::Widget::TouchEventType t) { selectEvent(sender, t); });
  row->addChild(apply);
  if (sent) setRowBackground(row, "jt_jtlb_bg_s.png");
  // Condition 2 hides the button from everyone. Under condition 1 with rank 3 and level 20, a
  // player of rank 3 and level 19 does not meet it, and a legion at 30/30 is full for anyone. This
  // runs after the sent state is set, so unmet replaces it.
  const bool meets = legion.apply_cond() != 2 && legion.apply_rank() <= IPublicData::m_nRank &&
                     legion.apply_lv() <= IPublicData::m_nLv && legion.num_cur() < legion.num_max();
  if (!meets) {
    setUserInt(apply, APPLY_UNMET);
    apply->setVisible(false);
  }
  return row;
}

void LegionSearchLayer::hadApply() {
  const int legion = m_nApplyLegion;
  // Cleared first, so one application marks at most one row, even when that row is no longer
  // listed.
  m_nApplyLegion = 0;
  if (legion == 0) return;
  // The row may have gone with a search or a listing since.
  for (engine::ui::Widget* row : m_pListView->getItems()) {
    if (row->getTag() != legion) continue;
    if (engine::Node* button = row->getChildByName("apple_btn")) markApplied(row, button);
    return;
  }
}

// Gives a listed row the look initCustomMode builds for an application already sent: state,
// pictures, title 433 and background. The two must be changed together.
void LegionSearchLayer::markApplied(engine::Node* row, engine::Node* button) {
  auto* apply = dynamic_cast<engine::ui::Button*>(button);
  if (apply == nullptr) return;
  setUserInt(apply, APPLY_SENT);
  apply->loadTextures("tyan_hs_btn.png", "tyan_hs_btn.png", "tyan_hs_btn.png",
                      engine::ui::Widget::TextureResType::PLIST);
  apply->setTitleText(txt(433));
  if (auto* layout = dynamic_cast<engine::ui::Layout*>(row)) setRowBackground(layout, "jt_jtlb_bg_s.png");
}
