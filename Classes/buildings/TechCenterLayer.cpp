/*
 * Fills a panel with an item per troop kind and keeps one of them selected. Building the list or
 * tapping an item runs the same three steps in order: setCurSelectItem, showArmyNextLv,
 * updataArmyPoint. The second makes the shared widgets on its first run and stores the selected
 * kind, its level and its top level; the third relies on that top level to choose between the
 * upgrade button and a tip. Tapping the button leads to armyLvUp, which works from the stored kind
 * and level, sends the request and fills in the shared upgrade record.
 */
#include "buildings/TechCenterLayer.h"

#include <cstdlib>
#include <vector>

#include "base/BaseRequests.h"
#include "base/CBaseLayer.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInterval.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/Layout.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/CPromptMsg.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const char* const kName = "TechCenterLayer";
const char* const kFont = "Microsoft YaHei";
const engine::Color3B kRed(255, 0, 0);
const engine::Color3B kWhite(255, 255, 255);

// The level the player holds of a kind, 1 when the kind is not held.
int heldLevel(int kind, bool* held = nullptr) {
  if (held != nullptr) *held = false;
  for (const msg::army_info& army : IPublicData::m_corps_info.army_list())
    if (army.id() == kind) {
      if (held != nullptr) *held = true;
      return army.lv();
    }
  return 1;
}

// An absent table gives an empty row, the same answer callers test for with empty().
MapRow corpsRow(int kind, int level) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  return corps != nullptr ? corps->getInfo(kind, level) : MapRow();
}

// The price comes back in the oil field of the cost message, yet the callers compare it with the
// player's army points, not with oil.
int levelUpPrice(const MapRow& row) {
  msg::resource_info cost;
  CCorpsData::getLevelUpCost(row, cost);
  return cost.oil();
}
}  // namespace

TechCenterLayer* TechCenterLayer::m_pTechCenter = nullptr;

// The static pointer moves only when a frame really opened, so a failed opening leaves the earlier
// value in place.
TechCenterLayer* TechCenterLayer::createWithType(int entityId, int view) {
  TechCenterLayer* panel = openFrame<TechCenterLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, kName);
  if (panel != nullptr) m_pTechCenter = panel;
  return panel;
}

TechCenterLayer* TechCenterLayer::getTechCenterLayer() { return m_pTechCenter; }

// The test matters when a newer panel has registered itself before this one is destroyed: the
// newer pointer must survive.
TechCenterLayer::~TechCenterLayer() {
  if (m_pTechCenter == this) m_pTechCenter = nullptr;
}

void TechCenterLayer::resfreshUI() {
  if (!isShown()) return;
  initInfoData();
}

// Builds new items from the corps table and hands them over in one go at the end. The level is
// kept in each item's user int and the kind in its tag; updataArmyPoint reads both back from the
// selected item.
void TechCenterLayer::initInfoData() {
  std::vector<engine::Node*> items;
  CCorpsData* corps = CCorpsData::getCorpsData();
  if (corps != nullptr) {
    for (const auto& entry : corps->getArray()) {
      const int kind = entry.first;
      bool held = false;
      const int level = heldLevel(kind, &held);
      if (held && corps->findInfo(kind, level) == nullptr)
        engine::log("TechCenterLayer: no troop row %d level %d", kind, level);
      CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
      if (item == nullptr) continue;
      setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", kind), 0, level);
      item->setTag(kind);
      setUserInt(item, level);
      // A kind the player does not hold is greyed and takes no touch, so a tap cannot select it.
      item->setTouchEnabled(held);
      if (!held) ShareFunction::addNodeGray(item->getNodeNormal());
      item->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
      items.push_back(item);
      // The kind shown before a rebuild stays shown; on the first build it
      // is the first kind of the table, held or not.
      if (m_nSelectedKind != 0 ? kind == m_nSelectedKind : items.size() == 1) {
        // The order counts: updataArmyPoint reads the item set here and the top level that
        // showArmyNextLv stores. showArmyNextLv also stores the kind, so after the first item is
        // chosen the later ones fail the test above.
        setCurSelectItem(item);
        showArmyNextLv(kind);
        updataArmyPoint();
      }
    }
  }
  initAttachListView(items);
}

