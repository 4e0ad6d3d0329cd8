/*
 * Builds the general panel of a building: a strip of generals, a card for the selected one, and a
 * detail area that shows either attributes or skills. The function view sends request 184, and
 * resfreshUI turns the reply into the lists, the strip and the selection that the other methods
 * work from. Touches on tabs, strip items and action buttons change the current tab, general or
 * slot, or send a request or open a GeneralBagLayer. Replies that concern one record or count come
 * back through resfreshGeneral and the update methods, which edit the same lists. The info and
 * upgrade views skip this and add their own lines to the base class's layers.
 */
#include "generals/GeneralInfoLayer.h"

#include <algorithm>
#include <cmath>

#include "base/BaseRequests.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "data/UIConfig.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/SpriteFrameCache.h"
#include "engine/ui/Button.h"
#include "engine/ui/Helper.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ListView.h"
#include "engine/ui/LoadingBar.h"
#include "generals/GeneralBagLayer.h"
#include "generals/GeneralUserData.h"
#include "widgets/UserInt.h"
#include "widgets/CNodeButton.h"
#include "widgets/CTipsLayer.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/LevelUpLayer.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using engine::ui::Widget;

namespace {
const char* const kName = "GeneralInfoLayer";
const char* const kFont = "Microsoft YaHei";
// Tags of the level and state labels that setIcon puts on a strip item. Both hang on the same
// parent, so the two values must differ for a search by tag to tell them apart.
constexpr int kLevelTag = 213;
constexpr int kStatTag = 214;
constexpr const char* kCdKey = "GeneralInfoLayer.updateCD";

// Puts RESOLUTION into the pattern's %d, which picks the sheet made for the current picture class.
std::string sheet(const char* pattern) { return ShareFunction::formatInt(pattern, RESOLUTION); }
}  // namespace

GeneralInfoLayer* GeneralInfoLayer::createWithType(int entityId, int view) {
  GeneralInfoLayer* panel =
      openFrame<GeneralInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, kName);
  // A failed opening leaves the pointer to the earlier panel as it was.
  if (panel != nullptr) m_pGeneralInfoLayer = panel;
  return panel;
}

// Only the panel that stands in the scene: one that left it while something
// still holds it hears no general reply.
GeneralInfoLayer* GeneralInfoLayer::getGeneralInfoLayer() {
  GeneralInfoLayer* panel = m_pGeneralInfoLayer;
  return panel != nullptr && panel->isShown() ? panel : nullptr;
}

GeneralInfoLayer::~GeneralInfoLayer() {
  // A newer panel may have taken over the pointer by the time this one dies. Then the pointer must
  // stay, and Lua is not told that the layer closed, since another one is open under the same tag.
  if (m_pGeneralInfoLayer == this) {
    m_pGeneralInfoLayer = nullptr;
    LuaFunc::callLayerClose(LAYER_TAG_BUILDING_INFO);
  }
}

// Experience needed at this level. The working level g is level + 1, capped at 10 * type + 10, and
// the result is (g + star) squared times (g - 1). Level 4, type 0, star 1 gives g = 5 and 36 * 4 =
// 144; level 12, type 0, star 0 is capped at g = 10 and gives 100 * 9 = 900. Level 0 gives g = 1
// and so 0, which callers must not divide by. The sum runs in double because the product can pass
// the range of int.
int GeneralInfoLayer::experienceNeed(int level, int type, int star) {
  const double g = std::min(static_cast<double>(level) + 1, 10.0 * type + 10);
  const double need = (g + star) * (g + star) * (g - 1);
  return saturate::truncToInt(need);
}

// Null while the index lies outside the list, as with an empty one. The result points into
// m_generals, so it must not be kept across a resfreshUI, which refills that vector; callbacks
// that run later copy the id instead.
const msg::general_info* GeneralInfoLayer::selected() const {
  if (m_nCurIndex < 0 || m_nCurIndex >= static_cast<int>(m_generals.size())) return nullptr;
  return &m_generals[static_cast<size_t>(m_nCurIndex)];
}

