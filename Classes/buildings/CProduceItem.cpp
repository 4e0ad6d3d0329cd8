/*
 * Shows one queued troop kind, counts its current unit down and turns touches into calls of the
 * take-off action. Time and touch run separately: updateProduceTime moves the countdown one step
 * for each call, while selectEvent, delaySerialTouch and updateSerialTouch pass a press along
 * through two flags and two timers. Both sides meet in stopSerial, which ends a press on release
 * and also when the last unit is done. The count changes only through setNum, which keeps the
 * label in step.
 */
#include "buildings/CProduceItem.h"

#include <algorithm>
#include <cmath>

#include "data/CCorpsData.h"
#include "data/CMsgTxt.h"
#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/actions/ActionInstant.h"
#include "engine/actions/ProgressFromTo.h"
#include "engine/core/Log.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Label.h"
#include "engine/scene/ProgressTimer.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Text.h"
#include "widgets/CNodeButton.h"
#include "widgets/ShareFunction.h"
#include "widgets/SheetSprites.h"

using engine::Vec2;

namespace {
const char* const kFont = "Microsoft YaHei";
constexpr float kSlide = 15;
constexpr int kWaitText = 20;
}  // namespace

CProduceItem* CProduceItem::createItem(MapRow& row) {
  return engine::createWith<CProduceItem>([&](CProduceItem* item) { return item->initItem(row); });
}

bool CProduceItem::initItem(MapRow& row) {
  engine::log("before CProduceItem::init");
  if (!engine::Node::init()) return false;
  const int kind = CCorpsData::getID(row);
  m_nLv = CCorpsData::getLv(row);
  // A unit time below 1 (a bad row) counts as 1: the sector's share divides by it.
  m_nProduceTime = static_cast<int>(std::clamp<long long>(CCorpsData::getProduceTime(row), 1, INT32_MAX));
  m_nPopulation = std::max(CCorpsData::getPopulation(row), 0);

  m_pBody = CNodeButton::create(frameSprite("tymb_dwtb_xbgk_n.png"), nullptr, nullptr);
  // The body carries every other part, so the item cannot exist without it; a missing badge or
  // progress ring is tolerated and checked for at each use.
  if (m_pBody == nullptr) return false;
  m_pBody->setName("item_body");
  // Touches are let through so that a view beneath, such as a scrolling queue, can still react to
  // a drag that starts on the item.
  m_pBody->setSwallowTouches(false);
  m_pBody->addTouchEventListener(
      [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
  const engine::Size size = m_pBody->getContentSize();
  const Vec2 centre(size.width / 2, size.height / 2);
  if (engine::Node* normal = m_pBody->getNodeNormal()) {
    engine::Sprite* icon = frameSprite(ShareFunction::formatInt("dwzs_tb_%d.png", kind));
    icon->setScale(0.35f);
    icon->setPosition(Vec2(normal->getContentSize().width / 2, normal->getContentSize().height / 2));
    normal->addChild(icon);
  }
  m_pSubBtn = CNodeButton::create(frameSprite("tytb_js_xtb.png"), nullptr, nullptr);
  if (m_pSubBtn != nullptr) {
    m_pSubBtn->setName("sub_btn");
    // Unlike the body, the badge keeps its touch: both report to selectEvent, and one tap should
    // not be handled twice.
    m_pSubBtn->setSwallowTouches(true);
    m_pSubBtn->addTouchEventListener(
        [this](engine::Ref* s, engine::ui::Widget::TouchEventType t) { selectEvent(s, t); });
    m_pSubBtn->setAnchorPoint(Vec2(1, 1));
    m_pSubBtn->setPosition(Vec2(size.width, size.height));
    m_pBody->addChild(m_pSubBtn, 10);
  }
  const float scale = uiScale();
  m_pNumLabel = engine::Label::createWithSystemFont("0", kFont, 30 * scale);
  m_pNumLabel->setAnchorPoint(Vec2(0, 1));
  m_pNumLabel->setPosition(Vec2(0, size.height));
  m_pNumLabel->setName("num");
  m_pBody->addChild(m_pNumLabel, 10);
  m_pProgress = engine::ProgressTimer::create(frameSprite("zjm_cd_s.png"));
  if (m_pProgress != nullptr) {
    m_pProgress->setType(engine::ProgressTimer::Type::RADIAL);
    m_pProgress->setReverseDirection(true);
    m_pProgress->setAnchorPoint(Vec2(0.5f, 0.5f));
    m_pProgress->setPosition(centre);
    m_pBody->addChild(m_pProgress, 5);
  }
  m_pTimeTxt = engine::ui::Text::create("0", kFont, 30 * scale);
  m_pTimeTxt->setPosition(centre);
  m_pTimeTxt->setName("time_txt");
  m_pTimeTxt->setVisible(false);
  m_pBody->addChild(m_pTimeTxt, 10);
  m_pWaitTxt = engine::ui::Text::create(CMsgTxt::getMsgTxt(kWaitText), kFont, 25 * scale);
  m_pWaitTxt->setPosition(Vec2(size.width / 2, size.height / 4));
  m_pWaitTxt->setName("wait_txt");
  m_pWaitTxt->setVisible(false);
  m_pBody->addChild(m_pWaitTxt);

  addChild(m_pBody);
  m_pBody->setPosition(centre);
  setTag(kind);
  setContentSize(size);

  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->setSwallowTouches(false);
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event*) {
    // There is no hit test, so a touch anywhere sets the starting point. Returning true is what
    // makes the later move events arrive.
    m_touchBeginPos = t->getLocation();
    return true;
  };
  listener->onTouchMoved = [this](engine::Touch* t, engine::Event*) {
    const Vec2 at = t->getLocation();
    // The axes are tested separately: 12 points right and 12 up does not cancel, though the
    // distance is about 17. Only the flags are cleared here; timers already scheduled find them
    // false and do nothing until the release unschedules them.
    if (std::fabs(at.x - m_touchBeginPos.x) > kSlide || std::fabs(at.y - m_touchBeginPos.y) > kSlide) {
      m_bTouchDown = false;
      m_bSerialTouch = false;
    }
  };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, this);
  engine::log("after CProduceItem::init");
  return true;
}