// Acts on the release of a touch, and not once the panel has left the scene.
void TechCenterLayer::selectItemEvent(engine::Ref* sender, TouchType type) {
  if (type != TouchType::ENDED || !isShown()) return;
  auto* item = dynamic_cast<engine::Node*>(sender);
  if (item == nullptr) return;
  setCurSelectItem(item);
  if (item->getTag() > 0) showArmyNextLv(item->getTag());
  updataArmyPoint();
}

// m_pBuildSp doubles as the mark that the widgets exist. While it is null the first call builds
// title, picture, button, points badge and tip; later calls swap the picture and then refresh the
// values below.
void TechCenterLayer::showArmyNextLv(int kindId) {
  const float s = uiScale();
  engine::Node* bg = m_pBg != nullptr ? static_cast<engine::Node*>(m_pBg) : m_RootNode;
  const std::string picture = ShareFunction::formatInt("dwzs_tb_%d.png", kindId);
  if (m_pBuildSp != nullptr) {
    setBuildSp(picture);
  } else if (bg != nullptr) {
    std::string title;
    ShareFunction::formatIntsText(CMsgTxt::getMsgTxt(100), {m_nBuildLv}, m_sName, title);
    setAnTitle(title);
    engine::Sprite* frame = frameSprite("mbzs_dw_bg.png");
    frame->setName("build_bg");
    frame->setPosition(uiPos("build_bg"));
    bg->addChild(frame);
    m_pBuildSp = frameSprite(picture);
    m_pBuildSp->setPosition(
        Vec2(frame->getContentSize().width / 2, frame->getContentSize().height / 2));
    frame->addChild(m_pBuildSp);
    m_pBuildName = engine::ui::Text::create("", kFont, 36 * s);
    m_pBuildName->setPosition(uiPos("boss_name"));
    m_pBuildSp->addChild(m_pBuildName);

    if (m_pDetailPanel != nullptr) {
      m_pDetailPanel->removeAllChildren();
      m_pDetailPanel->setVisible(true);
      m_pDetailPanel->setContentSize(engine::Size(690, 430) * s);
      m_pDetailPanel->setBackGroundImage("tymb_sx_bgk.png", engine::ui::Widget::TextureResType::PLIST);
      m_pDetailPanel->setPosition(Vec2(725, 236) * s);
    }

    m_pUpBtn = CNodeButton::create(frameSprite("tyan_ls_hb_btn.png"), nullptr, nullptr);
    if (m_pUpBtn != nullptr) {
      m_pUpBtn->setAnchorPoint(Vec2(0.5f, 0));
      m_pUpBtn->setPosition(uiPos("soldier_lvup_btn"));
      m_pUpBtn->setName("lvup_btn");
      m_pUpBtn->addTouchEventListener([this](engine::Ref* sd, TouchType t) { armyLvUp(sd, t); });
      bg->addChild(m_pUpBtn);
      const float half = m_pUpBtn->getContentSize().height / 2;
      m_pCostLabel = label("", 30);
      m_pCostLabel->setAnchorPoint(Vec2(0, 0.5f));
      m_pCostLabel->setPosition(Vec2(144 * s, half));
      m_pCostLabel->setName("cost_lab");
      m_pUpBtn->addChild(m_pCostLabel);
      engine::Sprite* icon = frameSprite("zjm_dzyj_tb.png");
      icon->setPosition(Vec2(88 * s, half));
      m_pUpBtn->addChild(icon);
    }

    createArmyPointPart();

    // One sprite serves two messages: updataArmyPoint swaps its frame between the text box for a
    // building level that is too low and the picture for the top level. It starts hidden until
    // that choice is made.
    m_pTipSp = frameSprite("tymb_ts_bgk.png");
    m_pTipSp->setPosition(uiPos("tips_msg"));
    m_pTipSp->setVisible(false);
    m_pTipSp->setName("tips_msg");
    bg->addChild(m_pTipSp);
    engine::Label* tip = label("", 36);
    tip->setName("msg_txt");
    tip->setColor(kRed);
    tip->setDimensions(520 * s, 100 * s);
    tip->setMaxLineWidth(520 * s);
    tip->setLineBreakWithoutSpace(true);
    tip->setAlignment(engine::TextHAlignment::CENTER, engine::TextVAlignment::CENTER);
    tip->setPosition(
        Vec2(m_pTipSp->getContentSize().width / 2, m_pTipSp->getContentSize().height / 2));
    m_pTipSp->addChild(tip);
  }

  // Both levels must be set before showSoliderInfo runs, because it picks the next level from
  // m_nMaxLv, and createList compares the two to decide whether to show a gain.
  m_nSelectedLv = heldLevel(kindId);
  CCorpsData* corps = CCorpsData::getCorpsData();
  m_nMaxLv = corps != nullptr ? corps->getMaxLevel(kindId) : 0;
  const MapRow row = corpsRow(kindId, m_nSelectedLv);
  std::string name;
  ShareFunction::formatIntsText("%s", {}, CCorpsData::getName(row), name, 99);
  setBuildName(name);
  showSoliderInfo(kindId, m_nSelectedLv);
  // At the top level the label keeps its old text, which does no harm since updataArmyPoint hides
  // the button that carries it.
  if (m_nSelectedLv < m_nMaxLv && m_pCostLabel != nullptr) {
    const int price = levelUpPrice(row);
    m_pCostLabel->setString(ShareFunction::formatInt("%d", price));
    m_pCostLabel->setColor(IPublicData::m_nArmy_point < price ? kRed : kWhite);
  }
  // Remembered for armyLvUp and for the next rebuild of the list, which selects this kind again.
  m_nSelectedKind = kindId;
}