// The name is more than a label: setTabLooks and showBasicInfo compare it with "left_btn" and
// "right_btn" to learn which tab is current, so it must change in those places too.
engine::ui::Button* GeneralInfoLayer::tabButton(const std::string& picture,
                                                const std::string& item, const std::string& name,
                                                int text) {
  auto* tab = engine::ui::Button::create(picture, picture, picture, Widget::TextureResType::PLIST);
  tab->setPosition(uiPos(item));
  tab->setAnchorPoint(Vec2(0, 0));
  tab->setName(name);
  tab->setTitleText(CMsgTxt::getMsgTxt(text));
  tab->setTitleFontName(kFont);
  tab->setTitleFontSize(36 * uiScale());
  tab->addTouchEventListener(
      [this](engine::Ref* s, Widget::TouchEventType t) { switchBetweenMsgAndSkill(s, t); });
  if (m_pBg != nullptr) m_pBg->addChild(tab);
  return tab;
}

// The info and upgrade views return early, with no request sent and no countdown scheduled. The
// function view builds just the fixed parts here; strip, card and details wait for the reply to
// 184.
void GeneralInfoLayer::initInfoData() {
  if (m_nViewType != VIEW_FUNCTION) {
    initBaseInfo();
    if (m_nViewType == VIEW_INFO) createMSGLayer();
    if (m_nViewType == VIEW_UPGRADE) createLevelUpLayer();
    setTag(LAYER_TAG_BUILDING_INFO);
    return;
  }
  for (const char* pattern : {"ui/mbzs_general@%d.plist", "ui/ui_general@%d.plist"}) {
    const std::string plist = sheet(pattern);
    engine::SpriteFrameCache::getInstance()->removeSpriteFramesFromFile(plist);
    loadSheet(plist, kName);
  }
  showArmyInfoPanel();
  m_pLeftBtn = tabButton("tyan_top_btn_s.png", "boss_left", "left_btn", 579);
  for (int i = 0; i < 3; ++i) {
    engine::Sprite* deco = frameSprite("jtz_zklb1_bgk.png");
    const engine::Size size = m_pLeftBtn->getContentSize();
    // The three ornaments divide the tab into quarters: a width of 200 puts them at 50, 100 and
    // 150.
    deco->setPosition(Vec2(size.width * (i + 1) / 4, size.height / 2));
    m_pLeftBtn->addChild(deco);
  }
  // Set before the first reply can arrive, so that the first general is drawn with its attributes
  // and setTabLooks has a current tab to compare.
  m_pCurTab = m_pLeftBtn;
  m_pRightBtn = tabButton("tyan_top_btn_n.png", "boss_right", "right_btn", 580);
  std::string title;
  ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {m_nBuildLv}, m_sName, title);
  setAnTitle(title);

  const Vec2 actionAt = uiPos("boss_lv_btn");
  float x = actionAt.x;
  // The tag also selects the text: 100 to 102 give texts 363 to 365. x runs on by the box width,
  // the text width and 10; the text starts 5 past its box, so a box of 40 and a text of 100 move x
  // by 150 and leave a gap of 5 before the next box.
  for (int tag = 100; tag <= 102; ++tag) {
    auto* box = engine::ui::CheckBox::create(
        "jtz_czmd_czxz_bgk.png", "jtz_czmd_czxz_bgk.png", "jtz_czmd_czxz_tb.png",
        "jtz_czmd_czxz_bgk.png", "jtz_czmd_czxz_bgk.png", Widget::TextureResType::PLIST);
    box->setSelected(false);
    box->setAnchorPoint(Vec2(0, 0));
    box->setVisible(false);
    box->setTag(tag);
    // Just above the action button (100 high) at every class.
    box->setPosition(Vec2(x, actionAt.y + 110 * uiScale()));
    engine::Label* text = label(CMsgTxt::getMsgTxt(tag + 263), 36);
    text->setAnchorPoint(Vec2(0, 0.5f));
    const engine::Size size = box->getContentSize();
    text->setPosition(Vec2(size.width + 5, size.height / 2));
    box->addChild(text, 100);
    box->addEventListener(
        [this](engine::Ref* b, engine::ui::CheckBox::EventType t) { CheckBoxChangeEvent(b, t); });
    if (m_pBg != nullptr) m_pBg->addChild(box, 100);
    m_vecStatBoxes.push_back(box);
    x += size.width + text->getContentSize().width + 10;
  }

  // Shared look of the two large buttons. Both report to selectAddEvent, which decides by the
  // button's user int and not by its name.
  auto actionButton = [this](const std::string& picture, const std::string& item,
                             const std::string& name) {
    auto* button =
        engine::ui::Button::create(picture, picture, picture, Widget::TextureResType::PLIST);
    button->setScale9Enabled(true);
    button->setCapInsets(engine::Rect(40 * uiScale(), 40 * uiScale(), 100 * uiScale(), 30 * uiScale()));
    button->setContentSize(engine::Size(260, 100) * uiScale());
    button->setAnchorPoint(Vec2(0, 0));
    button->setPosition(uiPos(item));
    button->setName(name);
    button->setPressedActionEnabled(true);
    button->setTitleFontName(kFont);
    button->setTitleFontSize(36 * uiScale());
    button->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { selectAddEvent(s, t); });
    if (m_pBg != nullptr) m_pBg->addChild(button, 100);
    return button;
  };
  m_pActionBtn = actionButton("tyan_ls_btn.png", "boss_lv_btn", "lvup_btn");
  engine::ui::Button* search = actionButton("tyan_hs_btn.png", "boss_get_btn", "get_btn");
  search->setTitleText(CMsgTxt::getMsgTxt(587));
  // selectAddEvent handles 208 before it asks for a selected general, so the search button works
  // with an empty list too.
  setUserInt(search, 208);

  // The detail panel's box in m_pBg's coordinates, which places the page arrows at its sides.
  // Without a panel it is an empty rectangle and both arrows land at the origin.
  const engine::Rect area =
      m_pDetailPanel != nullptr ? m_pDetailPanel->getBoundingBox() : engine::Rect();
  for (int dir : {-1, 1}) {
    engine::Sprite* arrow = frameSprite("tyan_mbqh_right_btn.png");
    if (dir < 0) arrow->setFlippedX(true);
    CNodeButton* button = CNodeButton::create(arrow, nullptr, nullptr);
    if (button == nullptr) continue;
    // selectItemEvent recognises the arrows by the "skill_page_" in their names.
    button->setName(dir < 0 ? "skill_page_left_btn" : "skill_page_right_btn");
    // Anchored on the edge that faces the panel, so each arrow stands outside it and covers none
    // of its content.
    button->setAnchorPoint(dir < 0 ? Vec2(1, 0.5f) : Vec2(0, 0.5f));
    button->setPosition(Vec2(dir < 0 ? area.getMinX() : area.getMaxX(), area.getMidY()));
    // The step, -1 or 1, that selectItemEvent adds to the current slot.
    setUserInt(button, dir);
    button->setPressedActionEnabled(true);
    button->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { selectItemEvent(s, t); });
    button->setVisible(false);
    if (m_pBg != nullptr) m_pBg->addChild(button, 100);
    (dir < 0 ? m_pPageLeftBtn : m_pPageRightBtn) = button;
  }

  baserequests::Send(184, baserequests::WithIdentity<msg::get_general_info_send>());
  // updateCD takes 1 off each running countdown per call, so this interval must stay at one second
  // for the countdowns to be in seconds.
  schedule([this](float dt) { updateCD(dt); }, 1.0f, kCdKey);
  setTag(LAYER_TAG_BUILDING_INFO);
}

