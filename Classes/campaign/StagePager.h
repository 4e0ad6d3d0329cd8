#pragma once
// The drag paging of the campaign's page maps: a touch that moves the map
// by more than 8 % of a page width turns to the next or previous page, a
// smaller drag snaps back, a movement of at most 1 point is a tap.
//
// The map screens feed it their touches and the scroll view that holds the
// pages side by side; it keeps the current page (1-based) and moves the
// view. One page never scrolls. Main thread only.
#include "engine/base/Vec2.h"

#include "engine/base/Size.h"

namespace engine {
class Sprite;
namespace ui {
class ScrollView;
}
}  // namespace engine

class StagePager {
 public:
  enum Direction { kSnapBack = 0, kNext = 1, kPrevious = 2 };

  void setPageCount(int count) { m_nPageCount = count; }
  int getPageCount() const { return m_nPageCount; }
  int getCurrentPage() const { return m_nCurPage; }
  void setCurrentPage(int page) { m_nCurPage = page; }
  int getDirection() const { return m_nDirection; }
  bool hasPrevious() const { return m_nCurPage >= 2; }
  bool hasNext() const { return m_nPageCount >= m_nCurPage + 1; }

  // A touch began at `at`: snap back unless it turns out otherwise.
  void touchBegan(const engine::Vec2& at);
  // Drags the view's inner container by the horizontal movement since the
  // last touch seen.
  void touchMoved(const engine::Vec2& at, engine::ui::ScrollView* view);
  // Decides the direction from the whole drag; false for a tap (the map is
  // then left alone).
  bool touchEnded(const engine::Vec2& at, float pageWidth);
  // Turns to the decided page over 0.2 s, or jumps back to the current one.
  void adjustPage(engine::ui::ScrollView* view);
  // Puts the view on the current page at once.
  void jumpToCurrent(engine::ui::ScrollView* view) const;
  // Horizontal percent of a page; 0 with one page (no division by zero).
  float percentOf(int page) const;

  // The picture of page `page` (0-based), "zdlx_pve_gk_<page + 1>@<class>.png";
  // when the file is missing an empty node of `design` size and one line
  // naming `owner`, so the page's buttons still have their parent.
  static engine::Sprite* pagePicture(int page, const engine::Size& design, const char* owner);

 private:
  engine::Vec2 m_startPoint;
  engine::Vec2 m_lastPoint;
  int m_nDirection = kSnapBack;
  int m_nPageCount = 0;
  int m_nCurPage = 1;
};
