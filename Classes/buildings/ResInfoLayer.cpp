/*
 * Fills both pages for the four resource buildings, which two tests tell apart: producer adds the
 * rate line, and steelKind picks steel over gold for the values and pictures. The information page
 * takes hit points, stock and capacity from the live unit and only the rate from the table, while
 * the upgrade page compares two table rows. An id that fails both tests is handled as a gold
 * store, so a new kind has to be added to the tests that apply to it.
 */
#include "buildings/ResInfoLayer.h"

#include <string>

#include "battlesim/CBuildingUnit.h"
#include "battlesim/CUnitMgr.h"
#include "data/CBuildingData.h"
#include "data/CMsgTxt.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Label.h"
#include "widgets/ShareFunction.h"

using engine::Vec2;

namespace {
bool producer(int nameId) { return nameId == 10001 || nameId == 10003; }
// Independent of producer: 10001 passes both tests, 10002 only this one, 10003 only the other and
// 10004 neither.
bool steelKind(int nameId) { return nameId == 10001 || nameId == 10002; }
}  // namespace

ResInfoLayer* ResInfoLayer::createWithId(int entityId, int view) {
  return openFrame<ResInfoLayer>(entityId, view, 0, "ResInfoLayer");
}

void ResInfoLayer::initInfoData() { BaseInfoLayer::initInfoData(); }

void ResInfoLayer::createMSGLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  CUnitMgr* units = CUnitMgr::getUnitMgr();
  auto* building =
      dynamic_cast<CBuildingUnit*>(units != nullptr ? units->getEntityByID(m_nEntityID) : nullptr);
  if (table == nullptr || building == nullptr) return;
  const MapRow row = table->getInfo(m_nNameID, m_nBuildLv);
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(550), "", building->getCurrentHp(), 0);
  const msg::resource_info stored = building->getStoreResource();
  // The capacity is the unit's own, not the table row's: 300 held of 1000 reads 300/1000.
  const std::string held = std::to_string(steelKind(m_nNameID) ? stored.steel() : stored.gold()) +
                           "/" + std::to_string(building->getMaxStorage());
  if (producer(m_nNameID)) {
    std::string rate;
    // The cast drops any fraction of the speed, 12.8 becoming 12, before text 201 is put after the
    // slash.
    ShareFunction::formatIntsText("%d/%s", {static_cast<int>(CBuildingData::getProduceSpeed(row))},
                                  CMsgTxt::getMsgTxt(201), rate);
    createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(563), "", 0, 0)->setString(rate);
    createAnList(o - Vec2(0, 2 * step), CMsgTxt::getMsgTxt(561), "", 0, 0)->setString(held);
  } else {
    createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(552), "", 0, 0)->setString(held);
  }
  engine::log("createMSGLayer");
}

void ResInfoLayer::createLevelUpLayer() {
  CBuildingData* table = CBuildingData::getBuildingData();
  if (table == nullptr) return;
  const int level = m_nBuildLv;
  const MapRow cur = table->getInfo(m_nNameID, level);
  // The top level and an empty next row both fall back to cur, which makes the hit point, rate and
  // capacity changes below 0.
  MapRow next = level >= table->getMaxLevel(m_nNameID) ? cur : table->getInfo(m_nNameID, level + 1);
  if (next.empty()) next = cur;
  const Vec2 o = msgOrigin(Vec2(890, 544));
  const float step = 70 * uiScale();
  createAnList(o, CMsgTxt::getMsgTxt(558), "universal_hp_logo.png", level, level + 1);
  const int hp = CBuildingData::getHp(cur);
  createAnList(o - Vec2(0, step), CMsgTxt::getMsgTxt(550), "universal_hp_logo.png", hp,
               CBuildingData::getHp(next) - hp);
  const bool steel = steelKind(m_nNameID);
  const char* picture = steel ? "universal_steel_logo.png" : "universal_gold_logo.png";
  msg::resource_info curMax, nextMax;
  CBuildingData::getStorage(cur, curMax);
  CBuildingData::getStorage(next, nextMax);
  const int capacity = steel ? curMax.steel() : curMax.gold();
  const int nextCapacity = steel ? nextMax.steel() : nextMax.gold();
  // Only producers move this down a line, so the capacity of a store takes the place of the
  // missing rate.
  Vec2 at = o - Vec2(0, 2 * step);
  if (producer(m_nNameID)) {
    // Both rates are cut to whole numbers before subtracting, so the change agrees with the rates
    // as shown: 10.6 and 12.2 give 10 and 2.
    const int rate = static_cast<int>(CBuildingData::getProduceSpeed(cur));
    createAnList(at, CMsgTxt::getMsgTxt(561), picture, rate,
                 static_cast<int>(CBuildingData::getProduceSpeed(next)) - rate);
    at = at - Vec2(0, step);
  }
  createAnList(at, CMsgTxt::getMsgTxt(552), picture, capacity, nextCapacity - capacity);
  engine::log("createLevelUpLayer");
}