// Replaces the four lists with the reply's and rebuilds the strip in sorted order. The current
// index is kept and is read as a position in the new order. With no generals, selected() is null
// and no card is drawn.
void GeneralInfoLayer::resfreshUI(const msg::get_general_info_reply& reply) {
  m_generals.assign(reply.general_list().begin(), reply.general_list().end());
  m_spirits.assign(reply.spirits().begin(), reply.spirits().end());
  m_skillBooks.assign(reply.skills().begin(), reply.skills().end());
  m_expBooks.assign(reply.books().begin(), reply.books().end());
  // Higher levels first; equal levels by id, so that one reply always gives
  // one order.
  std::sort(m_generals.begin(), m_generals.end(),
            [](const msg::general_info& a, const msg::general_info& b) {
              if (a.level() != b.level()) return a.level() > b.level();
              return a.id() < b.id();
            });
  // The old items go with the list below; the selection must not outlive them.
  setCurSelectItem(nullptr);
  std::vector<engine::Node*> items;
  items.reserve(m_generals.size());
  for (size_t i = 0; i < m_generals.size(); ++i) {
    const msg::general_info& g = m_generals[i];
    CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
    if (item == nullptr) continue;
    setIcon(item, ShareFunction::formatInt("head_%d.png", g.gid()), g.level(), g.stat());
    // The same limit as in showGeneralInfo: a state up to 99 is greyed here and gets no level
    // badge or experience bar there.
    if (g.stat() <= 99) ShareFunction::addNodeGray(item);
    item->setTag(saturate::add(g.id(), 1000));
    // The item carries the general's id, not its position; selectItemEvent looks the id up in
    // m_generals.
    setUserInt(item, g.id());
    item->addTouchEventListener(
        [this](engine::Ref* s, Widget::TouchEventType t) { selectItemEvent(s, t); });
    // Compares the position in m_generals, not in items, so an item that could not be created does
    // not shift the selection to a neighbour.
    if (static_cast<int>(i) == m_nCurIndex) setCurSelectItem(item);
    items.push_back(item);
  }
  initAttachListView(items);
  if (const msg::general_info* g = selected()) showGeneralInfo(*g);
  // Lua hears of the opening after the first list is laid out; later replies find the flag set and
  // do not report it again.
  if (!m_bLayerOpenSent) {
    m_bLayerOpenSent = true;
    LuaFunc::callLayerOpen(LAYER_TAG_BUILDING_INFO);
  }
}

