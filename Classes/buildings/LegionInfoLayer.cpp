/*
 * Shows and edits the support troops held in IPublicData::m_fortress_info. Opening the information
 * page sends the request and draws the lines; once the answer is stored, refreshUI rebuilds the
 * items and recounts the population they take. A touch on an item goes to selectItemEvent, which
 * lowers the shared message, the item's number and the population and sends the request without
 * waiting for a reply. showTroops writes the two totals to the label, so code that changes either
 * of them calls it afterwards. The upgrade page compares table rows and takes no part in this
 * cycle.
 */
#include "buildings/LegionInfoLayer.h"

#include <algorithm>
#include <string>
#include <vector>

#include "base/BaseRequests.h"
#include "battlesim/CEntity.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/scene/Label.h"
#include "engine/scene/Sprite.h"
#include "widgets/CNodeButton.h"
#include "widgets/LayerTag.h"
#include "widgets/Saturate.h"
#include "widgets/ScreenOpener.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"
#include "widgets/UserInt.h"

using engine::Vec2;
using TouchType = engine::ui::Widget::TouchEventType;

namespace {
const char* const kName = "LegionInfoLayer";

// The room one troop of this kind and level takes. A missing table or row and a negative value all
// give 0, so such a troop is listed but adds nothing to the total.
int population(int kind, int lv) {
  CCorpsData* corps = CCorpsData::getCorpsData();
  const MapRow* row = corps != nullptr ? corps->findInfo(kind, lv) : nullptr;
  return row != nullptr ? std::max(CCorpsData::getPopulation(*row), 0) : 0;
}
}  // namespace

LegionInfoLayer* LegionInfoLayer::createWithType(int entityId, int view) {
  return openFrame<LegionInfoLayer>(entityId, view, LAYER_TAG_BUILDING_INFO, kName);
}

LegionInfoLayer* LegionInfoLayer::getLegionInfoLayer() {
  return ScreenOpener::findInRunningScene<LegionInfoLayer>(kName);
}

void LegionInfoLayer::createMSGLayer() {
  // The request goes out before the entity is looked up, so it is sent even when the page then
  // gets no lines.
  auto request = baserequests::WithIdentity<msg::get_fortress_info_send>();
  request.set_legion_id(IPublicData::m_nLegion);
  baserequests::Send(70, request);
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CEntity* entity = units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr;
  if (entity == nullptr) return;
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", entity->getCurrentHp(), 0);
  setMsgTxt(CMsgTxt::getMsgTxt(79));
  // The label is kept for showTroops; on a fresh panel it reads 0/capacity until refreshUI has
  // counted the troops.
  m_pTroopLabel = createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(553),
                               "universal_troops_logo.png", 0, 0);
  CBuildingData* table = CBuildingData::getBuildingData();
  m_nTroopCapacity =
      table != nullptr ? CBuildingData::getMaxTroops(table->getInfo(m_nNameID, m_nBuildLv)) : 0;
  showTroops();
}

void LegionInfoLayer::createLevelUpLayer() {
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  CBuildingData* table = CBuildingData::getBuildingData();
  // The entity only has to exist here; the figures below come from the table.
  if (units == nullptr || units->getEntityByID(m_nEntityID) == nullptr || table == nullptr) return;
  const MapRow cur = table->getInfo(m_nNameID, m_nBuildLv);
  const MapRow next = table->getInfo(m_nNameID, m_nBuildLv + 1);
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  const int hp = CBuildingData::getHp(cur);
  // An empty next row means there is no further level to compare with, and the change is then
  // passed as 0 instead of a difference.
  createAnList(o, CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", hp,
               next.empty() ? 0 : CBuildingData::getHp(next) - hp);
  const int capacity = CBuildingData::getMaxTroops(cur);
  createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(553), "universal_troops_logo.png", capacity,
               next.empty() ? 0 : CBuildingData::getMaxTroops(next) - capacity);
}

