/*
 * Turns a horizontal drag into a page change. The calls follow the touch: touchBegan sets the
 * start point, touchMoved drags the content, touchEnded picks a direction, and adjustPage applies
 * it to the current page and moves the view.
 */
#include "campaign/StagePager.h"

#include <cmath>

#include <string>

#include "data/Resolution.h"
#include "engine/core/Log.h"
#include "engine/scene/Sprite.h"
#include "engine/ui/ScrollView.h"
#include "widgets/ShareFunction.h"

void StagePager::touchBegan(const engine::Vec2& at) {
  m_nDirection = kSnapBack;
  m_startPoint = m_lastPoint = at;
}

void StagePager::touchMoved(const engine::Vec2& at, engine::ui::ScrollView* view) {
  if (view != nullptr) {
    engine::Node* inner = view->getInnerContainer();
    inner->setPositionX(inner->getPositionX() + (at.x - m_lastPoint.x));
  }
  m_lastPoint = at;
}

bool StagePager::touchEnded(const engine::Vec2& at, float pageWidth) {
  // With a page 1000 wide the threshold is 80: 81 to the right means previous, 81 to the left
  // next, 30 snaps back, and 1 or less is a tap.
  const float d = at.x - m_startPoint.x;
  const float threshold = pageWidth * 0.08f;
  if (d > threshold) {
    m_nDirection = kPrevious;
  } else if (-d > threshold) {
    m_nDirection = kNext;
  } else if (std::fabs(d) > 1) {
    m_nDirection = kSnapBack;
  } else {
    return false;
  }
  return true;
}

// The first page maps to 0 and the last to 100; of five pages, page 3 gives 50.
float StagePager::percentOf(int page) const {
  if (m_nPageCount <= 1) return 0;
  return static_cast<float>(page - 1) / static_cast<float>(m_nPageCount - 1) * 100.0f;
}

void StagePager::adjustPage(engine::ui::ScrollView* view) {
  // At the first or last page an outward drag fails its bound and ends in the jump back.
  if (m_nDirection == kNext && m_nCurPage + 1 <= m_nPageCount) {
    ++m_nCurPage;
  } else if (m_nDirection == kPrevious && m_nCurPage - 1 > 0) {
    --m_nCurPage;
  } else {
    jumpToCurrent(view);
    return;
  }
  if (view != nullptr) view->scrollToPercentHorizontal(percentOf(m_nCurPage), 0.2f, true);
}

void StagePager::jumpToCurrent(engine::ui::ScrollView* view) const {
  if (view == nullptr) return;
  view->jumpToPercentHorizontal(percentOf(m_nCurPage));
}

engine::Sprite* StagePager::pagePicture(int page, const engine::Size& design, const char* owner) {
  std::string file;
  ShareFunction::formatInts("zdlx_pve_gk_%02d@%d.png", {page + 1, RESOLUTION}, file);
  engine::Sprite* picture = engine::Sprite::create(file);
  if (picture == nullptr) {
    engine::log("%s: no page picture %s", owner, file.c_str());
    picture = engine::Sprite::create();
    picture->setContentSize(design);
  }
  return picture;
}