void GeneralInfoLayer::setIcon(CNodeButton* item, const std::string& picture, int level,
                               int stat) {
  if (item == nullptr) return;
  const engine::Size size = item->getContentSize();
  const Vec2 centre(size.width / 2, size.height / 2);
  // The picture is named from the server's number: a missing one is left out.
  if (engine::Sprite* icon = frameSpriteIfAny(picture, kName)) {
    icon->setPosition(centre);
    icon->setName("icon");
    // The icon goes under the button's normal picture if there is one, otherwise straight onto the
    // item.
    engine::Node* normal = item->getNodeNormal();
    (normal != nullptr ? normal : static_cast<engine::Node*>(item))->addChild(icon);
  }
  engine::Sprite* select = frameSprite("tymb_dwtb_dbgk_s.png");
  select->setName("select");
  select->setPosition(centre);
  select->setVisible(false);
  item->addChild(select);
  std::string text;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {level}, text);
  engine::Label* lv = label(text, 36);
  lv->setAnchorPoint(Vec2(1, 0));
  lv->setPosition(Vec2(size.width - 2, 2));
  lv->setTag(kLevelTag);
  item->addChild(lv);
  // Text number 0 means that the state has nothing to show, so no label is made.
  if (generaldata::statText(stat) != 0) {
    engine::Label* state = label(CMsgTxt::getMsgTxt(generaldata::statText(stat)), 36);
    state->setAnchorPoint(Vec2(0, 0));
    state->setPosition(Vec2(2, 2));
    state->setTag(kStatTag);
    item->addChild(state);
  }
}