void TechCenterLayer::updataArmyPoint() {
  // Done before the checks below, so the points are refreshed even when no item is selected.
  if (m_pArmyPointLabel != nullptr)
    m_pArmyPointLabel->setString(ShareFunction::formatInt("%d", IPublicData::m_nArmy_point));
  if (m_pCurSelectItem == nullptr || m_pUpBtn == nullptr || m_pTipSp == nullptr) return;
  const int level = userInt(m_pCurSelectItem);
  const int kind = m_pCurSelectItem->getTag();
  auto* tip = dynamic_cast<engine::Label*>(m_pTipSp->getChildByName("msg_txt"));
  // A level the table lacks (logged when the list was built) has no values
  // to rise from: no upgrade is offered.
  if (corpsRow(kind, level).empty()) {
    m_pUpBtn->setVisible(false);
    m_pTipSp->setVisible(false);
    return;
  }
  // The building level needed stands in the row of the level to be reached. With a troop at level
  // 3 of 10 and a level 4 row that asks for building level 5, a building at level 4 hides the
  // button and the tip names 5; at building level 5 the button appears.
  if (level < m_nMaxLv) {
    const int needed = CCorpsData::getUpgradeLv(corpsRow(kind, level + 1));
    if (m_nBuildLv < needed) {
      if (tip != nullptr) tip->setString(ShareFunction::formatInt(CMsgTxt::getMsgTxt(700), needed));
      m_pUpBtn->setVisible(false);
      m_pTipSp->setSpriteFrame(frameSprite("tymb_ts_bgk.png")->getSpriteFrame());
      m_pTipSp->setVisible(true);
    } else {
      m_pUpBtn->setVisible(true);
      m_pTipSp->setVisible(false);
    }
  } else {
    if (tip != nullptr) tip->setString("");
    m_pUpBtn->setVisible(false);
    m_pTipSp->setSpriteFrame(frameSprite("tymb_djym_wz.png")->getSpriteFrame());
    m_pTipSp->setVisible(true);
  }
}

