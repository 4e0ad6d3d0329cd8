/*
 * Carries the parts common to the campaign's page maps: a horizontal view, pages added side by
 * side, a top bar and drag paging. A derived map calls initMapView first, because addPage and
 * buildTopBar use the view, sizes and scale it sets. Touches go to m_pager, which decides at the
 * end of a drag whether the view has to be moved; adjustPage then does so and hands over to the
 * derived class through pageTurned.
 */
#include "campaign/CampaignPageMap.h"

#include "data/IPublicData.h"
#include "data/Resolution.h"
#include "engine/core/Director.h"
#include "engine/events/EventDispatcher.h"
#include "engine/events/EventListenerTouchOneByOne.h"
#include "engine/events/Touch.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/Layout.h"
#include "engine/ui/ScrollView.h"
#include "widgets/ShareFunction.h"

namespace {
constexpr int kPageSound = 112;
}

void CampaignPageMap::initMapView() {
  m_visibleSize = engine::Director::getInstance()->getVisibleSize();
  // Without a usable design resolution the visible size stands in for it, which makes the scale 1.
  const engine::Size design =
      DEFAULT_RESOLUTION.width > 0 && DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION : m_visibleSize;
  // Taken from the widths alone and applied to both axes of the view: 1920 visible against a
  // design width of 2048 gives 0.9375. buildTopBar passes the same factor on for the close button.
  m_fScaleX = design.width > 0 ? m_visibleSize.width / design.width : 1;
  m_pageSize = m_visibleSize;
  m_pMapView = engine::ui::ScrollView::create();
  m_pMapView->setDirection(engine::ui::ScrollView::Direction::HORIZONTAL);
  // The view must not scroll by itself; only the pager moves it, otherwise both would react to the
  // same drag.
  m_pMapView->setTouchEnabled(false);
  m_pMapView->setContentSize(m_visibleSize);
  m_pMapView->setAnchorPoint(engine::Vec2(0.5f, 0.5f));
  m_pMapView->setPosition(engine::Vec2(m_visibleSize.width / 2, m_visibleSize.height / 2));
  m_pMapView->setScale(m_fScaleX);
  m_pMapView->setBackGroundImage(ShareFunction::formatInt("zdle_pve_bg@%d.png", RESOLUTION));
  m_pMapView->setName("map_view");
  addChild(m_pMapView);
}

void CampaignPageMap::attachPaging() {
  // Paging sees every touch first and lets it go on to the buttons; the
  // map's own listener, beneath its children, keeps touches from the base.
  engine::Layer* touchLayer = engine::Layer::create();
  touchLayer->setName("touch_layer");
  addChild(touchLayer, 50);
  auto* paging = engine::EventListenerTouchOneByOne::create();
  paging->setSwallowTouches(false);
  paging->onTouchBegan = [this](engine::Touch* t, engine::Event* e) { return onTouchBegan(t, e); };
  paging->onTouchMoved = [this](engine::Touch* t, engine::Event* e) { onTouchMoved(t, e); };
  paging->onTouchEnded = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // A cancelled touch is treated as a lifted finger, so the pager gets its end and the page is not
  // left halfway.
  paging->onTouchCancelled = [this](engine::Touch* t, engine::Event* e) { onTouchEnded(t, e); };
  // The listener is bound to touch_layer, a child of this map, and goes with it; the bare this in
  // the callbacks relies on that.
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(paging, touchLayer);
  auto* swallow = engine::EventListenerTouchOneByOne::create();
  swallow->setSwallowTouches(true);
  swallow->onTouchBegan = [](engine::Touch*, engine::Event*) { return true; };
  getEventDispatcher()->addEventListenerWithSceneGraphPriority(swallow, this);
}

void CampaignPageMap::buildTopBar(const char* screen, CampaignTopBar::Arrangement arrangement) {
  CampaignTopBar::Handlers handlers;
  handlers.select = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectEvent(sender, type);
  };
  handlers.close = [this](engine::Ref* sender, engine::ui::Widget::TouchEventType type) {
    selectItemEvent(sender, type);
  };
  handlers.addDiamond = [this](engine::Ref* sender) { pressCallback(sender); };
  m_topBar.build(this, screen, arrangement, m_visibleSize, m_fScaleX, handlers);
}

// Add pages in ascending order, as each call sets the inner width to fit its own page and a lower
// one added last would shrink it. With a visible width of 1000, page 2 sits at x 2000 and the
// inner width becomes 3000.
engine::ui::Layout* CampaignPageMap::addPage(int p) {
  const float designHeight = DEFAULT_RESOLUTION.height > 0 ? DEFAULT_RESOLUTION.height : m_visibleSize.height;
  engine::ui::Layout* page = engine::ui::Layout::create();
  page->setContentSize(m_pageSize);
  page->setPosition(engine::Vec2(m_visibleSize.width * p, 0));
  // Keeps a page's content from showing on its neighbours during a drag.
  page->setClippingEnabled(true);
  page->setTouchEnabled(false);
  page->setTag(p);
  m_pMapView->addChild(page);
  m_pMapView->setInnerContainerSize(engine::Size(m_visibleSize.width * (p + 1), designHeight));
  return page;
}

void CampaignPageMap::closeFromTouch() {
  // This extra reference keeps the map alive through removeFromParent while its handler is still
  // running; autorelease gives it back later.
  retain();
  removeFromParent();
  autorelease();
}

engine::Node* CampaignPageMap::getTopContainer() const { return m_topBar.container(); }
engine::Node* CampaignPageMap::getLeftArrow() const { return m_topBar.leftArrow(); }
engine::Node* CampaignPageMap::getRightArrow() const { return m_topBar.rightArrow(); }

void CampaignPageMap::updateFlag() {
  // The arrows are null until buildTopBar has run. Nothing in this class calls updateFlag, so the
  // arrows follow the page only when another caller does.
  if (engine::Node* left = m_topBar.leftArrow()) left->setVisible(m_pager.hasPrevious());
  if (engine::Node* right = m_topBar.rightArrow()) right->setVisible(m_pager.hasNext());
}

bool CampaignPageMap::onTouchBegan(engine::Touch* touch, engine::Event*) {
  m_pager.touchBegan(touch->getLocation());
  // The touch has to be claimed here, or its moves and its end would not be delivered.
  return true;
}

void CampaignPageMap::onTouchMoved(engine::Touch* touch, engine::Event*) {
  m_pager.touchMoved(touch->getLocation(), m_pMapView);
}

void CampaignPageMap::onTouchEnded(engine::Touch* touch, engine::Event*) {
  if (m_pager.touchEnded(touch->getLocation(), m_pageSize.width)) adjustPage();
}

void CampaignPageMap::adjustPage() {
  m_pager.adjustPage(m_pMapView);
  ShareFunction::SoundPlay(kPageSound, false);
  pageTurned();
}

engine::Node* CampaignPageMap::getUINode(int a, int b) {
  engine::Node* container = m_pMapView != nullptr ? m_pMapView->getChildByTag(a) : nullptr;
  // With b = 0 the page itself is the result. For a = 2 and b = 5 the search goes from page 2 to
  // its child that is also tagged 2, then to that child's child 5.
  if (container == nullptr || b == 0) return container;
  engine::Node* picture = container->getChildByTag(a);
  return picture != nullptr ? picture->getChildByTag(b) : nullptr;
}

bool CampaignPageMap::isLock(int id) const {
  // An empty mission list therefore makes every id locked.
  for (const auto& mission : IPublicData::m_pve_list.mission_list())
    if (mission.id() == id) return false;
  return true;
}