// Draws the whole card anew. Portrait, stars, badge, bar and name hang below the card sprite, so
// removing the old card clears them together. The details are not part of the card and are redrawn
// by showBasicInfo.
void GeneralInfoLayer::showGeneralInfo(const msg::general_info& g) {
  if (m_pBuildSp != nullptr) {
    m_pBuildSp->removeFromParent();
    m_pBuildSp = nullptr;
  }
  engine::Sprite* card = frameSpriteOrEmpty(ShareFunction::formatInt("box_%d.png", g.type()), kName);
  card->setName("general_card");
  card->setScale(0.9f);
  card->setPosition(uiPos("build_bg5"));
  if (m_pBg != nullptr) m_pBg->addChild(card);
  m_pBuildSp = card;
  engine::Sprite* portrait = frameSpriteOrEmpty(ShareFunction::formatInt("full_%d.png", g.gid()), kName);
  portrait->setName("portrait");
  portrait->setPosition(
      Vec2(card->getContentSize().width / 2, card->getContentSize().height / 2));
  card->addChild(portrait);
  // Star pictures count from 1 and types from 0: type 2 uses star_fill_3.png and star_3.png.
  const int starPicture = saturate::add(g.type(), 1);
  float y = 390;
  // Five slots from the bottom up, the first g.star() of them filled: 3 stars fill the lowest
  // three, and a count above 5 still draws five. The next centre lies 10 above the top of the slot
  // before, so a slot 40 high at 390 puts the next one at 420.
  for (int i = 0; i < 5; ++i) {
    engine::Sprite* slot = frameSprite(ShareFunction::formatInt("star_fill_%d.png", starPicture));
    slot->setName("star_slot");
    slot->setPosition(Vec2(100, y));
    portrait->addChild(slot);
    if (i < g.star()) {
      engine::Sprite* star = frameSprite(ShareFunction::formatInt("star_%d.png", starPicture));
      star->setName("star");
      star->setPosition(slot->getPosition());
      portrait->addChild(star);
    }
    y = slot->getBoundingBox().getMaxY() + 10;
  }
  if (g.stat() > 99) {
    engine::Sprite* badge = frameSprite(ShareFunction::formatInt("lv_%d.png", g.type()));
    badge->setName("level_badge");
    badge->setAnchorPoint(Vec2(0, 0));
    badge->setPosition(Vec2(130, 40));
    portrait->addChild(badge);
    const engine::Size bs = badge->getContentSize();
    engine::Label* level = label(ShareFunction::formatInt("%d", g.level()), 34);
    level->setPosition(Vec2(bs.width / 2, bs.height / 2));
    badge->addChild(level);
    // Serves both the bar and the "have/need" text. The cast to float below keeps the fraction
    // that an integer division would drop: 36 of 144 gives 25 percent.
    const int need = experienceNeed(g.level(), g.type(), g.star());
    engine::Sprite* barBg = frameSprite("zjm_jdt_bg.png");
    barBg->setAnchorPoint(Vec2(0, 0.5f));
    barBg->setPosition(Vec2(bs.width, bs.height / 2));
    badge->addChild(barBg);
    auto* bar = engine::ui::LoadingBar::create("zjm_jdt_hs.png", Widget::TextureResType::PLIST);
    bar->setName("exp_bar");
    bar->setAnchorPoint(Vec2(0, 0));
    bar->setPosition(Vec2(0, -1));
    bar->setDirection(engine::ui::LoadingBar::Direction::LEFT);
    // A level-0 record needs nothing: its bar is full rather than a division
    // by zero.
    bar->setPercent(need < 1 ? 100.f : static_cast<float>(g.exp()) / need * 100.f);
    barBg->addChild(bar);
    std::string text;
    ShareFunction::formatInts("%d/%d", {g.exp(), need}, text);
    engine::Label* exp = label(text, 30);
    exp->setName("exp_lab");
    exp->setAnchorPoint(Vec2(0, 0.5f));
    exp->setPosition(Vec2(5, barBg->getContentSize().height / 2));
    barBg->addChild(exp);
  }
  engine::Label* name = label(g.name(), 48);
  name->setName("general_name");
  name->setColor(engine::Color3B(255, 215, 0));
  name->setAnchorPoint(Vec2(0.5f, 0));
  name->setPosition(Vec2(portrait->getContentSize().width / 2, 100));
  portrait->addChild(name);
  showBasicInfo(g);
  setTabLooks();
}

