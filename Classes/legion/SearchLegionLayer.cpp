/*
 * Shows the legions of the stored search reply as rows and turns taps into requests. Every button
 * and row made here reports to selectEvent, which chooses by the sender's name; some branches
 * rename the sender, so the name also holds the button's state. Rows are built by initMode from
 * IPublicData::m_search_legion_info, once in init and again whenever updateLeginList is called. A
 * search only sends its request: the rows change when a new reply has been stored and
 * updateLeginList runs.
 */
#include "legion/SearchLegionLayer.h"

#include <algorithm>

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/EditBox.h"
#include "engine/ui/Helper.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legion/FoundLegionLayer.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionRequests.h"
#include "legion/OlderLegionPanel.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/ShareFunction.h"
#include "widgets/ScreenOpener.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

const char* const kFont = "Microsoft YaHei";
const char* const kName = "SearchLegionLayer";

engine::ui::Text* text(const std::string& s, float size) { return engine::ui::Text::create(s, kFont, uiScaled(size)); }

// Looks in the reply as it is stored now, which may differ from the one the rows were built from;
// an empty reply lists nothing.
bool listed(int legionId) {
  const auto& legions = IPublicData::m_search_legion_info.legions();
  return std::any_of(legions.begin(), legions.end(), [legionId](const auto& l) { return l.id() == legionId; });
}

}  // namespace

SearchLegionLayer::~SearchLegionLayer() = default;

bool SearchLegionLayer::init() {
  if (!engine::Layer::init()) return false;
  const olderlegion::Panel panel = olderlegion::addPanel(this, kName, "universal_info_bottom.png", 30, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  m_pBg = panel.bg;
  m_visibleSize = panel.visible;
  m_fScaleX = panel.scaleX;
  const float cx = m_visibleSize.width / 2, cy = m_visibleSize.height / 2;
  // This is the size as shown, with the panel's scale, which suits the children added to the layer
  // rather than to the picture.
  const engine::Size box = m_pBg->getBoundingBox().size;
  const float bw = box.width, bh = box.height, top = cy + bh / 2;
  auto* title = text(CMsgTxt::getMsgTxt(423), 22);
  title->setPosition(engine::Vec2(cx, top - 30));
  addChild(title);

  m_pNameBox = engine::ui::EditBox::create(engine::Size(250, 30), "ui/cmm_srk_bg@1.png");
  // The box can fail to be made with its picture; it is then made without one, because the lines
  // below use it unchecked.
  if (m_pNameBox == nullptr)
    m_pNameBox = engine::ui::EditBox::create(engine::Size(250, 30), static_cast<engine::Scale9Sprite*>(nullptr));
  m_pNameBox->setName("name_box");
  m_pNameBox->setPlaceHolder(CMsgTxt::getMsgTxt(435));
  m_pNameBox->setMaxLength(32);
  m_pNameBox->setPosition(engine::Vec2(cx - 40, top - 60));
  addChild(m_pNameBox);

  if (CNodeButton* search = createButton(CMsgTxt::getMsgTxt(424), "serach_btn")) {
    search->setScale(0.2f);
    // Follows the box rather than the panel: for a box 250 wide it stands 125 + 40 = 165 to the
    // right of the box's position.
    search->setPosition(engine::Vec2(m_pNameBox->getPositionX() + m_pNameBox->getContentSize().width / 2 + 40, top - 60));
    addChild(search);
  }
  auto* hint = text(CMsgTxt::getMsgTxt(425), 15);
  hint->setPosition(engine::Vec2(cx - 40, top - 90));
  addChild(hint);
  if (CNodeButton* listing = createButton(CMsgTxt::getMsgTxt(426), "alllegion_btn")) {
    listing->setScale(0.2f);
    listing->setPosition(engine::Vec2(cx + bw / 2 - 80, top - 100));
    addChild(listing);
  }
  // Shares of the shown panel width, counted from its middle. With cx 480 and bw 600 the captions
  // stand at 240, 360, 480, 600 and 720.
  const float columns[] = {-0.4f, -0.2f, 0, 0.2f, 0.4f};
  for (int i = 0; i < 5; ++i) {
    // The captions are consecutive texts, 427 to 431 from left to right, so their order is that of
    // the columns.
    auto* caption = text(CMsgTxt::getMsgTxt(427 + i), 15);
    caption->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    caption->setPosition(engine::Vec2(cx + columns[i] * bw, top - 130));
    addChild(caption);
  }
  m_pListView = engine::ui::ListView::create();
  m_pListView->setContentSize(engine::Size(bw - 20, 200));
  m_pListView->setClippingEnabled(true);
  m_pListView->setBounceEnabled(false);
  m_pListView->setBackGroundImageScale9Enabled(true);
  m_pListView->setBackGroundImage("battle_record.png");
  m_pListView->setItemsMargin(5);
  m_pListView->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pListView->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pListView->setAnchorPoint(engine::Vec2(0.5f, 1));
  // The anchor is the middle of the top edge, so the list, 200 high, hangs from cy + 35 down to cy
  // - 165.
  m_pListView->setPosition(engine::Vec2(cx, cy + 35));
  addChild(m_pListView);
  if (CNodeButton* create = createButton(CMsgTxt::getMsgTxt(434), "create_btn")) {
    create->setScale(0.25f);
    create->setAnchorPoint(engine::Vec2(0.5f, 0));
    create->setPosition(engine::Vec2(cx, cy - bh / 2 + 20));
    create->setVisible(IPublicData::m_nLegion == 0);
    addChild(create);
  }
  // Needs m_pBg and m_pListView, since initMode takes the row's width from the background.
  for (const auto& legion : IPublicData::m_search_legion_info.legions())
    m_pListView->pushBackCustomItem(initMode(legion));

  // Touches also reach what lies beneath.
  LayerTouch touches;
  touches.attach(this, false);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_LEGION_Z, -1, kName);
  return true;
}