void LegionInfoLayer::refreshUI() {
  if (m_nViewType != VIEW_INFO) return;
  // Counted from zero each time, so a repeated answer does not add to the previous total.
  m_nSupportPopulation = 0;
  std::vector<engine::Node*> items;
  for (const msg::troop_info& troop : IPublicData::m_fortress_info.troops()) {
    // The product is widened to long long before multiplying, as two ints could overflow, and a
    // negative count is taken as 0. Three troops of population 5 add 15.
    m_nSupportPopulation = std::max(
        saturate::add(m_nSupportPopulation,
                      static_cast<long long>(population(troop.id(), troop.lv())) * std::max(troop.num(), 0)),
        0);
    CNodeButton* item = CNodeButton::create(frameSprite("tymb_dwtb_dbgk_n.png"), nullptr, nullptr);
    // The population was added above, so a troop whose item could not be made still counts in the
    // total.
    if (item == nullptr) continue;
    // selectItemEvent relies on these three: the name, the kind in the user data and the level in
    // the tag.
    item->setName("remove_btn");
    setUserInt(item, troop.id());
    item->setTag(troop.lv());
    item->addTouchEventListener([this](engine::Ref* s, TouchType t) { selectItemEvent(s, t); });
    setIcon(item, ShareFunction::formatInt("dwzs_tb_%d.png", troop.id()), troop.num(), troop.lv());
    engine::Sprite* badge = frameSprite("tytb_js_dtb.png");
    badge->setAnchorPoint(Vec2::ZERO);
    const engine::Size is = item->getContentSize(), bs = badge->getContentSize();
    // With its anchor at the lower left, the badge ends flush with the item's upper right corner:
    // widths 150 and 40 give x = 110.
    badge->setPosition(Vec2(is.width - bs.width, is.height - bs.height));
    item->addChild(badge);
    items.push_back(item);
  }
  initAttachListView(items);
  CBuildingData* table = CBuildingData::getBuildingData();
  m_nTroopCapacity =
      table != nullptr ? CBuildingData::getMaxTroops(table->getInfo(m_nNameID, m_nBuildLv)) : 0;
  showTroops();
}

void LegionInfoLayer::selectItemEvent(engine::Ref* sender, TouchType type) {
  if (type != TouchType::ENDED || !isShown()) return;
  auto* item = dynamic_cast<engine::ui::Widget*>(sender);
  if (item == nullptr || item->getName() != "remove_btn") return;
  const int kind = userInt(item);
  const int lv = item->getTag();
  auto* troops = IPublicData::m_fortress_info.mutable_troops();
  // The entry is searched at touch time, as the shared list may have been replaced since the item
  // was built. When it is gone, nothing changes and no request is sent.
  auto entry = std::find_if(troops->begin(), troops->end(), [&](const msg::troop_info& t) {
    return t.id() == kind && t.lv() == lv;
  });
  if (entry == troops->end()) return;
  entry->set_num(saturate::add(entry->num(), -1));
  // The last troop takes its entry and its item with it. The iterator is invalid after the erase,
  // so the request below uses the copied kind and lv.
  if (entry->num() < 1) {
    troops->erase(entry);
    removeAttachedItemLater(item);
  } else if (auto* num = dynamic_cast<engine::Label*>(item->getChildByName("num"))) {
    num->setString(ShareFunction::formatInt("%d", entry->num()));
  }
  auto request = baserequests::WithIdentity<msg::del_support_army_send>();
  request.set_id(kind);
  request.set_lv(lv);
  request.set_num(1);
  baserequests::Send(39, request);
  // Lowered by one troop's population and held at 0 or above: 12 in use less a troop of 5 leaves
  // 7.
  m_nSupportPopulation =
      std::max(saturate::add(m_nSupportPopulation, -static_cast<long long>(population(kind, lv))), 0);
  showTroops();
}

void LegionInfoLayer::showTroops() {
  // The label is null on the upgrade page and when createMSGLayer found no entity.
  if (m_pTroopLabel == nullptr) return;
  std::string text;
  ShareFunction::formatInts("%d/%d", {m_nSupportPopulation, m_nTroopCapacity}, text);
  m_pTroopLabel->setString(text);
}
