/*
 * Keeps a column or row of items in step with the scrollable inner container while putting off
 * their placing. A change to the items, margin or gravity updates the running sums, sets the inner
 * size from them and marks the container; the mark later leads to doLayout, which measures afresh
 * and places the rows. The mark must be cleared before a change measures an item, or that reading
 * would run the very layout being put off. items_, lengths_ and sums_ match index by index.
 */
#include "engine/ui/ListView.h"

#include <algorithm>

namespace engine {
namespace ui {

ListView* ListView::create() {
  auto* l = new ListView();
  if (!l->init()) {
    delete l;
    return nullptr;
  }
  l->autorelease();
  return l;
}

bool ListView::init() {
  if (!ScrollView::init()) return false;
  setDirection(Direction::VERTICAL);
  return true;
}

ListView::~ListView() {
  // The inner container may outlive the list (someone holds it): it must
  // not call back into a list that is gone.
  getInnerContainer()->clearLayoutDue();
  for (Widget* w : items_) w->release();
}

// Every direction but HORIZONTAL counts as vertical. An item 40 high at scaleY 1.5 has length 60.
float ListView::lengthOf(const Widget* item) const {
  const Size s = item->getContentSize();
  return getDirection() != Direction::HORIZONTAL ? s.height * item->getScaleY()
                                                 : s.width * item->getScaleX();
}

void ListView::measureAll() {
  lengths_.clear();
  lengths_.reserve(items_.size());
  for (const Widget* item : items_) lengths_.push_back(lengthOf(item));
  sumFrom(0);
}

// Needs sums_[first - 1] to be right already. Lengths 30, 20, 50 with margin 5 give 30, 55, 110:
// no margin before the first item or after the last.
void ListView::sumFrom(size_t first) {
  sums_.resize(lengths_.size());
  for (size_t i = first; i < lengths_.size(); ++i)
    sums_[i] = (i > 0 ? sums_[i - 1] : 0.f) + (lengths_[i] + (i > 0 ? margin_ : 0.f));
}

void ListView::sizeInnerAndMarkDue() {
  Layout* inner = getInnerContainer();
  inner->clearLayoutDue();
  const Size view = getContentSize();
  const Size size = getDirection() != Direction::HORIZONTAL
                        ? Size(view.width, std::max(view.height, total()))
                        : Size(std::max(view.width, total()), view.height);
  if (!(inner->getContentSize() == size)) setInnerContainerSize(size);
  inner->markLayoutDue(this);
}

void ListView::pushBackCustomItem(Widget* item) {
  insertCustomItem(item, static_cast<ssize_t>(items_.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index) {
  if (item == nullptr) return;
  if (index < 0 || index > static_cast<ssize_t>(items_.size())) {
    index = static_cast<ssize_t>(items_.size());
  }
  item->retain();
  const bool wasDue = getInnerContainer()->isLayoutDue();
  const unsigned long runs = relayouts_;
  // Added before it is listed: a layout still due that the item's arrival
  // runs (its onEnter reading its place) places the rows it placed before.
  getInnerContainer()->addChild(item);
  items_.insert(items_.begin() + index, item);
  getInnerContainer()->clearLayoutDue();
  // wasDue and runs were noted before addChild, which may itself run the due layout. With no
  // layout due or run, a row may have been resized unnoticed, so everything is measured again. The
  // size test makes sure that lengths_ is just one behind items_, so that the insert below lands
  // on the same index.
  if (!lengthsHold(wasDue, runs) || lengths_.size() + 1 != items_.size()) {
    measureAll();
  } else {
    lengths_.insert(lengths_.begin() + index, lengthOf(item));
    sumFrom(static_cast<size_t>(index));
  }
  sizeInnerAndMarkDue();
}

void ListView::removeItem(ssize_t index) {
  if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return;
  Widget* item = items_[static_cast<size_t>(index)];
  const bool wasDue = getInnerContainer()->isLayoutDue();
  const unsigned long runs = relayouts_;
  // Taken off before it is unlisted, for the same reason as at an insert.
  getInnerContainer()->removeChild(item, true);
  items_.erase(items_.begin() + index);
  item->release();
  if (curSelectedIndex_ >= static_cast<ssize_t>(items_.size())) curSelectedIndex_ = -1;
  getInnerContainer()->clearLayoutDue();
  if (lengthsHold(wasDue, runs) && lengths_.size() == items_.size() + 1) {
    lengths_.erase(lengths_.begin() + index);
    sums_.pop_back();
    sumFrom(static_cast<size_t>(index));
  } else {
    measureAll();
  }
  sizeInnerAndMarkDue();
}

// The cast comes before the subtraction, so an empty list gives -1, which removeItem ignores, and
// not a huge unsigned number.
void ListView::removeLastItem() { removeItem(static_cast<ssize_t>(items_.size()) - 1); }

void ListView::removeAllItems() {
  std::vector<Widget*> old;
  // Emptied first, so that a layout run while the children are taken off finds no rows and cannot
  // touch one already released.
  old.swap(items_);
  for (Widget* w : old) {
    getInnerContainer()->removeChild(w, true);
    w->release();
  }
  curSelectedIndex_ = -1;
  lengths_.clear();
  sums_.clear();
  sizeInnerAndMarkDue();
}

Widget* ListView::getItem(ssize_t index) const {
  if (index < 0 || index >= static_cast<ssize_t>(items_.size())) return nullptr;
  return items_[static_cast<size_t>(index)];
}

ssize_t ListView::getIndex(Widget* item) const {
  auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<ssize_t>(it - items_.begin());
}

void ListView::setGravity(Gravity gravity) {
  const bool wasDue = getInnerContainer()->isLayoutDue();
  getInnerContainer()->clearLayoutDue();
  gravity_ = gravity;
  // A layout still due vouches for the lengths (see lengthsHold), and the gravity does not change
  // them.
  if (!wasDue) measureAll();
  sizeInnerAndMarkDue();
}

void ListView::setItemsMargin(float margin) {
  const bool wasDue = getInnerContainer()->isLayoutDue();
  getInnerContainer()->clearLayoutDue();
  margin_ = margin;
  if (wasDue) {
    sumFrom(0);
  } else {
    measureAll();
  }
  sizeInnerAndMarkDue();
}

void ListView::setContentSize(const Size& size) {
  // The view's size is what the due layout places by.
  if (getInnerContainer() != nullptr && getInnerContainer()->isLayoutDue()) doLayout();
  ScrollView::setContentSize(size);
}

void ListView::setDirection(Direction direction) {
  // Places the rows along the old axis and clears the mark, so that the next change does not rely
  // on lengths measured along it.
  if (getInnerContainer() != nullptr && getInnerContainer()->isLayoutDue()) doLayout();
  ScrollView::setDirection(direction);
}

void ListView::doLayout() {
  // Resizing the inner container or moving a row can lead back here through the layout hooks; the
  // flag ends that recursion.
  if (laying_) return;
  laying_ = true;
  getInnerContainer()->clearLayoutDue();
  ++relayouts_;
  const Size view = getContentSize();
  const bool vertical = getDirection() != Direction::HORIZONTAL;
  // Afresh: an item may have been resized since the last change.
  measureAll();
  const Size inner = vertical ? Size(view.width, std::max(view.height, total()))
                              : Size(std::max(view.width, total()), view.height);
  if (!(getInnerContainer()->getContentSize() == inner)) setInnerContainerSize(inner);
  // y grows upwards, so a column starts at the top edge. With inner height 300, margin 5, centre
  // anchors and heights 30 and 20, the rows land at y 285 and 255.
  float cursor = vertical ? inner.height : 0.f;
  for (Widget* item : items_) {
    const Size s = item->getContentSize();
    const float w = s.width * item->getScaleX();
    const float h = s.height * item->getScaleY();
    const Vec2 a = item->getAnchorPoint();
    Vec2 p;
    if (vertical) {
      p.y = cursor - h + a.y * h;
      // In a width of 200, an item 80 wide with anchor 0.5 lands at x 40 (LEFT), 160 (RIGHT) or
      // 100 (centred). TOP and BOTTOM have no meaning across a column and centre the item.
      switch (gravity_) {
        case Gravity::LEFT:
          p.x = a.x * w;
          break;
        case Gravity::RIGHT:
          p.x = inner.width - w + a.x * w;
          break;
        default:
          p.x = (inner.width - w) / 2 + a.x * w;
          break;
      }
      cursor -= h + margin_;
    } else {
      p.x = cursor + a.x * w;
      switch (gravity_) {
        case Gravity::TOP:
          p.y = inner.height - h + a.y * h;
          break;
        case Gravity::BOTTOM:
          p.y = a.y * h;
          break;
        default:
          p.y = (inner.height - h) / 2 + a.y * h;
          break;
      }
      cursor += w + margin_;
    }
    if (!(item->getPosition() == p)) item->setPosition(p);
  }
  laying_ = false;
}

// Climbs to the node directly under the inner container, which may be `descendant` itself. Gives
// -1 when there is none or it is not a listed item.
ssize_t ListView::itemIndexOf(Widget* descendant) const {
  const Node* inner = getInnerContainer();
  for (Node* n = descendant; n != nullptr; n = n->getParent()) {
    if (n->getParent() == inner) return getIndex(dynamic_cast<Widget*>(n));
  }
  return -1;
}

void ListView::interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) {
  // The selection is set before the scroll view acts and before the touched
  // widget's own handlers for this phase.
  retain();
  if (type == TouchEventType::BEGAN || type == TouchEventType::ENDED) {
    const ssize_t index = sender->isTouchEnabled() ? itemIndexOf(sender) : -1;
    if (index >= 0) {
      curSelectedIndex_ = index;
      if (type == TouchEventType::BEGAN) {
        if (listCallback_) listCallback_(this, EventType::ON_SELECTED_ITEM_START);
      } else if (!isScrolledDuringTouch()) {
        if (listCallback_) listCallback_(this, EventType::ON_SELECTED_ITEM_END);
      }
    }
  }
  ScrollView::interceptTouchEvent(type, sender, touch);
  // Balances the retain above, which keeps the list alive if a callback drops its last other
  // reference; no member may be used after this.
  release();
}

}  // namespace ui
}  // namespace engine
