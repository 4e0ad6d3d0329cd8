#pragma once
// What the campaign's page maps (the stage map and the elite map) share:
// the horizontal map view "map_view" of pages side by side, the top bar,
// the drag paging with its touch listeners and the page arrows.
//
// The paging listener sits on a plain layer "touch_layer" at z-order 50 and
// lets touches go on to the buttons; a second listener on the map itself,
// beneath its children, swallows them so the screens beneath get none. A
// turned (or snapped back) page plays sound 112 and calls pageTurned().
// Main thread only.
#include "campaign/CampaignTopBar.h"
#include "campaign/StagePager.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class Layout;
class ScrollView;
}  // namespace ui
}  // namespace engine

class CampaignPageMap : public engine::Layer {
 public:
  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void adjustPage();
  // The page arrows: left from page 2, right while a next page exists.
  void updateFlag();
  // Guide hook: page container `a`, or in it page picture `a` and in that
  // the child tagged `b`.
  engine::Node* getUINode(int a, int b);
  // True when `id` is not in IPublicData::m_pve_list.mission_list.
  bool isLock(int id) const;

  engine::ui::ScrollView* getMapView() const { return m_pMapView; }
  engine::Node* getTopContainer() const;
  engine::Node* getLeftArrow() const;
  engine::Node* getRightArrow() const;
  int getCurPage() const { return m_pager.getCurrentPage(); }
  int getPageCount() const { return m_pager.getPageCount(); }

 protected:
  // The visible size, the horizontal scale and the map view with the
  // background "zdle_pve_bg@<class>.png"; call from init.
  void initMapView();
  // The two touch listeners; call from init.
  void attachPaging();
  // The top bar of `screen`'s UIConfig items, its buttons on the handlers
  // below.
  void buildTopBar(const char* screen, CampaignTopBar::Arrangement arrangement);
  // Page container `p` (tag p) at its place in the map view, which grows to
  // hold it.
  engine::ui::Layout* addPage(int p);
  // The close button's and the map's own buttons' touches.
  virtual void selectItemEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) = 0;
  // The name plate's and the level badge's.
  virtual void selectEvent(engine::Ref* sender, engine::ui::Widget::TouchEventType type) = 0;
  // "btn_add_diamond".
  virtual void pressCallback(engine::Ref* sender) = 0;
  // Leaves the scene from inside one of its own touch handlers: the map
  // itself goes at the end of the frame.
  void closeFromTouch();
  // After adjustPage has moved the view.
  virtual void pageTurned() = 0;

  engine::ui::ScrollView* m_pMapView = nullptr;
  engine::Size m_visibleSize;
  float m_fScaleX = 1;
  CampaignTopBar m_topBar;
  StagePager m_pager;
  engine::Size m_pageSize;
};