// Checks the points first, then whether another upgrade is pending, and sends only when both allow
// it. The points are not lowered here.
void TechCenterLayer::armyLvUp(engine::Ref*, TouchType type) {
  if (type != TouchType::ENDED || !isShown()) return;
  const int price = levelUpPrice(corpsRow(m_nSelectedKind, m_nSelectedLv));
  if (IPublicData::m_nArmy_point < price) {
    CPromptMsg::createMsg(3);
    return;
  }
  CBaseLayer* base = CBaseLayer::getBaseLayer();
  // The record of one upgrade is all the player model keeps: a second
  // request before the first is answered would lose the first.
  if (base != nullptr && base->isArmyUpdateAsked()) {
    engine::log("TechCenterLayer: an upgrade is already asked");
    return;
  }
  auto request = baserequests::WithIdentity<msg::update_army_send>();
  request.set_id(m_nSelectedKind);
  baserequests::Send(24, request);
  // The home base puts this record back if the server refuses.
  if (base != nullptr) base->keepUpgradeRecord();
  IPublicData::m_upgreade_info.set_id(m_nSelectedKind);
  IPublicData::m_upgreade_info.set_lv(m_nSelectedLv);
  IPublicData::m_upgreade_info.set_update_time(0);
}

// The badge hangs on the root node with order -1, behind siblings of order 0. It starts turned by
// 270 degrees and turns back by 270 in a quarter of a second, so it comes to rest upright.
void TechCenterLayer::createArmyPointPart() {
  if (m_RootNode == nullptr) return;
  const float s = uiScale();
  engine::Sprite* badge = frameSprite("tymb_zysl_bgk.png");
  badge->setAnchorPoint(Vec2(0.9f, 0));
  badge->setPosition(Vec2(1461, 1099) * s);
  badge->setName("army_point_part");
  m_RootNode->addChild(badge, -1);
  badge->setRotation(270);
  badge->runAction(engine::RotateBy::create(0.25f, -270));
  engine::Sprite* icon = frameSprite("zjm_dzyj_tb.png");
  icon->setPosition(Vec2(54, 126) * s);
  badge->addChild(icon);
  m_pArmyPointLabel = label(ShareFunction::formatInt("%d", IPublicData::m_nArmy_point), 36);
  m_pArmyPointLabel->setAnchorPoint(Vec2(0, 0.5f));
  m_pArmyPointLabel->setPosition(
      Vec2(icon->getContentSize().width + 15, icon->getContentSize().height / 2));
  m_pArmyPointLabel->setName("army_point");
  icon->addChild(m_pArmyPointLabel);
}

