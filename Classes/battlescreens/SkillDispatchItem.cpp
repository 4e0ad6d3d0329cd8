#include "battlescreens/SkillDispatchItem.h"

#include <algorithm>
#include <new>
#include <string>

#include "data/CSkillDataXml.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "widgets/LuaFunc.h"

std::vector<SkillDispatchItem*> SkillDispatchItem::m_vec_skillItem;

namespace {
const char* const kCdTimer = "SkillDispatchItem::updateTimeCd";
}

SkillDispatchItem* SkillDispatchItem::createItem(const char* picture, int entityId, int skillId,
                                                 int lv, int charges) {
  auto* item = new (std::nothrow) SkillDispatchItem();
  if (item == nullptr) return nullptr;
  if (!item->initItem(picture, entityId, skillId, lv, charges)) {
    item->release();
    return nullptr;
  }
  item->autorelease();
  m_vec_skillItem.push_back(item);
  return item;
}

SkillDispatchItem::~SkillDispatchItem() {
  m_vec_skillItem.erase(std::remove(m_vec_skillItem.begin(), m_vec_skillItem.end(), this),
                        m_vec_skillItem.end());
}

bool SkillDispatchItem::initItem(const char* picture, int entityId, int skillId, int lv,
                                 int charges) {
  engine::log("before SkillDispatchItem::init");
  engine::Sprite* normal =
      picture != nullptr ? engine::Sprite::createWithSpriteFrameName(picture) : nullptr;
  if (normal == nullptr || !CNodeButton::init(normal, nullptr, nullptr)) {
    engine::log("SkillDispatchItem::initItem no picture \"%s\"", picture ? picture : "");
    return false;
  }
  m_nCharges = charges;
  m_nID = skillId;
  m_nLv = lv;
  m_nEntityID = entityId;
  if (CSkillDataXml* table = CSkillDataXml::getSkillDataXml()) {
    m_nCDCost = table->getCDCost(skillId, lv);
  }
  setName(picture);
  setContentSize(normal->getContentSize());
  engine::log("after SkillDispatchItem::init");
  startCD(true);
  return true;
}

void SkillDispatchItem::startCD(bool front) {
  CSkillDataXml* table = CSkillDataXml::getSkillDataXml();
  if (front) {
    m_nTotal = table != nullptr ? static_cast<int>(table->getFrontCD(m_nID, m_nLv)) : 0;
    m_bFront = true;
  } else {
    m_nTotal = table != nullptr ? static_cast<int>(table->getNormalCD(m_nID, m_nLv)) : 0;
    m_bFront = false;
    if (m_nCharges >= 1) --m_nCharges;
    if (m_nCharges >= 1) return;  // charges left: usable again at once
  }
  m_nRemaining = m_nTotal;
  if (m_nTotal < 1) {
    setPressedActionEnabled(false);
    m_bPassive = true;
    LuaFunc::callSkillOK(m_nID);
    return;
  }
  unschedule(kCdTimer);
  schedule([this](float dt) { updateTimeCd(dt); }, 1.0f, kCdTimer);
  m_bInCD = true;
}

void SkillDispatchItem::updateTimeCd(float /*dt*/) {
  --m_nRemaining;
  if (m_nRemaining < 1) clearSkillCD(false);
}

SkillDispatchItem* SkillDispatchItem::clearSkillCD(bool paid) {
  m_bFront = false;
  if (paid) {
    if (m_nCDClear <= 0) return this;
    --m_nCDClear;
  }
  m_bInCD = false;
  unschedule(kCdTimer);
  LuaFunc::callSkillOK(m_nID);
  return this;
}

void SkillDispatchItem::disable() {
  m_bInCD = true;
  m_bFront = true;
  unschedule(kCdTimer);
  setTouchEnabled(false);
}

void SkillDispatchItem::updateNum(int charges) { m_nCharges = charges; }

bool SkillDispatchItem::isSkillInCD(int entityId, int skillId, int lv) {
  for (SkillDispatchItem* item : m_vec_skillItem) {
    if (item->matches(entityId, skillId, lv)) return item->m_bInCD;
  }
  return true;
}

void SkillDispatchItem::startSkillCD(int entityId, int skillId, int lv) {
  // By index on the live list: a cool-down start reaches script code, which
  // may remove buttons (they leave the list as they go).
  for (size_t i = 0; i < m_vec_skillItem.size(); ++i) {
    SkillDispatchItem* item = m_vec_skillItem[i];
    if (item->matches(entityId, skillId, lv)) item->startCD(false);
  }
}

void SkillDispatchItem::disableItem(int entityId, int skillId, int lv) {
  for (SkillDispatchItem* item : m_vec_skillItem) {
    if (item->matches(entityId, skillId, lv)) item->disable();
  }
}

void SkillDispatchItem::clearSkillItem() { m_vec_skillItem.clear(); }
