/*
 * Builds the legion screen from the stored player model and runs its member menu and dialogs.
 * Buttons, rows and menu items all report to selectEvent, which branches on the sender's node
 * name. A tap on a row stores its uid; createMenu and sendMsg then look the member up again
 * through touchedMember, so they work on the current reply. The open menu is a child of the scene
 * and not of this layer, and closeMenu is the one place that removes and releases it. After the
 * stored reply changes, updateMemberList rebuilds the rows and sets the buttons again.
 */
#include "legion/LegionLayer.h"

#include "base/BaseRequests.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Director.h"
#include "engine/core/Log.h"
#include "engine/events/Touch.h"
#include "engine/scene/LayerColor.h"
#include "engine/scene/Menu.h"
#include "engine/scene/MenuItem.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/Text.h"
#include "legion/FoundLegionLayer.h"
#include "legion/LegionBaseLayer.h"
#include "legion/LegionLogLayer.h"
#include "legion/LegionRequests.h"
#include "legion/NoticeLayer.h"
#include "legion/OlderLegionPanel.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/LayerTouch.h"
#include "widgets/PanelFrame.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

namespace {

using Member = msg::get_legion_info_reply_legion_member_info;
const char* const kFont = "Microsoft YaHei";
constexpr int kLeader = 3;

std::string txt(int id) { return CMsgTxt::getMsgTxt(id); }

engine::ui::Text* text(const std::string& s, float size) { return engine::ui::Text::create(s, kFont, uiScaled(size)); }

// Falls back to the unformatted template when the texts cannot be filled in.
std::string withTexts(int id, const std::vector<std::string>& texts) {
  std::string out;
  if (!ShareFunction::formatIntsText(txt(id), {}, texts, out)) return txt(id);
  return out;
}

int ownRank() { return IPublicData::m_legion_info.rank(); }

// Whether a screen of that class stands in the running scene. By class:
// the older log shares this screen's node name.
template <class Screen>
bool isOpen() {
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (scene == nullptr) return false;
  // Looks at direct children of the scene only; the cast also accepts classes derived from Screen.
  for (engine::Node* child : scene->getChildren())
    if (dynamic_cast<Screen*>(child) != nullptr) return true;
  return false;
}
int memberCount() { return IPublicData::m_legion_member_info.members_size(); }

}  // namespace

// Texts 484 to 487 become the names of ranks 0 to 3, read once here; rankName serves them
// afterwards.
LegionLayer::LegionLayer() {
  for (int i = 0; i < 4; ++i) m_rankNames[i] = txt(484 + i);
}

// The menu's buttons call back into this object, and the menu would outlive it in the scene, so it
// has to go first.
LegionLayer::~LegionLayer() { closeMenu(); }

// The range check protects the array, since callers pass server values and sums: promoting rank 3
// would ask for 4 and gets an empty name.
std::string LegionLayer::rankName(int legionRank) const {
  return legionRank >= 0 && legionRank < 4 ? m_rankNames[legionRank] : std::string();
}

