/*
 * Fills the information and upgrade pages for the troop buildings, choosing the lines by
 * m_nNameID. On the camp's information page the items mirror the shared stock in IPublicData, and
 * a tap on an item or on its badge runs through selectItemEvent to dismissOne. That method lowers
 * the stock, the item's count and the troop totals at once, and sends the request without waiting
 * for an answer. The widget names set when the items are made decide what a tap does, so the two
 * places must agree.
 */
#include "buildings/TroopsInfoLayer.h"

#include <algorithm>
#include <cstdint>

#include "base/BaseRequests.h"
#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ImageView.h"
#include "engine/ui/ListView.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
constexpr int kCamp = 10008;
constexpr int kBarracks = 10009;
// The table loop stops at the first kind from this number on, which counts on the table being
// walked in rising order of kind.
constexpr int kFirstHiddenKind = 60001;

// The user data holds the count itself in pointer form, not an address, so it must not be
// dereferenced.
int countOf(engine::Node* item) {
  return static_cast<int>(reinterpret_cast<intptr_t>(item->getUserData()));
}
}  // namespace

TroopsInfoLayer* TroopsInfoLayer::createWithID(int entityId, int view) {
  return openFrame<TroopsInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, "TroopsInfoLayer");
}

// An entity that is not found shows 0 health rather than leaving the line out.
void TroopsInfoLayer::createMSGLayer() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* entity = units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr;
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(550), "universal_hp_logo.png",
               entity != nullptr ? entity->getCurrentHp() : 0, 0);
  if (m_nNameID == kBarracks) {
    createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(562), "universal_troops_logo.png",
                 getCurSpace(), 0);
  } else if (m_nNameID == kCamp) {
    // createAnList writes a single number; the label is kept so that its text can be replaced by
    // "stock/maximum" here and after each dismissal.
    m_pTroopsNum = createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(553),
                                "universal_troops_logo.png", IPublicData::m_nCurTroops, 0);
    m_nShowTroops = IPublicData::m_nCurTroops;
    std::string text;
    ShareFunction::formatInts("%d/%d", {m_nShowTroops, IPublicData::m_nMaxTroops}, text);
    m_pTroopsNum->setString(text);
    updataSoliderList();
    setMsgTxt(CMsgTxt::getMsgTxt(79));
  }
}

// Each line shows the value now and what the next level adds, so health of 500 now and 650 next
// gives 500 and 150.
void TroopsInfoLayer::createLevelUpLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const MapRow cur = table->getInfo(m_nNameID, m_nBuildLv);
  const MapRow next = table->getInfo(m_nNameID, m_nBuildLv + 1);
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(558), "", m_nBuildLv, m_nBuildLv + 1);
  const int hp = CBuildingData::getHp(cur);
  // An empty next row means the table has no higher level. The gain is then set to 0, because
  // subtracting from an empty row would not give a real difference.
  createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", hp,
               next.empty() ? 0 : CBuildingData::getHp(next) - hp);
  const int capacity = CBuildingData::getMaxTroops(cur);
  const int more = next.empty() ? 0 : CBuildingData::getMaxTroops(next) - capacity;
  if (m_nNameID == kBarracks) {
    createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(562), "universal_troops_logo.png",
                 capacity, more);
    std::vector<engine::Node*> items;
    if (CCorpsData* corps = CCorpsData::getCorpsData()) {
      for (const auto& entry : corps->getArray()) {
        const int kind = entry.first;
        if (kind >= kFirstHiddenKind) break;
        // The match is exact, so kinds unlocked earlier are left out: at building level 3 the list
        // holds the kinds whose first-level row asks for level 4.
        if (CCorpsData::getUnlockLv(corps->getInfo(kind, 1)) != m_nBuildLv + 1) continue;
        CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
        if (item == nullptr) continue;
        item->setName("info_btn");
        item->setTag(kind);
        item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(kind)));
        item->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
        setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", kind), 0, 0);
        items.push_back(item);
      }
    }
    initAttachListView(items);
    setMsgTxt(ShareFunction::formatInt(CMsgTxt::getMsgTxt(571), m_nBuildLv + 1));
  } else if (m_nNameID == kCamp) {
    // The first number is the player's whole troop limit, while the gain is what this one camp
    // adds.
    createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(553), "universal_troops_logo.png",
                 IPublicData::m_nMaxTroops, more);
  }
}