// Reads the current tab from its name and swaps the two pictures. The same picture goes into all
// three button states, so a press does not change a tab's look. Does nothing until both tabs
// exist.
void GeneralInfoLayer::setTabLooks() {
  if (m_pLeftBtn == nullptr || m_pRightBtn == nullptr || m_pCurTab == nullptr) return;
  const bool left = m_pCurTab->getName() == "left_btn";
  const std::string on = "tyan_top_btn_s.png", off = "tyan_top_btn_n.png";
  m_pLeftBtn->loadTextures(left ? on : off, left ? on : off, left ? on : off,
                           Widget::TextureResType::PLIST);
  m_pRightBtn->loadTextures(left ? off : on, left ? off : on, left ? off : on,
                            Widget::TextureResType::PLIST);
}

// Clears the details and redraws them for the current tab. The buttons in m_vecAddBtns are taken
// down one by one after the panel is emptied, so they must not be children of that panel, or the
// loop would touch nodes already released. The vector is cleared at once, as its pointers are dead
// afterwards.
void GeneralInfoLayer::showBasicInfo(const msg::general_info& g) {
  if (m_pDetailPanel != nullptr) m_pDetailPanel->removeAllChildren();
  for (engine::Node* button : m_vecAddBtns) button->removeFromParent();
  m_vecAddBtns.clear();
  if (m_pCurTab != nullptr && m_pCurTab->getName() == "right_btn")
    drawSkills(g);
  else
    drawAttributes(g);
}

void GeneralInfoLayer::switchBetweenMsgAndSkill(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* tab = dynamic_cast<engine::Node*>(sender);
  // A second touch on the current tab is dropped, which spares a redraw.
  if (tab == nullptr || tab == m_pCurTab) return;
  m_pCurTab = tab;
  setTabLooks();
  // Without a selected general the tab still changes; the details follow when a general is shown.
  if (const msg::general_info* g = selected()) showBasicInfo(*g);
}

// The detail area's top-left corner as a world point, the form the bag expects for its own corner.
// The box is in m_pBg's coordinates, so m_pBg has to do the conversion.
Vec2 GeneralInfoLayer::bagPosition() const {
  if (m_pDetailPanel == nullptr || m_pBg == nullptr) return Vec2();
  const engine::Rect box = m_pDetailPanel->getBoundingBox();
  return m_pBg->convertToWorldSpace(Vec2(box.getMinX(), box.getMaxY()));
}

// Serves three kinds of sender, told apart by name: page arrows, the wash button and, for what
// remains, strip items. The first two must return before setCurSelectItem, or a button would
// become the selected item.
void GeneralInfoLayer::selectItemEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  if (name.find("skill_page_") != std::string::npos) {
    if (selected() == nullptr) return;
    // Slots run from 0 to 3 and do not wrap: a step of 1 from slot 3 stays at 3, and a step of -1
    // from slot 0 stays at 0.
    m_nCurSlot = std::min(std::max(m_nCurSlot + userInt(node), 0), 3);
    showBasicInfo(*selected());
    return;
  }
  if (name == "wash_point") {
    const msg::general_info* g = selected();
    if (g == nullptr) return;
    CTipsLayer* tips = CTipsLayer::create();
    if (tips == nullptr) return;
    tips->setLocalZOrder(LAYER_TAG_PROMPT_Z);
    std::string text;
    ShareFunction::formatInts(CMsgTxt::getMsgTxt(897), {g->wash_diamond()}, text);
    tips->setDesc(text);
    tips->setBtnName(CMsgTxt::getMsgTxt(221));
    tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
    // The prompt answers later, when the list may have been refilled or the panel closed. The
    // callback therefore holds a copy of the id and neither the record's pointer nor this.
    const int id = g->id();
    tips->setCallFunc([id] {
      auto wash = baserequests::WithIdentity<msg::general_wash_point_send>();
      wash.set_id(id);
      baserequests::Send(183, wash);
    });
    return;
  }
  setCurSelectItem(node);
  const int id = userInt(node);
  if (id <= 0) return;
  for (size_t i = 0; i < m_generals.size(); ++i) {
    if (m_generals[i].id() != id) continue;
    m_nCurIndex = static_cast<int>(i);
    // Another general starts at its first slot; this must come before the drawing, which may show
    // the slot.
    m_nCurSlot = 0;
    showGeneralInfo(m_generals[i]);
    return;
  }
}