void CProduceItem::setNum(int n) {
  m_nNum = n;
  if (m_pNumLabel != nullptr) m_pNumLabel->setString(ShareFunction::formatInt("%d", n));
}

void CProduceItem::setTime(int spent) {
  // Turns time spent into time left. With a unit time of 60, spent = 45 leaves 15 and sets the
  // ring to 25 percent; spent = 80 is clamped to 60 and leaves 0, so the next updateProduceTime
  // tries to finish the unit.
  m_nTime = m_nProduceTime - std::clamp(spent, 0, m_nProduceTime);
  if (m_pTimeTxt != nullptr) m_pTimeTxt->setString(ShareFunction::formatInt("%d", m_nTime));
  if (m_pProgress != nullptr)
    m_pProgress->setPercentage(static_cast<float>(m_nTime) / m_nProduceTime * 100);
}

bool CProduceItem::updateProduceTime() {
  if (m_pTimeTxt != nullptr) m_pTimeTxt->setVisible(true);
  if (m_nTime > 0) {
    // The ring is animated by a single action over the remaining time, not moved on each tick: 15
    // of 60 seconds left runs from 25 percent to 0 in 15 seconds. The flag keeps later ticks from
    // starting it again.
    if (m_bStartProgress && m_pProgress != nullptr) {
      m_pProgress->runAction(engine::ProgressFromTo::create(
          static_cast<float>(m_nTime), static_cast<float>(m_nTime) / m_nProduceTime * 100, 0));
      m_bStartProgress = false;
    }
    // The text is set before the decrement, so between ticks m_nTime is one below the number
    // shown.
    if (m_pTimeTxt != nullptr) m_pTimeTxt->setString(ShareFunction::formatInt("%d", m_nTime));
    --m_nTime;
    return true;
  }
  // The sum is widened so that it cannot overflow an int. An exact fit passes: 95 troops plus 5
  // with a limit of 100 is allowed. When there is no room, m_nTime stays 0 and the count is kept,
  // so each later call tests again. The troop totals are only read here.
  if (static_cast<long long>(IPublicData::m_nCurTroops) + m_nPopulation > IPublicData::m_nMaxTroops) {
    if (m_pTimeTxt != nullptr) m_pTimeTxt->setVisible(false);
    if (m_pProgress != nullptr) m_pProgress->setVisible(false);
    if (m_pWaitTxt != nullptr) m_pWaitTxt->setVisible(true);
    return false;
  }
  // Undoes the waiting display that an earlier call may have left.
  if (m_pProgress != nullptr) m_pProgress->setVisible(true);
  if (m_pWaitTxt != nullptr) m_pWaitTxt->setVisible(false);
  setNum(std::max(m_nNum - 1, 0));
  if (m_nNum > 0) {
    m_nTime = m_nProduceTime;
    if (m_pProgress != nullptr) {
      // The old sweep has to stop first, or two actions would set the same percentage. Clearing
      // m_bStartProgress below keeps the next tick from adding another.
      m_pProgress->stopAllActions();
      m_pProgress->runAction(
          engine::ProgressFromTo::create(static_cast<float>(m_nProduceTime), 0, 100));
    }
    m_bStartProgress = false;
  } else {
    // The repeat timers end before the removal, so a finger still held on the item does not go on
    // firing for an empty entry.
    stopSerial();
    runAction(engine::RemoveSelf::create());
  }
  return true;
}

