#pragma once
// A horizontally paged container: the caller appends pages and fills them;
// the player drags the row with a finger and on release it snaps to the
// next page, the previous one or back to the current one (a release more
// than 8 % of the page width from the start turns the page; 1 point or less
// is a tap and snaps nothing). Pages are layouts named "page1", "page2", ...
// in a scroll view. Main thread only.

#include "engine/base/Size.h"
#include "engine/base/Vec2.h"
#include "engine/scene/Layer.h"

namespace engine {
namespace ui {
class Layout;
class ScrollView;
}  // namespace ui
}  // namespace engine

class PageViewLayer : public engine::Layer {
 public:
  enum PageMove { MOVE_BACK = 0, MOVE_NEXT = 1, MOVE_PREVIOUS = 2 };

  static PageViewLayer* createWithSize(const engine::Size& size);
  virtual bool initWithSize(const engine::Size& size);

  // Appends a page (the first makes the current page 1) and returns it.
  engine::ui::Layout* addPageItem();
  // No pages, current page 0, touch points and page move cleared.
  void resetData();

  bool onTouchBegan(engine::Touch* touch, engine::Event* event) override;
  void onTouchMoved(engine::Touch* touch, engine::Event* event) override;
  void onTouchEnded(engine::Touch* touch, engine::Event* event) override;
  void handMoves(const engine::Vec2& delta);
  void adjustPage();
  void updateOnece(float dt);

  engine::ui::ScrollView* getScrollView() const { return m_pScrollView; }
  int getPageCount() const { return m_nPageCount; }
  int getCurPage() const { return m_nCurPage; }
  int getPageMove() const { return m_nPageMove; }

 protected:
  PageViewLayer() = default;

 private:
  float currentPercent() const;

  engine::ui::ScrollView* m_pScrollView = nullptr;
  engine::Size m_visibleSize;
  float m_fScale = 1;
  engine::Size m_pageSize;
  int m_nDirection = 2;  // horizontal
  int m_nPageCount = 0;
  int m_nCurPage = 0;  // 1-based; 0 without pages
  engine::Vec2 m_touchStart;
  engine::Vec2 m_touchLast;
  int m_nPageMove = MOVE_BACK;
};