// Carries out the action number in the button's user int: 203 and 209 open a bag, 204 to 207 spend
// points, 208 opens the search and 210 upgrades a skill. Numbers outside these do nothing.
void GeneralInfoLayer::selectAddEvent(engine::Ref* sender, Widget::TouchEventType type) {
  if (type != Widget::TouchEventType::ENDED) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const Vec2 bagPos = bagPosition();
  const int action = userInt(node);
  if (action == 208) {
    openSearch();
    return;
  }
  const msg::general_info* g = selected();
  if (g == nullptr) return;
  const int id = g->id();
  switch (action) {
    // One touch spends one point: 204 on attack, 205 on defence, 206 on speed. The record is not
    // changed here; new values arrive through resfreshGeneral.
    case 204:
    case 205:
    case 206: {
      auto add = baserequests::WithIdentity<msg::general_add_point_send>();
      add.set_id(id);
      if (action == 204) add.set_atk_add(1);
      if (action == 205) add.set_def_add(1);
      if (action == 206) add.set_speed_add(1);
      baserequests::Send(177, add);
      break;
    }
    case 207: {
      CTipsLayer* tips = CTipsLayer::create();
      if (tips == nullptr) return;
      tips->setLocalZOrder(LAYER_TAG_PROMPT_Z);
      tips->setDesc(CMsgTxt::getMsgTxt(896));
      tips->setBtnName(CMsgTxt::getMsgTxt(221));
      tips->setCancelBtnName(CMsgTxt::getMsgTxt(222));
      // As with the wash prompt, the id is captured by value, and nothing is sent until the player
      // confirms.
      tips->setCallFunc([id] {
        auto add = baserequests::WithIdentity<msg::general_add_point_send>();
        add.set_id(id);
        add.set_auto_add(1);
        baserequests::Send(177, add);
      });
      tips->setTwoBtnType();
      break;
    }
    // The bag is created with its own copy of the general and gets its items in a second step. The
    // type must fit the list: 0 goes with experience books, 1 with spirits.
    case 203:
      if (GeneralBagLayer* bag = GeneralBagLayer::createWithType(0, *g, bagPos))
        bag->setItem(m_expBooks);
      break;
    case 209:
      if (GeneralBagLayer* bag = GeneralBagLayer::createWithType(1, *g, bagPos))
        bag->setItem(m_spirits);
      break;
    case 210:
      upgradeSkill(bagPos);
      break;
    default:
      break;
  }
}

// Takes over one changed record; an id not in the list is ignored. Old and new are compared before
// the old one is overwritten, as the level-up and star-up layers need both. The list is not sorted
// again, so m_nCurIndex keeps its meaning.
void GeneralInfoLayer::resfreshGeneral(const msg::general_info& g) {
  auto it = std::find_if(m_generals.begin(), m_generals.end(),
                         [&](const msg::general_info& e) { return e.id() == g.id(); });
  if (it == m_generals.end()) return;
  // The level is checked first: a record that rises in both level and type shows just the level-up
  // layer. The points passed on are the gain, so 3 free points before and 8 now give 5. The old
  // count is widened before its sign is turned, since the lowest int has no positive counterpart.
  if (it->level() < g.level()) {
    LevelUpLayer::createLevelUpLayer(
        it->level(), g.level(),
        saturate::add(g.free_point(), -static_cast<long long>(it->free_point())));
  } else if (it->type() < g.type()) {
    LevelUpLayer::createStarUpLayer(*it, g);
  }
  *it = g;
  showGeneralInfo(*it);
}

// Replaces the whole list, unlike updateSpiritNum and updateSkillbookNum, which change one entry.
// The next bag opened from this panel is filled from it.
void GeneralInfoLayer::updateExpbookNum(const std::vector<msg::general_book>& books) {
  m_expBooks = books;
}

