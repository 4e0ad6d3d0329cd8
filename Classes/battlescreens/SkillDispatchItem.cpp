/*
 * Runs the cool-down and the charges of one boss skill button and keeps its looks in step with
 * them. Creation ends in startCD(true); from then on a one-second timer counts down through
 * updateTimeCd, which hands over to clearSkillCD at zero, and that makes the button usable and
 * tells the scripts. A use comes back in through startCD(false), which closes the circle.
 * disable() breaks it for good: the flag it sets turns later starts and clears into no-ops.
 */
#include "battlescreens/SkillDispatchItem.h"

#include <cstdint>
#include <new>
#include <string>

#include "data/CSkillDataXml.h"
#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/CAnimation.h"
#include "widgets/LuaFunc.h"
#include "widgets/ShareFunction.h"
#include "widgets/UserInt.h"

namespace {
const char* const kCdTimer = "SkillDispatchItem::updateTimeCd";
const char* const kFont = "Microsoft YaHei";
const char* const kReady = "cd_ok";
constexpr int kReadyAnimation = 85;
}  // namespace

SkillDispatchItem* SkillDispatchItem::createItem(const char* picture, int entityId, int skillId,
                                                 int lv, int charges) {
  auto* item = new (std::nothrow) SkillDispatchItem();
  if (item == nullptr) return nullptr;
  // A button that fails here is released at once and never enrolled, so the registry only receives
  // buttons whose picture was found.
  if (!item->initItem(picture, entityId, skillId, lv, charges)) {
    item->release();
    return nullptr;
  }
  item->autorelease();
  item->enrol();
  return item;
}

SkillDispatchItem::~SkillDispatchItem() = default;

bool SkillDispatchItem::initItem(const char* picture, int entityId, int skillId, int lv,
                                 int charges) {
  engine::log("before SkillDispatchItem::init");
  engine::Sprite* normal =
      picture != nullptr ? engine::Sprite::createWithSpriteFrameName(picture) : nullptr;
  // Checked before any member is set; the picture's size also places the other parts, so there is
  // no button without it.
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
  setUserInt(this, skillId);
  const engine::Size size = normal->getContentSize();
  const engine::Vec2 centre(size.width / 2, size.height / 2);

  engine::Sprite* select = engine::Sprite::createWithSpriteFrameName("tymb_dwtb_xbgk_s.png");
  // An empty sprite stands in for a missing frame, so the calls below need no null check.
  if (select == nullptr) select = engine::Sprite::create();
  select->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  select->setPosition(centre);
  select->setName("select");
  select->setVisible(false);
  normal->addChild(select);

  engine::Sprite* sweep = engine::Sprite::createWithSpriteFrameName("zjm_cd_s.png");
  if (sweep == nullptr) sweep = engine::Sprite::create();
  m_pCdTimer = engine::ProgressTimer::create(sweep);
  if (m_pCdTimer != nullptr) {
    m_pCdTimer->setType(engine::ProgressTimer::Type::RADIAL);
    m_pCdTimer->setReverseDirection(true);
    m_pCdTimer->setPosition(centre);
    m_pCdTimer->setPercentage(0);
    addChild(m_pCdTimer, 5);
  }

  m_pCdLabel = engine::ui::Text::create("", kFont, 90 * uiScale());
  m_pCdLabel->setPosition(centre);
  m_pCdLabel->setVisible(false);  // empty until a first cool-down shows it
  addChild(m_pCdLabel, 10);

  engine::ui::Text* num =
      engine::ui::Text::create(ShareFunction::formatInt("%d", charges), kFont, 36 * uiScale());
  num->setAnchorPoint(engine::Vec2(0, 1));
  num->setPosition(engine::Vec2(10, size.height - 5));
  num->setName("num");
  num->setVisible(false);
  normal->addChild(num, 5);

  // clearSkillCD centres the ready animation by this size.
  setContentSize(size);
  engine::log("after SkillDispatchItem::init");
  // Last, because it shows and fills the overlay and the countdown made above.
  startCD(true);
  return true;
}