// Clears the panel and writes it again from two rows, the current level and the next. At unit
// scale the lines sit 50 apart: level at y 390, the four values at 340 to 190, time at 140, and
// the plain values at 90 and 40.
void TechCenterLayer::showSoliderInfo(int kindId, int level) {
  if (m_pDetailPanel == nullptr) return;
  m_pDetailPanel->removeAllChildren();
  const float s = uiScale();
  // At the top level both rows are the same, so no row beyond the table is asked for.
  const int next = level < m_nMaxLv ? level + 1 : level;
  const MapRow cur = corpsRow(kindId, level);
  const MapRow nxt = corpsRow(kindId, next);
  const Vec2 o = Vec2(28, 390) * s;
  const float step = 50 * s;
  auto d = [](int v) { return ShareFunction::formatInt("%d", v); };
  std::string lvNow, lvNext;
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {level}, lvNow);
  ShareFunction::formatInts(CMsgTxt::getMsgTxt(252), {next}, lvNext);
  createList(o, CMsgTxt::getMsgTxt(750), lvNow, lvNext);
  // Each pair holds the value now and at the next level, and the loop passes on the difference.
  // Health of 120 and 150 gives "120" and "30", which createList shows as "+30"; equal values give
  // "0", which it leaves out.
  const int values[][2] = {
      {CCorpsData::getHp(cur), CCorpsData::getHp(nxt)},
      {CCorpsData::getGroundDamageStr(cur), CCorpsData::getGroundDamageStr(nxt)},
      {CCorpsData::getAirDamageStr(cur), CCorpsData::getAirDamageStr(nxt)},
      {CCorpsData::getCost(cur), CCorpsData::getCost(nxt)},
  };
  for (int i = 0; i < 4; ++i)
    createList(o - Vec2(0, step * (i + 1)), CMsgTxt::getMsgTxt(751 + i), d(values[i][0]),
               d(values[i][1] - values[i][0]));
  const int timeNow = saturate::toInt(CCorpsData::getProduceTime(cur));
  const int timeNext = saturate::toInt(CCorpsData::getProduceTime(nxt));
  // Equal times pass a bare "0" because getTimeToString(0) would give "00:00:00", which createList
  // does not take as no change. A fall from 100 to 90 seconds gives "-00:00:10".
  createList(o - Vec2(0, step * 5), CMsgTxt::getMsgTxt(755), getTimeToString(timeNow),
             timeNext == timeNow ? "0" : getTimeToString(saturate::add(timeNext, -static_cast<long long>(timeNow))));
  // These four values have no gain column, so they are read from the current row alone.
  const Vec2 plain = o - Vec2(0, step * 6);
  getDetailLabel(756, plain, CCorpsData::getAttackFavourStr(cur));
  getDetailLabel(757, plain + Vec2(300 * s, 0), CCorpsData::getDamageType(cur));
  getDetailLabel(758, plain - Vec2(0, step), d(CCorpsData::getMoveSpeed(cur)));
  getDetailLabel(759, plain + Vec2(300 * s, -step), d(CCorpsData::getPopulation(cur)));
}

// Lays out one line from left to right, each label starting where the measured width of the one
// before it ends plus a gap. The title also tells the kind of line: the one equal to text 750 is
// the level line, whose next value is a level and not a gain.
void TechCenterLayer::createList(const Vec2& pos, const std::string& title, const std::string& current,
                                 const std::string& next) {
  if (m_pDetailPanel == nullptr) return;
  auto place = [this](const std::string& text, float x, float y) {
    engine::Label* l = label(text, 30);
    l->setAnchorPoint(Vec2(0, 0.5f));
    l->setPosition(Vec2(x, y));
    m_pDetailPanel->addChild(l);
    return l;
  };
  engine::Label* head = place(title, pos.x, pos.y);
  engine::Label* now = place(current, pos.x + head->getContentSize().width + 15, pos.y);
  now->setName("current");
  if (m_nSelectedLv >= m_nMaxLv || next == "0") return;
  const bool levelLine = title == CMsgTxt::getMsgTxt(750);
  // On lines other than the level line this label is empty, but it still takes part in the spacing
  // of the gain after it.
  engine::Label* middle = place(levelLine ? CMsgTxt::getMsgTxt(559) : std::string(),
                                now->getPositionX() + now->getContentSize().width + 30, pos.y);
  // A fall shows its own minus sign ("-5", not "+-5").
  const std::string shown = levelLine || next.rfind('-', 0) == 0 ? next : "+" + next;
  engine::Label* after =
      place(shown, middle->getPositionX() + middle->getContentSize().width + 30, pos.y);
  after->setColor(engine::Color3B(0, 255, 246));
  after->setName("next");
}

std::string TechCenterLayer::getTimeToString(int seconds) {
  // Widened before the sign is dropped, since the lowest int has no positive counterpart in an
  // int. As an example, 3725 seconds gives "01:02:05" and 90000 gives "25:00:00".
  const long long t = std::llabs(static_cast<long long>(seconds));
  std::string out;
  ShareFunction::formatInts("%02d:%02d:%02d",
                            {static_cast<int>(t / 3600), static_cast<int>(t % 3600 / 60),
                             static_cast<int>(t % 60)},
                            out);
  return seconds < 0 ? "-" + out : out;
}