void GeneralInfoLayer::updateSkillbooks(const std::vector<msg::general_skill>& books) {
  m_skillBooks = books;
}

// The number is the new total, not a difference: with 5 held, a message of 3 leaves 3. An entry
// that falls to 0 stays in the list.
void GeneralInfoLayer::updateSpiritNum(const msg::general_spirit& spirit) {
  for (msg::general_spirit& e : m_spirits) {
    if (e.type() != spirit.type()) continue;
    e.set_num(spirit.num());
    return;
  }
  // A kind the list did not hold yet (its first spirit) is held from now on.
  m_spirits.push_back(spirit);
}

// Id and level together identify a book, so the same skill at two levels makes two entries, each
// with its own total.
void GeneralInfoLayer::updateSkillbookNum(const msg::general_skill& book) {
  for (msg::general_skill& e : m_skillBooks) {
    if (e.id() != book.id() || e.level() != book.level()) continue;
    e.set_num(book.num());
    return;
  }
  // A book handed back by a take-off, of a level not held before.
  m_skillBooks.push_back(book);
}

// Called once a second; the elapsed time passed in is not used. When a countdown goes from 1 to 0
// the percent is cleared before the bag is told, so the bag gets that final 0 once; from the next
// call on the record is skipped.
void GeneralInfoLayer::updateCD(float /*dt*/) {
  GeneralBagLayer* bag = GeneralBagLayer::getGeneralBagLayer();
  for (msg::general_info& g : m_generals) {
    if (g.bless_cd() <= 0) continue;
    g.set_bless_cd(g.bless_cd() - 1);
    if (g.bless_cd() == 0) g.set_bless_percent(0);
    // The bag hears only its own general: two generals of one kind share a
    // picture number, never a blessing.
    if (bag != nullptr && bag->getGeneral().id() == g.id())
      bag->updateCD(g.gid(), g.bless_cd(), g.bless_percent());
  }
}

// The two forms start from different nodes. With b set, a is sought under m_RootNode and b under
// the node found; with b at 0, a is sought directly under m_pBg. A step that finds nothing gives
// null.
engine::Node* GeneralInfoLayer::getUINode(int a, int b) {
  if (b != 0) {
    engine::Node* first = m_RootNode != nullptr ? m_RootNode->getChildByTag(a) : nullptr;
    return first != nullptr ? first->getChildByTag(b) : nullptr;
  }
  return m_pBg != nullptr ? m_pBg->getChildByTag(a) : nullptr;
}

// Adds a hit-point line to the base layer. A building no longer among the units shows 0.
void GeneralInfoLayer::createMSGLayer() {
  BaseInfoLayer::createMSGLayer();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* building = units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr;
  createAnList(msgOrigin(Vec2(890, 544)), CMsgTxt::getMsgTxt(550), "universal_hp_logo.png",
               building != nullptr ? building->getCurrentHp() : 0, 0);
}

// Adds the upgrade lines to the base layer, one step of 70 scaled units below the other: level,
// hit points and, for one kind of building, troops. The hit-point and troop lines take the current
// value and the gain, so 1000 now and 1200 at the next level are passed as 1000 and 200.
void GeneralInfoLayer::createLevelUpLayer() {
  BaseInfoLayer::createLevelUpLayer();
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const MapRow cur = table->getInfo(m_nNameID, m_nBuildLv);
  const MapRow next = table->getInfo(m_nNameID, m_nBuildLv + 1);
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  const int level = CBuildingData::getLv(cur);
  createAnList(o, CMsgTxt::getMsgTxt(558), "", level, level + 1);
  // At the top level there is no next row: only the level line shows a change.
  const int hp = CBuildingData::getHp(cur);
  createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", hp,
               next.empty() ? 0 : CBuildingData::getHp(next) - hp);
  // The troop line is for this one building id; others end with the hit points.
  if (m_nNameID == 10020) {
    const int troops = CBuildingData::getMaxTroops(cur);
    createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(564), "universal_troops_logo.png",
                 troops, next.empty() ? 0 : CBuildingData::getMaxTroops(next) - troops);
  }
}
