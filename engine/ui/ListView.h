#pragma once
// A scroll view whose children are items stacked from the top (vertical) or
// the left (horizontal) with a margin between them, placed across by the
// gravity. The inner size is max(view, items + margins).
//
// Layout is lazy: an insert, a removal or a change of the gravity or the
// margin sets the inner size at once (and with it the content's clamp into
// its bounds and the bound flags the scroll events read), as a layout would,
// but only marks the rows' placing due. That runs once, before anything
// reads or changes an item's or the inner container's position or size
// (world positions and hit tests included), before any scroll state is read
// or changed, or at the latest at the frame's end. A reader therefore sees
// exactly what a layout after every change would have given, events
// included, and a list made and filled with n rows in one frame places its
// rows once. Hit tests, jumps, scrolls, touches, refreshView and doLayout
// lay out at once (an item resized since is measured again there); a change
// of the view size or direction first runs the layout due.
//
// Selection: a touch that begins on a touch-enabled item, or on a
// touch-enabled descendant of one, sets getCurSelectedIndex() to that item's
// index (before the touched widget's own handlers) and sends
// ON_SELECTED_ITEM_START; the release sets it again and sends
// ON_SELECTED_ITEM_END unless the list scrolled during the touch (a drag
// through rows opens nothing). The list's empty area selects nothing. The
// index is -1 until such a touch. Main thread.

#include <functional>
#include <vector>

#include "engine/ui/ScrollView.h"

namespace engine {
namespace ui {

class ListView : public ScrollView {
 public:
  enum class Gravity { LEFT = 0, RIGHT, CENTER_HORIZONTAL, TOP, BOTTOM, CENTER_VERTICAL };
  enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
  using ccListViewCallback = std::function<void(Ref*, EventType)>;

  static ListView* create();
  bool init() override;

  void pushBackCustomItem(Widget* item);
  // An index past the count appends.
  void insertCustomItem(Widget* item, ssize_t index);
  // Out of range does nothing.
  void removeItem(ssize_t index);
  void removeLastItem();
  void removeAllItems();
  // Null out of range.
  Widget* getItem(ssize_t index) const;
  const std::vector<Widget*>& getItems() const { return items_; }
  // -1 when absent.
  ssize_t getIndex(Widget* item) const;

  void setGravity(Gravity gravity);
  Gravity getGravity() const { return gravity_; }
  void setItemsMargin(float margin);
  float getItemsMargin() const { return margin_; }
  void refreshView() { doLayout(); }
  void doLayout();
  // Layouts this list has run (benchmarks count them per frame).
  unsigned long getRelayoutCount() const { return relayouts_; }

  void setContentSize(const Size& size) override;
  void setDirection(Direction direction) override;

  ssize_t getCurSelectedIndex() const { return curSelectedIndex_; }
  using ScrollView::addEventListener;
  void addEventListener(const ccListViewCallback& callback) { listCallback_ = callback; }

  void interceptTouchEvent(TouchEventType type, Widget* sender, Touch* touch) override;

 protected:
  ListView() = default;
  ~ListView() override;
  void refreshLayoutIfNeeded() override { doLayout(); }
  void prepareForHitTest() override { doLayout(); }
  void layOutDue() override { doLayout(); }
  ssize_t itemIndexOf(Widget* descendant) const;

 private:
  // The length of `item` along the list, scale included.
  float lengthOf(const Widget* item) const;
  // Measures every item again (lengths_ and sums_).
  void measureAll();
  // sums_ from the item `first` on, added up in the order a layout adds
  // them, so that the sum is the very float a layout comes to.
  void sumFrom(size_t first);
  float total() const { return sums_.empty() ? 0.f : sums_.back(); }
  // After a change: the inner size a layout would set now, and the rows'
  // placing marked due. The inner container's mark is cleared meanwhile, so
  // that what is read here does not place the rows.
  void sizeInnerAndMarkDue();
  // Whether lengths_ still holds what a measure now would give, for a change
  // that began with the layout due (`wasDue`) or after `runsBefore` layouts:
  // while a layout is due nothing has been read or resized since the last
  // change (a resize of a row runs it first), and a layout run meanwhile
  // measured afresh.
  bool lengthsHold(bool wasDue, unsigned long runsBefore) const {
    return wasDue || relayouts_ != runsBefore;
  }

  std::vector<Widget*> items_;  // retained, also children of the inner container
  // Each item's length along the list as last measured, and the sums of the
  // lengths and margins up to each item: the inner size's source between
  // layouts. An append or a removal from the end costs one step.
  std::vector<float> lengths_;
  std::vector<float> sums_;
  Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
  float margin_ = 0.f;
  ssize_t curSelectedIndex_ = -1;
  ccListViewCallback listCallback_;
  bool laying_ = false;
  unsigned long relayouts_ = 0;
};

}  // namespace ui
}  // namespace engine