// Makes one item for each entry of the stock. The count goes into the user data, where dismissOne
// reads and lowers it, and the kind goes into the tag of both the item and its badge.
void TroopsInfoLayer::updataSoliderList() {
  std::vector<engine::Node*> items;
  for (const msg::troop_info& troop : IPublicData::m_produce_info.troops()) {
    // A negative count from the stock is shown as 0.
    const int num = std::max(troop.num(), 0);
    CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
    if (item == nullptr) continue;
    item->setName("base_btn");
    item->setTag(troop.id());
    item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(num)));
    item->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
    setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()), num, troop.lv());
    CNodeButton* badge = CNodeButton::create(frameSprite("tytb_js_dtb.png"), nullptr, nullptr);
    if (badge != nullptr) {
      badge->setAnchorPoint(Vec2::ZERO);
      badge->setName("remove_btn");
      badge->setTag(troop.id());
      badge->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
      const engine::Size is = item->getContentSize(), bs = badge->getContentSize();
      // With its anchor at the lower left, the badge fills the upper right corner: an item of 160
      // by 160 and a badge of 40 by 40 give the position (120, 120).
      badge->setPosition(Vec2(is.width - bs.width, is.height - bs.height));
      item->addChild(badge);
    }
    items.push_back(item);
  }
  initAttachListView(items);
}

// An unlocked kind opens a popup with its first-level name and description. An item in stock and
// its badge both dismiss one unit.
void TroopsInfoLayer::selectItemEvent(engine::Ref* sender, TouchType type) {
  if (type != TouchType::ENDED || !isShown()) return;
  auto* node = dynamic_cast<engine::Node*>(sender);
  if (node == nullptr) return;
  const std::string& name = node->getName();
  const int kind = node->getTag();
  if (name == "info_btn") {
    setCurSelectItem(node);
    CCorpsData* corps = CCorpsData::getCorpsData();
    const MapRow row = corps != nullptr ? corps->getInfo(kind, 1) : MapRow();
    createPopupLayer(node, CCorpsData::getName(row), CCorpsData::getDesc(row));
  } else if (name == "remove_btn" || name == "base_btn") {
    dismissOne(node, kind);
  }
}

// Takes one unit of the kind out of the stock, then brings the item, the totals and the server
// into line with it. A kind that is not in stock changes nothing and sends nothing.
void TroopsInfoLayer::dismissOne(engine::Node* touched, int kind) {
  auto* troops = IPublicData::m_produce_info.mutable_troops();
  int at = -1;
  for (int i = 0; i < troops->size(); ++i)
    if (troops->at(i).id() == kind) {
      at = i;
      break;
    }
  if (at < 0) return;
  // Read before the entry may be erased, because the population and the request further down still
  // need the level.
  const int lv = troops->at(at).lv();
  troops->at(at).set_num(saturate::add(troops->at(at).num(), -1));
  if (troops->at(at).num() < 1) troops->erase(troops->begin() + at);
  // The item lowered is the one that holds the touched widget: the list's
  // selection may be another item.
  engine::Node* item = touched->getName() == "base_btn" ? touched : touched->getParent();
  if (item != nullptr && item->getName() == "base_btn") {
    const int left = countOf(item) - 1;
    item->setUserData(reinterpret_cast<void*>(static_cast<intptr_t>(std::max(left, 0))));
    if (left > 0) {
      if (auto* num = dynamic_cast<engine::Label*>(item->getChildByName("num")))
        num->setString(ShareFunction::formatInt("%d", left));
    } else if (auto* widget = dynamic_cast<engine::ui::Widget*>(item)) {
      // The touch being handled comes from this item or from its child, so the item is passed on
      // for later removal instead of being removed inside its own event.
      removeAttachedItemLater(widget);
    }
  }
  // The population is that of the stock entry's own level.
  CCorpsData* corps = CCorpsData::getCorpsData();
  const int pop =
      std::max(CCorpsData::getPopulation(corps != nullptr ? corps->getInfo(kind, lv) : MapRow()), 0);
  // Both totals stop at 0: with 2 troops counted and a population of 4 the result is 0, not -2.
  IPublicData::m_nCurTroops = std::max(saturate::add(IPublicData::m_nCurTroops, -static_cast<long long>(pop)), 0);
  m_nShowTroops = std::max(saturate::add(m_nShowTroops, -static_cast<long long>(pop)), 0);
  removeSolider(kind, lv, 1);
  // The selection is dropped because the item it points to may be on its way out of the list.
  m_pCurSelectItem = nullptr;
  if (m_pTroopsNum != nullptr) {
    std::string text;
    ShareFunction::formatInts("%d/%d", {m_nShowTroops, IPublicData::m_nMaxTroops}, text);
    m_pTroopsNum->setString(text);
  }
}

// Sends the request and changes no local state; dismissOne has done that beforehand.
void TroopsInfoLayer::removeSolider(int kind, int lv, int num) {
  auto request = baserequests::WithIdentity<msg::cancel_army_produce_send>();
  request.set_id(kind);
  request.set_num(num);
  request.set_lv(lv);
  baserequests::Send(26, request);
}