void SkillDispatchItem::startCD(bool front) {
  // A disabled button stays disabled.
  if (m_bDisabled) return;
  CSkillDataXml* table = CSkillDataXml::getSkillDataXml();
  if (front) {
    // The cast cuts fractions, so 0.9 s becomes 0 and makes the skill passive, as does a missing
    // skill table.
    m_nTotal = table != nullptr ? static_cast<int>(table->getFrontCD(m_nID, m_nLv)) : 0;
    m_bFront = true;
  } else {
    m_nTotal = table != nullptr ? static_cast<int>(table->getNormalCD(m_nID, m_nLv)) : 0;
    m_bFront = false;
    // With 2 charges the first use leaves 1 and returns below without a cool-down; the second
    // leaves 0 and starts one. Later uses find 0 charges, stay there and start a cool-down each
    // time.
    if (m_nCharges >= 1) --m_nCharges;
    if (m_nCharges >= 1) {
      // Charges left: usable again at once.
      updateNum(m_nCharges);
      return;
    }
  }
  m_nRemaining = m_nTotal;
  // Returns before m_bInCD is set and before a timer is started, so a skill that is passive from
  // the start never counts as cooling down. The scripts are told here because no tick will do it.
  if (m_nTotal < 1) {
    setPressedActionEnabled(false);
    m_bPassive = true;
    if (m_pCdTimer != nullptr) m_pCdTimer->setVisible(false);
    LuaFunc::callSkillOK(m_nID);
    return;
  }
  // Drops a timer that is still running, so that one tick a second is all that counts down.
  unschedule(kCdTimer);
  schedule([this](float dt) { updateTimeCd(dt); }, 1.0f, kCdTimer);
  if (m_pCdLabel != nullptr) {
    m_pCdLabel->setString(ShareFunction::formatInt("%d", m_nRemaining));
    m_pCdLabel->setVisible(front);
  }
  if (m_pCdTimer != nullptr) {
    m_pCdTimer->setPercentage(100);
    m_pCdTimer->setVisible(true);
  }
  removeReady();
  m_bInCD = true;
}

void SkillDispatchItem::removeReady() {
  if (engine::Node* ready = getChildByName(kReady)) ready->removeFromParent();
}

void SkillDispatchItem::updateNum(int charges) {
  m_nCharges = charges;
  engine::Node* normal = getNodeNormal();
  auto* num =
      normal != nullptr ? dynamic_cast<engine::ui::Text*>(normal->getChildByName("num")) : nullptr;
  // The label lives in the normal look; the charges are already stored above, even when there is
  // no label to show them.
  if (num == nullptr) return;
  if (charges == 0) {
    num->setVisible(false);
  } else {
    num->setString(ShareFunction::formatInt("%d", charges));
    num->setVisible(true);
  }
}

void SkillDispatchItem::updateTimeCd(float /*dt*/) {
  --m_nRemaining;
  if (m_bFront) {
    if (m_pCdLabel != nullptr) m_pCdLabel->setString(ShareFunction::formatInt("%d", m_nRemaining));
  } else if (m_pCdTimer != nullptr && m_nTotal > 0) {
    // In a normal cool-down of 10 s the first tick leaves 9 and sets 90 percent, the tenth leaves
    // 0 and ends it. The first cool-down changes its number instead and leaves the overlay full.
    m_pCdTimer->setPercentage(static_cast<float>(m_nRemaining) * 100.0f /
                              static_cast<float>(m_nTotal));
  }
  if (m_nRemaining < 1) clearSkillCD(false);
}

SkillDispatchItem* SkillDispatchItem::clearSkillCD(bool paid) {
  // The boss died: a late paid clear (its reply) brings nothing back.
  if (m_bDisabled) return this;
  m_bFront = false;
  if (paid) {
    // The counter starts at 2, so a third paid clear leaves the cool-down running. The clear that
    // comes from the timer is unpaid and spends nothing.
    if (m_nCDClear <= 0) return this;
    --m_nCDClear;
  }
  if (m_pCdLabel != nullptr) m_pCdLabel->setVisible(false);
  if (m_pCdTimer != nullptr) m_pCdTimer->setVisible(false);
  m_bInCD = false;
  unschedule(kCdTimer);
  if (!m_bPassive) {
    // Removes an earlier animation first, so that clearing a button that is already usable does
    // not stack a second one.
    removeReady();
    if (CAnimation* ready = CAnimation::createAnimation(kReadyAnimation, engine::Vec2::ZERO)) {
      ready->setName(kReady);
      const engine::Size size = getContentSize();
      ready->setPosition(engine::Vec2(size.width / 2, size.height / 2));
      addChild(ready, 100);
    }
    updateNum(m_nCharges);
  }
  LuaFunc::callSkillOK(m_nID);
  return this;
}

void SkillDispatchItem::disable() {
  m_bDisabled = true;
  if (m_pCdLabel != nullptr) m_pCdLabel->setVisible(false);
  if (m_pCdTimer != nullptr) m_pCdTimer->setVisible(false);
  // Stays true from here on, since startCD and clearSkillCD both return early on a disabled
  // button.
  m_bInCD = true;
  m_bFront = true;
  unschedule(kCdTimer);
  ShareFunction::addNodeGray(getNodeNormal());
  setTouchEnabled(false);
  removeReady();
}

SkillDispatchItem* SkillDispatchItem::findItem(int entityId, int skillId, int lv) {
  for (SkillCooldown* cooldown : enrolled()) {
    // The registry hands out SkillCooldown pointers, so an entry of another type is passed over.
    auto* item = dynamic_cast<SkillDispatchItem*>(cooldown);
    if (item != nullptr && item->matches(entityId, skillId, lv)) return item;
  }
  return nullptr;
}