// Null when the button cannot be made, which the callers check. The caption is a child named
// "title", by which selectEvent finds it to change its text.
CNodeButton* SearchLegionLayer::createButton(const std::string& title, const std::string& name) {
  return olderlegion::titledButton(title, name, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
}

// Makes the row of one legion: a touchable layout with five texts and, when it can be made, the
// apply button. The row is returned without a parent, and the caller adds it to the list.
engine::ui::Widget* SearchLegionLayer::initMode(const msg::search_legion_reply_legion_info& entry) {
  auto* row = engine::ui::Layout::create();
  const float bw = m_pBg->getBoundingBox().size.width;
  row->setContentSize(engine::Size(bw - 20, 45));
  row->setClippingEnabled(true);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("btn_bg.png");
  row->setTouchEnabled(true);
  row->setName("layout_btn");
  setUserInt(row, entry.id());
  row->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  const float w = row->getContentSize().width, h = row->getContentSize().height;
  std::string members;
  ShareFunction::formatInts("%d/%d", {entry.num_cur(), entry.num_max()}, members);
  // The x values are tenths of the row: in a row 600 wide they are 60, 180, 300 and twice 420. The
  // last two cells share 420 and are anchored at opposite edges, so the level ends where the rank
  // begins and the two read as one column.
  const struct {
    std::string s;
    float x;
    engine::Vec2 anchor;
  } cells[] = {{entry.title(), w / 10, {0.5f, 0.5f}},
               {ShareFunction::formatInt("%d", entry.id()), w * 3 / 10, {0.5f, 0.5f}},
               {members, w * 5 / 10, {0.5f, 0.5f}},
               {ShareFunction::formatInt(" %d ", entry.apply_lv()), w * 7 / 10, {1, 0.5f}},
               {ShareFunction::formatInt(" %d ", entry.apply_rank()), w * 7 / 10, {0, 0.5f}}};
  for (const auto& c : cells) {
    auto* t = text(c.s, 15);
    t->setAnchorPoint(c.anchor);
    t->setPosition(engine::Vec2(c.x, h / 2));
    row->addChild(t);
  }
  // Any value but 0 gives title 494 and the name "applying_btn", whose tap only shows a prompt.
  // Greying goes by the value 1 alone, so a 2 would read as applied without being greyed.
  const bool applied = entry.apply_stat() != 0;
  if (CNodeButton* apply = createButton(CMsgTxt::getMsgTxt(applied ? 494 : 493), applied ? "applying_btn" : "unapply_btn")) {
    apply->setScale(0.2f);
    apply->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
    apply->setPosition(engine::Vec2(w * 9 / 10 + 20, h / 2));
    // selectEvent reads this id back, so an application does not depend on the row's place in the
    // list.
    setUserInt(apply, entry.id());
    if (entry.apply_stat() == 1) ShareFunction::addNodeGray(apply);
    row->addChild(apply);
  }
  return row;
}

// Call it after a new reply is stored. The old rows go first, since rows are only appended and
// legions would otherwise show twice. Button states set by taps are lost with them, and apply_stat
// of the stored reply decides anew.
void SearchLegionLayer::updateLeginList() {
  engine::log("updateLeginList");
  if (m_pListView == nullptr) return;
  m_pListView->removeAllItems();
  for (const auto& legion : IPublicData::m_search_legion_info.legions())
    m_pListView->pushBackCustomItem(initMode(legion));
}

void SearchLegionLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::ui::Widget*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  // Null for senders without a caption, such as the rows and the close button, so it is checked
  // before use.
  auto* title = dynamic_cast<engine::ui::Text*>(node->getChildByName("title"));
  if (name == "close_btn") {
    closeSelf();
  } else if (name == "serach_btn") {
    const std::string keyword = m_pNameBox != nullptr ? m_pNameBox->getText() : std::string();
    // An empty keyword sends nothing, and the rows stay as they are.
    if (keyword.empty()) {
      LegionBaseLayer::showTips(CMsgTxt::getMsgTxt(155));
      return;
    }
    auto request = baserequests::WithIdentity<msg::search_legion_send>();
    request.set_keyword(keyword);
    // Both are required by the message: those of the live keyword search.
    request.set_type(2);
    request.set_lastlegionid(0);
    baserequests::Send(71, request);
  } else if (name == "alllegion_btn") {
    // The new name is the toggle's state: the next tap takes the "canjion_btn" branch, which puts
    // name and title back.
    node->setName("canjion_btn");
    if (title != nullptr) title->setString(CMsgTxt::getMsgTxt(446));
  } else if (name == "canjion_btn") {
    node->setName("alllegion_btn");
    if (title != nullptr) title->setString(CMsgTxt::getMsgTxt(426));
  } else if (name == "create_btn") {
    FoundLegionLayer::create();
    closeSelf();
  } else if (name == "layout_btn") {
    engine::log("layout_btn:%d", m_pListView != nullptr ? static_cast<int>(m_pListView->getCurSelectedIndex()) : -1);
  } else if (name == "unapply_btn") {
    // The row's own legion, not an index into a reply that may have been
    // replaced since the row was made.
    const int legion = userInt(node);
    if (!listed(legion)) {
      engine::log("SearchLegionLayer: legion %d is no longer listed", legion);
      return;
    }
    legionrequests::sendJoinApply(legion);
    // The new name sends the next tap to the "applying_btn" branch, so this button applies only
    // once until the list is rebuilt.
    node->setName("applying_btn");
    ShareFunction::addNodeGray(node);
  } else if (name == "applying_btn") {
    CPromptMsg::createMsg(495);
  }
}

// Claims the touch so that its end arrives in onTouchEnded, where a touch outside closes the
// screen.
bool SearchLegionLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void SearchLegionLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  PanelFrame::closeOnTouchOutside(this, m_pBg, touch);
}

void SearchLegionLayer::closeSelf() { PanelFrame::closeSelf(this); }