bool LegionLayer::init() {
  if (!engine::Layer::init()) return false;
  const olderlegion::Panel panel = olderlegion::addPanel(this, "LegionLayer", "universal_info_bottom.png", 30, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  m_pBg = panel.bg;
  m_visibleSize = panel.visible;
  m_fScaleX = panel.scaleX;
  const float W = m_visibleSize.width, H = m_visibleSize.height;
  // The bounding box includes the background's scale, which the content size would not. The
  // positions below treat the background as centred on the screen, so top is its upper edge.
  const float Bw = m_pBg->getBoundingBox().size.width, Bh = m_pBg->getBoundingBox().size.height;
  const float top = H / 2 + Bh / 2;
  auto* title = text(txt(447), 22);
  title->setPosition(engine::Vec2(W / 2, top - 30));
  addChild(title);
  m_pName = text(withTexts(448, {IPublicData::m_legion_info.name()}), 20);
  m_pName->setPosition(engine::Vec2(W / 2 - Bw / 8, top - 60));
  addChild(m_pName);
  // Headers stand 60 apart, like the cells of initMode. The list begins 10 from the background's
  // left edge, so a first cell at 27 lands at 37, about under the first header at 40.
  for (int i = 0; i < 5; ++i) {
    auto* header = text(txt(449 + i), 15);
    header->setPosition(engine::Vec2(W / 2 - Bw / 2 + 40 + 60 * i, top - 90));
    addChild(header);
  }
  m_pMemberList = engine::ui::ListView::create();
  m_pMemberList->setContentSize(engine::Size(300, 250));
  m_pMemberList->setAnchorPoint(engine::Vec2(0, 1));
  m_pMemberList->setPosition(engine::Vec2(W / 2 - Bw / 2 + 10, top - 110));
  m_pMemberList->setClippingEnabled(true);
  m_pMemberList->setBounceEnabled(false);
  m_pMemberList->setDirection(engine::ui::ScrollView::Direction::VERTICAL);
  m_pMemberList->setGravity(engine::ui::ListView::Gravity::CENTER_HORIZONTAL);
  m_pMemberList->setItemsMargin(5);
  m_pMemberList->setBackGroundImageScale9Enabled(true);
  m_pMemberList->setBackGroundImage("battle_record.png");
  addChild(m_pMemberList);
  auto* noticeLabel = text(txt(458), 22);
  noticeLabel->setPosition(engine::Vec2(W / 2 + 150, H / 2 + 120));
  addChild(noticeLabel);
  for (const Member& m : IPublicData::m_legion_member_info.members()) m_pMemberList->pushBackCustomItem(initMode(m));

  const struct {
    const char* name;
    int title;
    float y;
  } buttons[] = {{"lgmanager_btn", 459, H / 2}, {"lgrecord_btn", 460, H / 2 - 50},
                 {"lgemail_btn", 464, H / 2 - 100}, {"lgquit_btn", 462, H / 2 - 150}};
  for (const auto& b : buttons) {
    CNodeButton* button = createButton(txt(b.title), b.name);
    if (button == nullptr) continue;
    button->setScale(0.3f);
    button->setPosition(engine::Vec2(W / 2 + 150, b.y));
    addChild(button);
    // Kept by pointer because nameQuitButton changes this button's name, after which a search for
    // "lgquit_btn" could miss it.
    if (std::string(b.name) == "lgquit_btn") m_pQuitBtn = button;
  }
  m_pNotice = text(IPublicData::m_legion_member_info.notice(), 13);
  m_pNotice->setName("notice_txt");
  m_pNotice->setTextAreaSize(engine::Size(160, 80));
  m_pNotice->setColor(engine::Color3B::RED);
  m_pNotice->setPosition(engine::Vec2(W / 2 + 150, H / 2 + 60));
  addChild(m_pNotice);
  // Ranks 0 and 1 see neither settings nor notice. The buttons are found by name, so this has to
  // follow the loop that adds them; updateMemberList applies the same rule.
  if (ownRank() == 0 || ownRank() == 1) {
    for (const char* hidden : {"lgmanager_btn", "lgemail_btn"})
      if (engine::Node* n = getChildByName(hidden)) n->setVisible(false);
  }
  nameQuitButton();

  LayerTouch touches;
  touches.attach(this, true);
  ScreenOpener::addToRunningScene(this, LAYER_TAG_LEGION_Z, -1, "LegionLayer");
  return true;
}

// The name set here decides which branch of selectEvent a tap takes, so it must be refreshed
// whenever the member count or the own rank changes. A leader alone gets "dismiss_btn" and text
// 496; a leader with one more member gets "lgquit_btn" and 462.
void LegionLayer::nameQuitButton() {
  if (m_pQuitBtn == nullptr) return;
  const bool dismiss = memberCount() == 1 && ownRank() == kLeader;
  m_pQuitBtn->setName(dismiss ? "dismiss_btn" : "lgquit_btn");
  if (auto* title = dynamic_cast<engine::ui::Text*>(m_pQuitBtn->getChildByName("title")))
    title->setString(txt(dismiss ? 496 : 462));
}

// The same handler serves the screen's buttons and the menu's, so the name alone decides what a
// button does.
CNodeButton* LegionLayer::createButton(const std::string& title, const std::string& name) {
  return olderlegion::titledButton(title, name, [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
}

engine::ui::Widget* LegionLayer::initMode(const Member& member) {
  auto* row = engine::ui::Layout::create();
  row->setContentSize(engine::Size(300, 45));
  row->setClippingEnabled(true);
  row->setTouchEnabled(true);
  row->setBackGroundImageScale9Enabled(true);
  row->setBackGroundImage("btn_bg.png");
  row->setName("layout_btn");
  // The uid is read back by selectEvent on a tap and by createMenu to find the row again.
  setUserInt(row, member.uid());
  row->addTouchEventListener([this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  // The third cell is the member's rank as a number, the fourth the name of the legion rank; they
  // are different fields.
  const std::string cells[] = {member.name(), ShareFunction::formatInt("%d", member.lv()),
                               ShareFunction::formatInt("%d", member.rank()), rankName(member.legion_rank()),
                               ShareFunction::formatInt("%d", member.last_time())};
  // Five columns 60 wide in a row of 300: the last is centred at 267 and spans 237 to 297.
  const float xs[] = {27, 87, 147, 207, 267};
  for (int i = 0; i < 5; ++i) {
    auto* cell = text(cells[i], 15);
    cell->setPosition(engine::Vec2(xs[i], 22.5f));
    row->addChild(cell);
  }
  return row;
}

// A fixed rule by rank, without the authority table that LegionItemLayer uses. For own rank 2, a
// member of rank 0 gives profile, promote and expel; rank 1 gives profile, demote and expel; rank
// 2 gives the profile alone. Own ranks 0 and 1 get only the profile.
std::vector<std::string> LegionLayer::offers(int R, int r) {
  std::vector<std::string> out{"checkmsg_btn"};
  if (R == 3 || (R == 2 && r < R - 1)) out.push_back("uprank_btn");
  if ((R == 3 && r != 0) || (R == 2 && r < R && r != 0)) out.push_back("downrank_btn");
  if (R == 3 || (R == 2 && r < R)) out.push_back("out_btn");
  return out;
}

// Copies the member into out, which stays untouched when the result is false. The uid may have
// left the stored list since the tap; that case is logged, while no tap at all fails silently.
bool LegionLayer::touchedMember(Member& out) const {
  if (!m_bHasTouched) return false;
  for (const Member& m : IPublicData::m_legion_member_info.members()) {
    if (m.uid() == m_nTouchedUid) {
      out = m;
      return true;
    }
  }
  engine::log("LegionLayer: member %d is no longer listed", m_nTouchedUid);
  return false;
}

void LegionLayer::closeMenu() {
  if (m_pMenu == nullptr) return;
  // Two references are given up: the scene's by the removal and the one createMenu retained by the
  // release. Clearing the pointer makes a second call harmless.
  m_pMenu->removeFromParent();
  m_pMenu->release();
  m_pMenu = nullptr;
}

void LegionLayer::createMenu() {
  // Works as a toggle: with a menu open, a tap on any row, even another one, only closes it, and
  // the next tap opens a new one.
  if (m_pMenu != nullptr) {
    closeMenu();
    return;
  }
  Member member;
  // The player's own row opens no menu, so offers() is not asked here about the player's own rank.
  if (!touchedMember(member) || member.uid() == IPublicData::m_nUID) return;
  engine::ui::Widget* row = nullptr;
  for (engine::ui::Widget* item : m_pMemberList->getItems())
    if (userInt(item) == member.uid()) row = item;
  engine::Scene* scene = engine::Director::getInstance()->getRunningScene();
  if (row == nullptr || scene == nullptr) return;

  auto* panel = engine::ui::Layout::create();
  panel->setName("member_menu");
  panel->setBackGroundColorType(engine::ui::Layout::BackGroundColorType::SOLID);
  panel->setBackGroundColor(engine::Color3B::RED);
  panel->setAnchorPoint(engine::Vec2(0, 0.5f));
  auto* name = text(member.name(), 15);
  name->setAnchorPoint(engine::Vec2(0.5f, 1));
  panel->addChild(name);
  // titles and names run in parallel; an offer finds its label by the index of its name.
  const int titles[] = {474, 475, 476, 477};
  const char* names[] = {"checkmsg_btn", "uprank_btn", "downrank_btn", "out_btn"};
  std::vector<engine::MenuItem*> items;
  for (const std::string& offer : offers(ownRank(), member.legion_rank())) {
    for (int i = 0; i < 4; ++i) {
      if (offer != names[i]) continue;
      CNodeButton* button = createButton(txt(titles[i]), names[i]);
      if (button == nullptr) continue;
      engine::MenuItemSprite* item = engine::MenuItemSprite::create(button, nullptr);
      item->setScale(0.2f);
      items.push_back(item);
    }
  }
  const float n = static_cast<float>(items.size());
  // Each item gets 30 and the member's name another 30. With four items the panel is 150 high, the
  // menu is centred at 65 and the name hangs from 145, just under the upper edge.
  panel->setContentSize(engine::Size(100, 30 * n + 30));
  engine::Menu* menu = engine::Menu::createWithArray(items);
  menu->alignItemsVertically();
  menu->setPosition(engine::Vec2(50, 15 * n + 5));
  panel->addChild(menu);
  name->setPosition(engine::Vec2(50, 30 * n + 25));
  const engine::Size rs = row->getContentSize();
  // The panel is placed in the scene, so the row's corner is first converted to world coordinates.
  // For a row of 300 by 45 the panel's left edge comes 225 to the right and its middle 27.5 up.
  const engine::Vec2 origin = row->convertToWorldSpace(engine::Vec2(0, 0));
  panel->setPosition(origin + engine::Vec2(rs.width * 3 / 4, rs.height / 2 + 5));
  scene->addChild(panel, LAYER_TAG_TRANSITION);
  // Our own reference keeps m_pMenu valid even if the scene drops its children before this layer
  // is destroyed.
  panel->retain();
  m_pMenu = panel;
}

void LegionLayer::sendMsg(int kind) {
  Member member;
  if (!touchedMember(member)) return;
  const int r = member.legion_rank();
  std::string desc;
  if (kind == 0) {
    // A leader raising a rank 2 member gets text 489, with the name only; other promotions name
    // the new rank, so rank 0 shows the name of rank 1.
    desc = r == 2 && ownRank() == kLeader
               ? withTexts(489, {member.name()})
               : withTexts(488, {member.name(), rankName(saturate::add(r, 1))});
  } else if (kind == 1) {
    // Names the rank below: a member of rank 2 is shown the name of rank 1.
    desc = withTexts(490, {member.name(), rankName(saturate::add(r, -1))});
  } else {
    desc = withTexts(491, {member.name()});
  }
  CTipsLayer* tips = LegionBaseLayer::showTips(desc);
  if (tips == nullptr) return;
  // Uid and legion are fixed when the question is asked, so a reply that arrives while the dialog
  // is open cannot redirect the request.
  const int uid = member.uid();
  const int legion = IPublicData::m_nLegion;
  // The callback uses this object, so it holds a reference for as long as the dialog keeps the
  // callback.
  auto keep = engine::hold(this);
  tips->setCallFunc([this, keep, uid, legion, kind] {
    auto request = baserequests::WithIdentity<msg::change_legion_rank_send>();
    request.set_legion_id(legion);
    request.set_target_uid(uid);
    request.set_type(kind);
    baserequests::Send(74, request);
    // The request goes out even if the screen has been closed meanwhile; only the menu needs the
    // screen to be still in place.
    if (getParent() != nullptr) closeMenu();
  });
}

void LegionLayer::updateMemberList() {
  const auto& info = IPublicData::m_legion_member_info;
  if (m_pName != nullptr) m_pName->setString(withTexts(448, {info.name()}));
  if (m_pNotice != nullptr) m_pNotice->setString(info.notice());
  if (m_pMemberList != nullptr) {
    // Old rows go first, or members would be listed twice. The stored uid of the last tap survives
    // the rebuild.
    m_pMemberList->removeAllItems();
    for (const Member& m : info.members()) m_pMemberList->pushBackCustomItem(initMode(m));
  }
  bool own = false;
  for (const Member& m : info.members()) own = own || m.uid() == IPublicData::m_nUID;
  // A list without the player's uid leaves both buttons as they were.
  if (own) {
    const bool shown = ownRank() != 0 && ownRank() != 1;
    for (const char* name : {"lgmanager_btn", "lgemail_btn"})
      if (engine::Node* n = getChildByName(name)) n->setVisible(shown);
  }
  nameQuitButton();
}

void LegionLayer::selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
  // Only a finished tap counts, and none once the screen has left the scene; the check also covers
  // taps from the menu, which hangs in the scene by itself.
  if (type != engine::ui::Widget::TouchEventType::ENDED || getParent() == nullptr) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string name = node->getName();
  if (name == "close_btn") {
    closeSelf();
  } else if (name == "lgmanager_btn") {
    closeMenu();
    // A second press opens no second screen.
    if (isOpen<FoundLegionLayer>()) return;
    if (FoundLegionLayer* settings = FoundLegionLayer::create()) settings->createLegionManangerLayer();
  } else if (name == "lgemail_btn") {
    closeMenu();
    if (!isOpen<NoticeLayer>()) NoticeLayer::create();
  } else if (name == "lgrecord_btn") {
    closeMenu();
    // Tested before sending, so a second press causes neither a second request nor a second
    // screen.
    if (isOpen<LegionLogLayer>()) return;
    auto request = baserequests::WithIdentity<msg::get_legion_log_send>();
    request.set_legion_id(IPublicData::m_nLegion);
    baserequests::Send(76, request);
    LegionLogLayer::create();
  } else if (name == "lgquit_btn") {
    closeMenu();
    // A leader cannot leave while others remain: with two or more members prompt 479 appears and
    // nothing is sent.
    if (ownRank() == kLeader && memberCount() >= 2) {
      CPromptMsg::createMsg(479);
      return;
    }
    CTipsLayer* tips = LegionBaseLayer::showTips(withTexts(480, {IPublicData::m_legion_info.name()}));
    if (tips == nullptr) return;
    const int legion = IPublicData::m_nLegion;
    // Needed because the confirmed callback also closes this screen, which may have been closed
    // already.
    auto keep = engine::hold(this);
    tips->setCallFunc([this, keep, legion] {
      legionrequests::sendQuit(legion);
      closeSelf();
    });
  } else if (name == "dismiss_btn") {
    closeMenu();
    // Checked again at the tap, because the button's name dates from the last nameQuitButton and
    // the stored rank or count may have changed since.
    if (ownRank() != kLeader || memberCount() != 1) {
      CPromptMsg::createMsg(482);
      return;
    }
    CTipsLayer* tips = LegionBaseLayer::showTips(withTexts(481, {IPublicData::m_legion_info.name()}));
    if (tips == nullptr) return;
    const int legion = IPublicData::m_nLegion;
    // Captures only the legion id: the callback does not touch the screen, so no reference is
    // held.
    tips->setCallFunc([legion] { legionrequests::sendDismiss(legion); });
  } else if (name == "layout_btn") {
    // Stored before createMenu, which reads it; the menu's rank changes later use the same uid.
    m_nTouchedUid = userInt(node);
    m_bHasTouched = true;
    createMenu();
  } else if (name == "checkmsg_btn") {
    closeMenu();
  } else if (name == "uprank_btn") {
    sendMsg(0);
  } else if (name == "downrank_btn") {
    sendMsg(1);
  } else if (name == "out_btn") {
    sendMsg(2);
  }
}

bool LegionLayer::onTouchBegan(engine::Touch*, engine::Event*) { return true; }

void LegionLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pBg == nullptr) return;
  // The background's box is in this layer's coordinates, so the touch point is converted before
  // the test.
  if (m_pBg->getBoundingBox().containsPoint(convertToNodeSpace(touch->getLocation()))) {
    closeMenu();
  } else {
    closeSelf();
  }
}

void LegionLayer::closeSelf() {
  // Closing the screen would leave the menu standing in the scene, so it is closed first.
  closeMenu();
  PanelFrame::closeSelf(this);
}
