/*
 * Turns finger drags into whole-page steps of a scroll view whose own touch handling is off. A
 * touch records its start, its moves shift the inner container directly, and its end picks a page
 * move from the net distance; adjustPage then changes the current page and scrolls to it. The
 * target position is computed from the page number and count, so a drag leaves no lasting error.
 * Pages are appended after creation, and resetData must come before a refill.
 */
#include "widgets/PageViewLayer.h"

#include <cmath>
#include <new>

#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"

namespace {
// Names the settling timer, so adjustPage can cancel one that is still waiting.
const char* const kSettleKey = "PageViewLayer::updateOnece";
}

// A failed layer is released here and null returned. A good one is autoreleased, so the caller
// must add it to a parent or retain it.
PageViewLayer* PageViewLayer::createWithSize(const engine::Size& size) {
  auto* layer = new (std::nothrow) PageViewLayer();
  if (!layer) return nullptr;
  if (!layer->initWithSize(size)) {
    layer->release();
    return nullptr;
  }
  layer->autorelease();
  return layer;
}

bool PageViewLayer::initWithSize(const engine::Size& size) {
  if (!Layer::init()) return false;
  m_pageSize = size;
  // handMoves shifts the row only while this is 2.
  m_nDirection = 2;
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  m_fScale = screenScale(m_visibleSize);

  m_pScrollView = engine::ui::ScrollView::create();
  m_pScrollView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  m_pScrollView->setTouchEnabled(false);  // the paging below moves it
  m_pScrollView->setContentSize(size);
  m_pScrollView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pScrollView->setPosition(m_visibleSize.width / 2, m_visibleSize.height / 2);
  m_pScrollView->setScale(m_fScale);
  addChild(m_pScrollView);

  // Above the pages, so the paging sees each touch first; it never swallows.
  engine::Layer* touchLayer = engine::Layer::create();
  addChild(touchLayer, 50);
  auto* listener = engine::EventListenerTouchOneByOne::create();
  listener->onTouchBegan = [this](engine::Touch* t, engine::Event* e) {
    return onTouchBegan(t, e);
  };
  listener->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  listener->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // A cancelled touch settles like an ended one; otherwise an interrupted drag would leave the row
  // between two pages.
  listener->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // The listener is tied to touchLayer, a child of this layer, so it goes away together with the
  // object its callbacks capture.
  touchLayer->getEventDispatcher()->addEventListenerWithSceneGraphPriority(listener, touchLayer);
  return true;
}

engine::ui::Layout* PageViewLayer::addPageItem() {
  // Counted first, because name, position and row width all follow from the new number. With pages
  // 600 wide, the third is "page3" at x 1200 and the row becomes 1800 wide.
  ++m_nPageCount;
  engine::ui::Layout* page = engine::ui::Layout::create();
  page->setContentSize(m_pageSize);
  page->setClippingEnabled(true);
  page->setTouchEnabled(false);
  page->setName("page" + std::to_string(m_nPageCount));
  page->setPosition(m_pageSize.width * (m_nPageCount - 1), 0);
  m_pScrollView->addChild(page);
  m_pScrollView->setInnerContainerSize(
      engine::Size(m_pageSize.width * m_nPageCount, DEFAULT_RESOLUTION.height));
  if (m_nPageCount == 1) m_nCurPage = 1;
  return page;
}

// The scroll view itself stays, and numbering starts at "page1" again with the next addPageItem.
void PageViewLayer::resetData() {
  m_nPageCount = 0;
  m_nCurPage = 0;
  m_touchStart = m_touchLast = engine::Vec2::ZERO;
  m_nPageMove = MOVE_BACK;
  m_pScrollView->removeAllChildren();
}

bool PageViewLayer::onTouchBegan(engine::Touch* touch, engine::Event*) {
  m_nPageMove = MOVE_BACK;
  m_touchStart = m_touchLast = touch->getLocation();
  // Claims the touch; after a false, no move or end would arrive.
  return true;
}

void PageViewLayer::onTouchMoved(engine::Touch* touch, engine::Event*) {
  engine::Vec2 location = touch->getLocation();
  // Moves by the distance since the last event, not since the start: 100, 110, 125 shifts the row
  // by 10 and then 15.
  handMoves(location - m_touchLast);
  m_touchLast = location;
}

void PageViewLayer::handMoves(const engine::Vec2& delta) {
  if (m_nDirection != 2) return;
  engine::Vec2 p = m_pScrollView->getInnerContainerPosition();
  m_pScrollView->setInnerContainerPosition(engine::Vec2(p.x + delta.x, p.y));
}

void PageViewLayer::onTouchEnded(engine::Touch* touch, engine::Event*) {
  // For a page 600 wide the threshold is about 48: released 60 to the right it goes to the
  // previous page, 60 to the left to the next, and 30 either way back to the current one. Only
  // start and end count, so a drag that returns to its start is a tap.
  const float threshold = 0.08f * m_pageSize.width;
  const float x = touch->getLocation().x;
  if (x - m_touchStart.x > threshold)
    m_nPageMove = MOVE_PREVIOUS;
  else if (m_touchStart.x - x > threshold)
    m_nPageMove = MOVE_NEXT;
  else if (std::fabs(m_touchStart.x - x) > 1)
    m_nPageMove = MOVE_BACK;
  else
    return;  // a tap: the row stays where the finger left it
  adjustPage();
}

float PageViewLayer::currentPercent() const {
  // Keeps a single page from dividing by zero. Three pages give 0, 50 and 100 percent.
  if (m_nPageCount <= 1) return 0;
  return static_cast<float>(m_nCurPage - 1) / static_cast<float>(m_nPageCount - 1) * 100.0f;
}

void PageViewLayer::adjustPage() {
  // On the last page a next, like a previous on the first, leaves the number alone, and the scroll
  // below brings the row back.
  if (m_nPageMove == MOVE_NEXT && m_nCurPage + 1 <= m_nPageCount) ++m_nCurPage;
  if (m_nPageMove == MOVE_PREVIOUS && m_nCurPage - 1 > 0) --m_nCurPage;
  m_pScrollView->scrollToPercentHorizontal(currentPercent(), 0.2f, true);
  // A second release within 0.2 s restarts the wait; the older timer would otherwise cut the new
  // scroll short.
  unschedule(kSettleKey);
  scheduleOnce([this](float dt) { updateOnece(dt); }, 0.2f, kSettleKey);
}

// Lands exactly on the page that is current when the timer fires, whatever the scroll reached.
void PageViewLayer::updateOnece(float) { m_pScrollView->jumpToPercentHorizontal(currentPercent()); }