void CProduceItem::stopSerial() {
  m_bTouchDown = m_bSerialTouch = false;
  unschedule(static_cast<engine::SEL_SCHEDULE>(&CProduceItem::updateSerialTouch));
  unschedule(static_cast<engine::SEL_SCHEDULE>(&CProduceItem::delaySerialTouch));
}

void CProduceItem::selectEvent(engine::Ref*, engine::ui::Widget::TouchEventType type) {
  using T = engine::ui::Widget::TouchEventType;
  switch (type) {
    case T::BEGAN:
      m_bTouchDown = true;
      scheduleOnce(static_cast<engine::SEL_SCHEDULE>(&CProduceItem::delaySerialTouch), 0.5f);
      break;
    case T::ENDED: {
      // Must be read before stopSerial(), which clears m_bTouchDown. The flag is already false
      // after a slide or once a hold has begun repeating, so neither counts as a tap on release.
      const bool fire = m_subCallFunc && m_bTouchDown && m_nNum > 0;
      stopSerial();
      // The action may remove this item; it holds itself until the call returns.
      if (fire) {
        std::shared_ptr<engine::Ref> self = engine::hold(this);
        m_subCallFunc(this);
      }
      break;
    }
    case T::CANCELED:
      stopSerial();
      break;
    default:
      break;
  }
}

void CProduceItem::delaySerialTouch(float) {
  if (!m_bTouchDown) return;
  // Moves the press from tap to hold; leaving the flag set would fire the action once more on
  // release.
  m_bTouchDown = false;
  m_bSerialTouch = true;
  schedule(static_cast<engine::SEL_SCHEDULE>(&CProduceItem::updateSerialTouch), 0.15f);
}

void CProduceItem::updateSerialTouch(float) {
  if (!m_bSerialTouch || !m_subCallFunc) return;
  // The action may drop the item from its parent, so a reference is held until the call returns.
  std::shared_ptr<engine::Ref> self = engine::hold(this);
  m_subCallFunc(this);
}
